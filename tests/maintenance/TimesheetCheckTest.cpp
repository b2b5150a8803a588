// The check of a month's timesheet against its records and works, its repair, and its window.
#include "core/HourlyWorkRows.h"
#include "core/TimesheetCheck.h"
#include "timesheets/TimesheetCheckWindow.h"
#include "support/ProgramTest.h"
#include "core/ShiftRows.h"
#include "core/HourlyWorkRows.h"

#include <QElapsedTimer>

using namespace app;

namespace testing_support {
namespace {

class TimesheetCheckTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        group = plant.group(QStringLiteral("Корпуса"));
        op = plant.operation(plant.item(QStringLiteral("КС-12"), group), plant.kind(QStringLiteral("Сборка")), 0, {10});
        a = plant.worker(QStringLiteral("Антонов"));
        b = plant.worker(QStringLiteral("Борисов"));
        plant.record(QDate(2024, 3, 5), 1, a, op, 5, 0, 10, 3);
        plant.record(QDate(2024, 3, 5), 1, a, op, 6, 0, 10, 4);
        plant.record(QDate(2024, 3, 6), 2, b, op, 5, 0, 10, 8);
        plant.record(QDate(2024, 4, 1), 1, a, op, 5, 0, 10, 2); // next month: not this check's
        plant.work(QDate(2024, 3, 5), a, 7777, group, 6, 150);
        plant.work(QDate(2024, 3, 5), a, 7777, group, 2, 150);
        plant.work(QDate(2024, 3, 7), b, 7778, group, 5, 150, true);
        rebuildShiftMonth(as(As::Admin), 3, 2024);
        rebuildWorkRows(as(As::Admin), 3, 2024);
    }
    QString cell(const QString& row, int day)
    {
        return scalarText(QStringLiteral("select coalesce(string_agg(coalesce(d%1::text, 'null'), ','), 'no row') from accounts_dep.h_tabel"
                                         " where month=3 and year=2024 and %2")
                              .arg(day)
                              .arg(row));
    }
    QString shiftRow(qint64 w, int shift) { return QStringLiteral("w_id=%1 and smena=%2").arg(w).arg(shift); }
    QString workRow(qint64 w, int kind, int night)
    {
        return QStringLiteral("smena=0 and w_id=%1 and i_type=%2 and i_night=%3").arg(w).arg(kind).arg(night);
    }

    qint64 group = 0, op = 0, a = 0, b = 0;
};

TEST_F(TimesheetCheckTest, ARebuiltMonthIsCleanAndAWorkDayOfZeroIsNoDifference)
{
    EXPECT_TRUE(checkTimesheet(as(As::Admin), 3, 2024).empty());
    exec(QStringLiteral("update accounts_dep.h_tabel set d9=0 where ") + workRow(a, 7777, 0)); // the journal writes 0 for a day emptied
    EXPECT_TRUE(checkTimesheet(as(As::Admin), 3, 2024).empty());
    EXPECT_EQ(repairTimesheet(as(As::Admin), 3, 2024), 0);
}

TEST_F(TimesheetCheckTest, DriftedCellsAndMissingRowsAreFoundAndRepaired)
{
    exec(QStringLiteral("update accounts_dep.h_tabel set d5=9 where ") + shiftRow(a, 1)); // drifted
    exec(QStringLiteral("update accounts_dep.h_tabel set d12=4 where ") + shiftRow(a, 1)); // hours without records
    exec(QStringLiteral("update accounts_dep.h_tabel set d20=0 where ") + shiftRow(b, 2)); // a shift day without records is empty, not 0
    exec(QStringLiteral("delete from accounts_dep.h_tabel where ") + workRow(b, 7778, 1)); // a monthly row lost
    exec(QStringLiteral("update accounts_dep.h_tabel set d5=1 where ") + workRow(a, 7777, 0));

    const std::vector<CellDifference> found = checkTimesheet(as(As::Admin), 3, 2024);
    ASSERT_EQ(found.size(), 5u);
    // shift rows first, by name
    EXPECT_FALSE(found[0].work);
    EXPECT_EQ(found[0].name, QStringLiteral("Антонов"));
    EXPECT_EQ(found[0].shift, 1);
    EXPECT_EQ(found[0].day, 5);
    EXPECT_EQ(found[0].cell, 9);
    EXPECT_EQ(found[0].hours, 7);
    EXPECT_EQ(found[0].records, 2);
    EXPECT_EQ(found[1].day, 12);
    EXPECT_EQ(found[1].cell, 4);
    EXPECT_FALSE(found[1].hours.has_value());
    EXPECT_EQ(found[1].records, 0);
    EXPECT_EQ(found[2].worker, b);
    EXPECT_EQ(found[2].day, 20);
    EXPECT_EQ(found[2].cell, 0);
    EXPECT_TRUE(found[3].work);
    EXPECT_EQ(found[3].worker, a);
    EXPECT_EQ(found[3].kind, 7777);
    EXPECT_EQ(found[3].group, group);
    EXPECT_EQ(found[3].groupName, QStringLiteral("Корпуса"));
    EXPECT_EQ(found[3].cell, 1);
    EXPECT_EQ(found[3].hours, 8);
    EXPECT_FALSE(found[3].rowMissing);
    EXPECT_EQ(found[4].worker, b);
    EXPECT_EQ(found[4].kind, 7778);
    EXPECT_EQ(found[4].night, 1);
    EXPECT_EQ(found[4].day, 7);
    EXPECT_TRUE(found[4].rowMissing);
    EXPECT_FALSE(found[4].cell.has_value());
    EXPECT_EQ(found[4].hours, 5);

    EXPECT_EQ(repairTimesheet(as(As::Admin), 3, 2024), 5);
    EXPECT_TRUE(checkTimesheet(as(As::Admin), 3, 2024).empty());
    EXPECT_EQ(cell(shiftRow(a, 1), 5), QStringLiteral("7"));
    EXPECT_EQ(cell(shiftRow(a, 1), 12), QStringLiteral("null"));
    EXPECT_EQ(cell(shiftRow(b, 2), 20), QStringLiteral("null"));
    EXPECT_EQ(cell(workRow(a, 7777, 0), 5), QStringLiteral("8"));
    EXPECT_EQ(cell(workRow(b, 7778, 1), 7), QStringLiteral("5")) << "the lost row is made again, once";
    EXPECT_EQ(cell(workRow(b, 7778, 1), 6), QStringLiteral("null"));
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.h_tabel where month=4")), 0) << "another month is left alone";
}

TEST_F(TimesheetCheckTest, MissingShiftRowOfExistingRecordsIsFoundAndMade)
{
    exec(QStringLiteral("delete from accounts_dep.h_tabel where ") + shiftRow(a, 1));
    const std::vector<CellDifference> found = checkTimesheet(as(As::Admin), 3, 2024);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(found[0].rowMissing);
    EXPECT_EQ(found[0].hours, 7);
    EXPECT_EQ(repairTimesheet(as(As::Admin), 3, 2024), 1);
    EXPECT_EQ(cell(shiftRow(a, 1), 5), QStringLiteral("7"));
    EXPECT_TRUE(checkTimesheet(as(As::Admin), 3, 2024).empty());
}

// A repair that fails on its last cell leaves the cells it had already written as they were.
TEST_F(TimesheetCheckTest, RepairIsOneTransaction)
{
    exec(QStringLiteral("update accounts_dep.h_tabel set d5=9 where ") + shiftRow(a, 1));
    exec(QStringLiteral("update accounts_dep.h_tabel set d7=1 where ") + workRow(b, 7778, 1));
    exec(QStringLiteral("create function pg_temp.refuse() returns trigger language plpgsql as $$ begin"
                        " if new.i_type = 7778 then raise exception 'refused'; end if; return new; end $$"));
    exec(QStringLiteral("create trigger refuse before update on accounts_dep.h_tabel for each row execute function pg_temp.refuse()"));
    EXPECT_ANY_THROW(repairTimesheet(as(As::Admin), 3, 2024));
    EXPECT_EQ(as(As::Admin).transactionDepth(), 0);
    EXPECT_EQ(cell(shiftRow(a, 1), 5), QStringLiteral("9")) << "the shift cell written first is rolled back";
    exec(QStringLiteral("drop trigger refuse on accounts_dep.h_tabel"));
    EXPECT_EQ(checkTimesheet(as(As::Admin), 3, 2024).size(), 2u);
}

// The repair takes the month's locks: a save of the month waits for it, and it for a rebuild.
TEST_F(TimesheetCheckTest, RepairWaitsForTheMonthsRebuild)
{
    exec(QStringLiteral("update accounts_dep.h_tabel set d5=9 where ") + shiftRow(a, 1));
    // another workstation is rebuilding the month's hourly works: it holds the month till it commits
    db::Connection other;
    const auto [login, password] = wordLogin(As::Admin);
    other.setConnectionString(connectionStringAs(database->name(), login, password));
    other.open();
    db::Transaction holding(other);
    rebuildWorkRows(other, 3, 2024);
    as(As::Admin).execute(QStringLiteral("set lock_timeout = '300ms'"));
    EXPECT_ANY_THROW(repairTimesheet(as(As::Admin), 3, 2024)) << "the month's rebuild of hourly works holds it off";
    holding.commit();
    EXPECT_EQ(repairTimesheet(as(As::Admin), 3, 2024), 1);
}

TEST_F(TimesheetCheckTest, WindowListsTheDifferencesAndRepairsThem)
{
    exec(QStringLiteral("update accounts_dep.h_tabel set d5=9 where ") + shiftRow(a, 1));
    exec(QStringLiteral("delete from accounts_dep.h_tabel where ") + workRow(b, 7778, 1));
    startProgram();
    TimesheetCheckWindow* w = desktop->window<TimesheetCheckWindow>();
    w->choose(QDate(2024, 3, 15));
    EXPECT_EQ(w->month(), 3);
    EXPECT_EQ(w->year(), 2024);
    ASSERT_EQ(w->differencesTable->rowCount(), 2);
    auto row = [w](int r) {
        QStringList out;
        for (int c = 0; c < w->differencesTable->columnCount(); ++c) out << w->differencesTable->item(r, c)->text();
        return out.join(u'|');
    };
    EXPECT_EQ(row(0), QStringLiteral("Антонов|Смена 1||5|9|7|2"));
    EXPECT_EQ(row(1), QStringLiteral("Борисов|ср. сдельная, ночь|Корпуса|7|нет строки|5|1"));
    EXPECT_EQ(w->summaryLabel->text(), QStringLiteral("Расхождений: 2."));
    EXPECT_TRUE(w->repairButton->isEnabled());

    rec.answers.push_back(ui::Answer::No);
    w->repairButton->click();
    EXPECT_EQ(checkTimesheet(as(As::Admin), 3, 2024).size(), 2u) << "declined: nothing written";

    rec.answers.push_back(ui::Answer::Yes);
    w->repairButton->click();
    EXPECT_TRUE(checkTimesheet(as(As::Admin), 3, 2024).empty());
    EXPECT_EQ(w->differencesTable->rowCount(), 0);
    EXPECT_FALSE(w->repairButton->isEnabled());
    EXPECT_EQ(w->summaryLabel->text(), QStringLiteral("Расхождений нет: табель месяца сходится с записями."));
    EXPECT_TRUE(rec.texts().contains(QStringLiteral("Исправлено ячеек табеля: 2.")));

    w->monthBox->setCurrentIndex(3); // April, never rebuilt: its record has no monthly row
    w->checkButton->click();
    EXPECT_EQ(w->differencesTable->rowCount(), 1);
}

} // namespace
} // namespace testing_support
