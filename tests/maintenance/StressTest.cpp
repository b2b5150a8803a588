// Eight workstations saving and deleting records and hourly works of the same workers and days at
// once, with the month rebuilds among them: afterwards every day cell is the sum of its sources,
// every monthly row is there once, and every save that reported success is there.
#include "StressRun.h"
#include "support/TestDb.h"

namespace testing_support {
namespace {

class StressTest : public DbTest {};

TEST_F(StressTest, WorkstationsAtOnceLoseNothingAndLeaveTheTimesheetWhole)
{
    stress::Settings s;
    s.connectionString = conn.connectionString();
    s.operations = 60;
    const stress::Figures f = stress::run(s);
    EXPECT_TRUE(f.sound()) << f.text().toStdString() << "\n" << f.firstFailure.toStdString();
    EXPECT_GT(f.savedRecords, 0);
    EXPECT_GT(f.duplicates, 0) << "the duplicate check was raced";
    EXPECT_GT(f.savedWorks, 0);
    EXPECT_GT(f.cellsChecked, 0);
    std::printf("%s\n", qPrintable(f.text()));
}

} // namespace
} // namespace testing_support
