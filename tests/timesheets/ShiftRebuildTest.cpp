// The month's rebuild of the shift rows: what it writes and leaves, that it writes what the old
// day-by-day loop wrote, that it is all or nothing, and that a record saved on another
// workstation during a rebuild keeps its hours.
#include "core/ShiftRecord.h"
#include "support/DayByDay.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "support/Plant.h"
#include "support/TestDb.h"
#include "core/ShiftRows.h"

#include <QElapsedTimer>
#include <QThread>
#include <thread>

using namespace app;

namespace testing_support {
namespace {

class ShiftRebuildTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        op = plant.operation(plant.item(QStringLiteral("КС-12"), plant.group(QStringLiteral("Корпуса"))),
                             plant.kind(QStringLiteral("Сборка")), 0, {10});
        a = plant.worker(QStringLiteral("Антонов"));
        b = plant.worker(QStringLiteral("Борисов"));
    }
    void rec(int y, int m, int d, int shift, qint64 worker, int hours) { plant.record(QDate(y, m, d), shift, worker, op, 5, 0, 10, hours); }
    // A timesheet row as the table holds it: worker, shift, kind, night, group and the 31 days.
    QString row(qint64 worker, int shift, int month, int year, int type = 0)
    {
        return scalarText(QStringLiteral("select coalesce(string_agg(") + rowText()
                          + QStringLiteral(", ' / '), 'none') from accounts_dep.h_tabel"
                                           " where w_id=%1 and smena=%2 and month=%3 and year=%4 and i_type=%5")
                                .arg(worker)
                                .arg(shift)
                                .arg(month)
                                .arg(year)
                                .arg(type));
    }
    // Every row of the month, in one order, without the keys.
    QString month(int m, int y)
    {
        return scalarText(
            QStringLiteral("select coalesce(string_agg(w_id || ':' || smena || ':' || ") + rowText()
            + QStringLiteral(", E'\\n' order by w_id, smena, i_type), '') from accounts_dep.h_tabel where month=%1 and year=%2")
                  .arg(m)
                  .arg(y));
    }
    static QString rowText()
    {
        QString days;
        for (int d = 1; d <= 31; ++d) days += QStringLiteral("%1d%2").arg(d > 1 ? QStringLiteral(",") : QString()).arg(d);
        return QStringLiteral("(i_type || ':' || i_night || ':' || coalesce(id_nom::text, '-') || ':' || array[") + days
               + QStringLiteral("]::text)");
    }
    // The days of a row, the others null: {day, hours}.
    static QString days(std::initializer_list<std::pair<int, int>> filled, const QString& head = QStringLiteral("0:0:-:"))
    {
        QStringList cells;
        for (int d = 1; d <= 31; ++d) cells << QStringLiteral("NULL");
        for (auto [d, h] : filled) cells[d - 1] = QString::number(h);
        return head + u'{' + cells.join(u',') + u'}';
    }
    Plant plant{conn};
    qint64 op = 0, a = 0, b = 0;
};

TEST_F(ShiftRebuildTest, WritesARowPerWorkerAndShiftAndLeavesEverythingElse)
{
    rec(2024, 3, 5, 1, a, 5);
    rec(2024, 3, 5, 1, a, 3); // same worker, shift and day: added up
    rec(2024, 3, 5, 2, a, 4); // another shift the same day: a row of its own
    rec(2024, 3, 31, 1, a, 9);
    rec(2024, 3, 6, 4, a, 2); // overtime: a row with smena 4
    rec(2024, 3, 1, 3, b, 8);
    rec(2024, 3, 4, 3, b, 0); // a record without hours worked still shows its 0
    rec(2024, 2, 29, 1, a, 7); // the months around are not this month's
    rec(2024, 4, 1, 1, a, 7);
    exec(QStringLiteral("insert into accounts_dep.h_tabel(w_id, smena, month, year, d1) values(%1, 1, 2, 2024, 7)").arg(a));
    exec(QStringLiteral("insert into accounts_dep.h_tabel(w_id, smena, month, year, d2) values(%1, 1, 3, 2023, 6)").arg(a));
    // hourly works' rows of the month belong to the other rebuild
    exec(QStringLiteral("insert into accounts_dep.h_tabel(w_id, month, year, i_type, id_nom, d5) values(%1, 3, 2024, 7777, 12, 3)").arg(a));
    // rows of the month with smena > 0 go, whoever wrote them
    exec(QStringLiteral("insert into accounts_dep.h_tabel(w_id, smena, month, year, d5) values(%1, 1, 3, 2024, 99)").arg(a));
    exec(QStringLiteral("insert into accounts_dep.h_tabel(w_id, smena, month, year, d7) values(%1, 2, 3, 2024, 8)").arg(b));

    EXPECT_EQ(rebuildShiftMonth(as(As::Admin), 3, 2024), 4);

    EXPECT_EQ(row(a, 1, 3, 2024), days({{5, 8}, {31, 9}}));
    EXPECT_EQ(row(a, 2, 3, 2024), days({{5, 4}}));
    EXPECT_EQ(row(a, 4, 3, 2024), days({{6, 2}}));
    EXPECT_EQ(row(b, 3, 3, 2024), days({{1, 8}, {4, 0}}));
    EXPECT_EQ(row(b, 2, 3, 2024), QStringLiteral("none"));
    EXPECT_EQ(row(a, 1, 2, 2024), days({{1, 7}}));
    EXPECT_EQ(row(a, 1, 3, 2023), days({{2, 6}}));
    EXPECT_EQ(row(a, 0, 3, 2024, 7777), days({{5, 3}}, QStringLiteral("7777:0:12:")));
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.h_tabel where month=3 and year=2024 and smena>0 and i_type<>0")),
              0);

    // run again: the same rows, not twice
    const QString once = month(3, 2024);
    rebuildShiftMonth(as(As::Admin), 3, 2024);
    EXPECT_EQ(month(3, 2024), once);
}

TEST_F(ShiftRebuildTest, DecemberEndsOnTheLastOfDecemberAndFebruaryOnItsLastDay)
{
    rec(2023, 12, 31, 2, a, 8);
    rec(2024, 1, 1, 2, a, 6);
    rec(2023, 12, 1, 2, a, 5);
    rec(2023, 11, 30, 2, a, 4);
    EXPECT_EQ(rebuildShiftMonth(as(As::Admin), 12, 2023), 1);
    EXPECT_EQ(row(a, 2, 12, 2023), days({{1, 5}, {31, 8}}));
    EXPECT_EQ(row(a, 2, 1, 2024), QStringLiteral("none"));
    EXPECT_EQ(monthEndDay(12, 2023), QDate(2024, 1, 1));

    rec(2023, 2, 28, 1, b, 8);
    rec(2023, 3, 1, 1, b, 7);
    rebuildShiftMonth(as(As::Admin), 2, 2023);
    EXPECT_EQ(row(b, 1, 2, 2023), days({{28, 8}}));
}

TEST_F(ShiftRebuildTest, WritesWhatTheDayByDayLoopWrote)
{
    // three workers over a month: two and three shifts a day, overtime, weekends, several
    // records a cell, the month's first and last days, and records of the months around
    const qint64 c = plant.worker(QStringLiteral("Васильев"));
    const qint64 workers[] = {a, b, c};
    for (int d = 1; d <= 31; ++d)
        for (int w = 0; w < 3; ++w)
            for (int shift = 1; shift <= 4; ++shift)
                if ((d * 7 + w * 3 + shift * 5) % 4 != 0)
                    for (int k = 0; k <= (d + shift + w) % 3; ++k) rec(2024, 1, d, shift, workers[w], (d + k + shift) % 12);
    rec(2023, 12, 31, 1, a, 8);
    rec(2024, 2, 1, 1, a, 8);

    // the old day loop, on the test's own connection, as the oracle
    rebuildShiftMonthDayByDay(conn, 1, 2024);
    const QString loop = month(1, 2024);
    ASSERT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.h_tabel where month=1 and year=2024")), 12);
    rebuildShiftMonth(as(As::Admin), 1, 2024);
    EXPECT_EQ(month(1, 2024), loop);
}

TEST_F(ShiftRebuildTest, AFailedRebuildLeavesTheMonthAsItWas)
{
    rec(2024, 3, 5, 1, a, 8);
    rebuildShiftMonth(as(As::Admin), 3, 2024);
    const QString before = month(3, 2024);
    rec(2024, 3, 6, 1, a, 8);
    // the day cells are integers: a day's hours past their range make the writing fail
    rec(2024, 3, 7, 1, a, 2000000000);
    rec(2024, 3, 7, 1, a, 2000000000);
    int steps = 0;
    EXPECT_THROW(rebuildShiftMonth(as(As::Admin), 3, 2024, [&](int) { ++steps; }), db::DbError);
    EXPECT_EQ(steps, 0) << "no step is told of a rebuild the server refused whole";
    EXPECT_EQ(month(3, 2024), before) << "the old rows' deletion did not stay";
    EXPECT_EQ(as(As::Admin).transactionDepth(), 0);
}

// Another workstation saves a record into the month (the record and its day cell in one
// transaction, after the month's shared lock) while the rebuild starts: the rebuild waits for it
// and counts its hours, instead of writing the month from records that miss it.
TEST_F(ShiftRebuildTest, ARecordSavedOnAnotherWorkstationDuringTheRebuildKeepsItsHours)
{
    rec(2024, 3, 5, 1, a, 8);
    rebuildShiftMonth(as(As::Admin), 3, 2024);

    db::Connection& workstation = as(As::Foreman);
    auto saving = std::make_unique<db::Transaction>(workstation);
    ShiftRecordEntry e;
    e.worker = a;
    e.operation = op;
    e.quantity = 5;
    e.hours = 6;
    e.date = QDate(2024, 3, 12);
    ASSERT_EQ(saveShiftRecord(workstation, e).outcome, SaveOutcome::Saved);

    std::exception_ptr failed;
    std::thread rebuild([&] {
        try {
            db::Connection c;
            const auto [login, password] = wordLogin(As::Admin);
            c.setConnectionString(connectionStringAs(database->name(), login, password));
            c.open();
            rebuildShiftMonth(c, 3, 2024);
        } catch (...) {
            failed = std::current_exception();
        }
    });
    // the rebuild waits on the month's lock while the record is being saved
    QElapsedTimer t;
    t.start();
    bool waiting = false;
    while (!waiting && t.elapsed() < 10000) {
        waiting = scalarInt(QStringLiteral("select count(*) from pg_locks where locktype='advisory' and not granted")) > 0;
        if (!waiting) QThread::msleep(20);
    }
    EXPECT_TRUE(waiting) << "the rebuild did not wait for the record being saved";
    saving->commit();
    rebuild.join();
    ASSERT_FALSE(failed);
    EXPECT_EQ(row(a, 1, 3, 2024), days({{5, 8}, {12, 6}}));
}

TEST(ShiftTimesheetYears, RunFrom2007ToNextYear)
{
    const QStringList years = timesheetYears(QDate(2026, 12, 12));
    EXPECT_EQ(years.first(), QStringLiteral("2007"));
    EXPECT_EQ(years.last(), QStringLiteral("2027"));
    EXPECT_EQ(years.size(), 21);
}

} // namespace
} // namespace testing_support
