// The day cell of a worker's monthly timesheet row follows its records and works, also when
// several workstations write the same worker's month at once.
#include "core/DayCell.h"
#include "platform/db/Connection.h"
#include "support/Plant.h"
#include "support/TestDb.h"

#include <thread>

using namespace app;

namespace testing_support {
namespace {

class DayCellTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        op = plant.operation(plant.item(QStringLiteral("КС-12"), plant.group(QStringLiteral("Корпуса"))), plant.kind(QStringLiteral("Сборка")), 0, {10});
        w = plant.worker(QStringLiteral("Антонов"));
    }
    QString cell(int shift, int day, int month = 3)
    {
        return scalarText(QStringLiteral("select coalesce(d%1::text, 'null') from accounts_dep.h_tabel where w_id=%2 and smena=%3 and month=%4 and year=2024")
                              .arg(day).arg(w).arg(shift).arg(month));
    }
    void rewrite(int shift, const QDate& d)
    {
        db::Transaction tx(conn);
        lockCells(conn, {ShiftCell{w, shift, d}});
        rewriteDayCell(conn, ShiftCell{w, shift, d});
        tx.commit();
    }
    Plant plant{conn};
    qint64 op = 0, w = 0;
};

TEST_F(DayCellTest, ShiftCellIsTheSumOfTheDaysRecordsAndEmptiesWhenNoneAreLeft)
{
    const QDate d(2024, 3, 5);
    const qint64 three = plant.record(d, 1, w, op, 5, 0, 10, 3);
    rewrite(1, d);
    EXPECT_EQ(cell(1, 5), QStringLiteral("3")) << "the first record of the month makes the row";
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.h_tabel where d5 is null or d4 is not null")), 0)
        << "only that day is filled";
    plant.record(d, 1, w, op, 5, 0, 10, 5);
    plant.record(d, 2, w, op, 5, 0, 10, 7);                 // another shift: a row of its own
    plant.record(d.addDays(1), 1, w, op, 5, 0, 10, 4);
    rewrite(1, d);
    rewrite(1, d.addDays(1));
    rewrite(2, d);
    EXPECT_EQ(cell(1, 5), QStringLiteral("8"));
    EXPECT_EQ(cell(2, 5), QStringLiteral("7"));
    exec(QStringLiteral("delete from accounts_dep.smena where id=%1").arg(three));
    rewrite(1, d);
    EXPECT_EQ(cell(1, 5), QStringLiteral("5"));
    exec(QStringLiteral("delete from accounts_dep.smena where smena=1 and data='05.03.2024'"));
    rewrite(1, d);
    EXPECT_EQ(cell(1, 5), QStringLiteral("null")) << "no records left: the day is empty";
    EXPECT_EQ(cell(1, 6), QStringLiteral("4")) << "the other days stay";
    exec(QStringLiteral("delete from accounts_dep.smena"));
    rewrite(3, d);
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.h_tabel where smena=3")), 0) << "no hours, no new row";
}

TEST_F(DayCellTest, WorkCellCountsItsGroupAndNightFlagAndFallsToZero)
{
    const qint64 g1 = plant.group(QStringLiteral("Корпуса-2")), g2 = plant.group(QStringLiteral("Крышки"));
    const QDate d(2024, 12, 31);
    auto work = [&](qint64 g, int hours, bool night) { return plant.work(d, w, 7777, g, hours, 150, night); };
    auto rewriteWork = [&](qint64 g, int night) {
        db::Transaction tx(conn);
        lockCells(conn, {WorkCell{w, 7777, night, g, d}});
        rewriteDayCell(conn, WorkCell{w, 7777, night, g, d});
        tx.commit();
    };
    auto value = [&](qint64 g, int night) {
        return scalarText(QStringLiteral("select coalesce(d31::text,'null') from accounts_dep.h_tabel where w_id=%1 and i_type=7777 and smena=0"
                                         " and id_nom=%2 and i_night=%3 and month=12 and year=2024").arg(w).arg(g).arg(night));
    };
    const qint64 first = work(g1, 2, false);
    work(g1, 3, false);
    work(g2, 4, false);
    work(g1, 6, true);
    for (auto [g, night] : {std::pair{g1, 0}, {g2, 0}, {g1, 1}}) rewriteWork(g, night);
    EXPECT_EQ(value(g1, 0), QStringLiteral("5"));
    EXPECT_EQ(value(g2, 0), QStringLiteral("4"));
    EXPECT_EQ(value(g1, 1), QStringLiteral("6"));
    exec(QStringLiteral("delete from accounts_dep.fatigue where id_nom=%1 and i_night=0").arg(g1));
    rewriteWork(g1, 0);
    EXPECT_EQ(value(g1, 0), QStringLiteral("0"));
    EXPECT_EQ(value(g2, 0), QStringLiteral("4")) << "another group's row stays";
    (void)first;
}

// Workstations adding records of one worker's month at once: one monthly row, every cell the sum.
TEST_F(DayCellTest, ConcurrentWritersOfOneMonthMakeOneRowAndLoseNoHours)
{
    // every writer walks the same 48 months, so each month's first record is raced for
    constexpr int writers = 4, each = 48;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < writers; ++t)
        threads.emplace_back([&, t] {
            try {
                db::Connection c;
                c.setConnectionString(conn.connectionString());
                c.open();
                for (int i = 0; i < each; ++i) {
                    const QDate d(2020 + i / 12, 1 + i % 12, 1 + t);
                    db::Transaction tx(c);
                    lockCells(c, {ShiftCell{w, 1, d}});
                    c.execute(QStringLiteral("insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, time, ok)"
                                             " select %1, i_id, id, 10, 1, 0, '%2', 1, 1, 'no' from accounts_dep.oper where id=%3")
                                  .arg(w).arg(d.toString(QStringLiteral("dd.MM.yyyy"))).arg(op));
                    rewriteDayCell(c, ShiftCell{w, 1, d});
                    tx.commit();
                }
            } catch (...) {
                ++failures;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.h_tabel")), each) << "one row per month";
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.h_tabel where d1=1 and d2=1 and d3=1 and d4=1")), each)
        << "every writer's hours are in";
}

} // namespace
} // namespace testing_support
