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

// Two workstations change the same record: the second opened its dialog before the first moved the
// record from the 5th to the 6th, and moves it on to the 7th. The 6th must not keep its hours, nor
// the 7th once the record is deleted from a list read before both moves.
TEST_F(StressTest, AChangeOfARecordMovedElsewhereMeanwhileLeavesNoStaleHours)
{
    Plant plant{conn};
    const qint64 op = plant.operation(plant.item(QStringLiteral("КС-12"), plant.group(QStringLiteral("Корпуса"))), plant.kind(QStringLiteral("Сборка")), 0, {10});
    const qint64 w = plant.worker(QStringLiteral("Антонов"));
    const qint64 item = scalarInt(QStringLiteral("select i_id from accounts_dep.oper where id=%1").arg(op));
    auto move = [&](qint64 id, int day) {
        return QStringLiteral("update accounts_dep.smena set data='%1.03.2024' where id=%2").arg(day, 2, 10, QChar(u'0')).arg(id);
    };
    const ShiftCell d5{w, 1, QDate(2024, 3, 5)}, d6{w, 1, QDate(2024, 3, 6)}, d7{w, 1, QDate(2024, 3, 7)};
    const qint64 id = plant.record(d5.date, 1, w, op, 5, 0, 10, 3);
    ASSERT_EQ(saveRecord(conn, duplicateStatement(w, op, item, d5.date, 1, 0, id), move(id, 5), d5, op), SaveOutcome::Saved);
    const ShiftCell readBySecond = d5;
    ASSERT_EQ(saveRecord(conn, duplicateStatement(w, op, item, d6.date, 1, 0, id), move(id, 6), d6, op, &d5, id), SaveOutcome::Saved);
    ASSERT_EQ(saveRecord(conn, duplicateStatement(w, op, item, d7.date, 1, 0, id), move(id, 7), d7, op, &readBySecond, id), SaveOutcome::Saved);
    EXPECT_TRUE(checkTimesheet(conn, 3, 2024).empty());
    EXPECT_EQ(scalarText(QStringLiteral("select coalesce(d5::text,'-')||coalesce(d6::text,'-')||coalesce(d7::text,'-') from accounts_dep.h_tabel")),
              QStringLiteral("--3"));

    // the work window still lists it on the 5th: the deletion empties the 7th, where it stood
    EXPECT_TRUE(deleteRecord(conn, id, readBySecond));
    EXPECT_TRUE(checkTimesheet(conn, 3, 2024).empty());
    EXPECT_FALSE(deleteRecord(conn, id, readBySecond)) << "already gone";
}

} // namespace
} // namespace testing_support
