// Eight workstations saving and deleting records and hourly works of the same workers and days at
// once, with the month rebuilds among them: afterwards every day cell is the sum of its sources,
// every monthly row is there once, and every save that reported success is there.
#include "StressRun.h"
#include "core/TimesheetCheck.h"
#include "core/ShiftRecord.h"
#include "support/Plant.h"
#include "support/TestDb.h"

using namespace app;

namespace testing_support {
namespace {

class StressTest : public DbTest {};

TEST_F(StressTest, WorkstationsAtOnceLoseNothingAndLeaveTheTimesheetWhole)
{
    stress::Settings s;
    // the administrator's workstations: they add, change and delete records and rebuild months
    const auto [login, password] = wordLogin(As::Admin);
    s.connectionString = connectionStringAs(database->name(), login, password);
    s.operations = 60;
    const stress::Figures f = stress::run(s);
    EXPECT_TRUE(f.sound()) << f.text().toStdString() << "\n" << f.firstFailure.toStdString();
    EXPECT_GT(f.savedRecords, 0);
    EXPECT_GT(f.duplicates, 0) << "the duplicate check was raced";
    EXPECT_GT(f.savedWorks, 0);
    EXPECT_GT(f.cellsChecked, 0);
    std::printf("%s\n", qPrintable(f.text()));
}

// A record moved from the 5th to the 6th, then (by a workstation whose list still shows the 5th) to
// the 7th: the server moves it from where it stands, so the 6th keeps no hours, nor the 7th once the
// record is deleted from a list read before both moves.
TEST_F(StressTest, AChangeOfARecordMovedElsewhereMeanwhileLeavesNoStaleHours)
{
    Plant plant{conn};
    const qint64 op = plant.operation(plant.item(QStringLiteral("КС-12"), plant.group(QStringLiteral("Корпуса"))),
                                      plant.kind(QStringLiteral("Сборка")), 0, {10});
    const qint64 w = plant.worker(QStringLiteral("Антонов"));
    db::Connection& admin = as(As::Admin);
    ShiftRecordEntry e;
    e.worker = w;
    e.operation = op;
    e.quantity = 5;
    e.hours = 3;
    e.date = QDate(2024, 3, 5);
    e.id = saveShiftRecord(admin, e).id;
    e.priceOf = e.id;
    for (int day : {6, 7}) {
        e.date = QDate(2024, 3, day);
        ASSERT_EQ(saveShiftRecord(admin, e).outcome, SaveOutcome::Saved);
    }
    EXPECT_TRUE(checkTimesheet(admin, 3, 2024).empty());
    EXPECT_EQ(scalarText(QStringLiteral(
                  "select coalesce(d5::text,'-')||coalesce(d6::text,'-')||coalesce(d7::text,'-') from accounts_dep.h_tabel")),
              QStringLiteral("--3"));

    // the work window still lists it on the 5th: the deletion empties the 7th, where it stands
    EXPECT_TRUE(deleteRecord(admin, e.id));
    EXPECT_TRUE(checkTimesheet(admin, 3, 2024).empty());
    EXPECT_FALSE(deleteRecord(admin, e.id)) << "already gone";
}

} // namespace
} // namespace testing_support
