// The day cell of a worker's monthly timesheet row follows its records and works, as the server's
// save and delete functions write them, also when several workstations write the same worker's
// month at once.
#include "core/HourlyWork.h"
#include "core/ShiftRecord.h"
#include "platform/db/Connection.h"
#include "support/Plant.h"
#include "support/TestDb.h"

#include <thread>

using namespace app;

namespace testing_support {
namespace {

// Each test gets a fresh plant holding one operation of item КС-12 and one worker; op and w keep
// their ids for the helpers and tests below.
class DayCellTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        op = plant.operation(plant.item(QStringLiteral("КС-12"), plant.group(QStringLiteral("Корпуса"))),
                             plant.kind(QStringLiteral("Сборка")), 0, {10});
        w = plant.worker(QStringLiteral("Антонов"));
    }
    // Reads the worker's 2024 cell for the given day, shift and month as text, with SQL null
    // turned into the word null so that an emptied day can be told from a zero.
    QString cell(int shift, int day, int month = 3)
    {
        return scalarText(
            QStringLiteral(
                "select coalesce(d%1::text, 'null') from accounts_dep.h_tabel where w_id=%2 and smena=%3 and month=%4 and year=2024")
                .arg(day)
                .arg(w)
                .arg(shift)
                .arg(month));
    }
    // A record saved as a foreman saves it; the colour tells records of one cell apart.
    qint64 save(const QDate& d, int shift, int hours, int colour = 0)
    {
        ShiftRecordEntry e;
        e.worker = w;
        e.operation = op;
        e.quantity = 5;
        e.hours = hours;
        e.colour = colour;
        e.date = d;
        e.shift = shift;
        // Goes through the fixture's own connection logged in as a foreman; the id returned is the
        // one deleteRecord takes later.
        const SaveResult r = saveShiftRecord(as(As::Foreman), e);
        EXPECT_EQ(r.outcome, SaveOutcome::Saved) << r.message.toStdString();
        return r.id;
    }
    Plant plant{conn};
    qint64 op = 0, w = 0;
};

TEST_F(DayCellTest, ShiftCellIsTheSumOfTheDaysRecordsAndEmptiesWhenNoneAreLeft)
{
    const QDate d(2024, 3, 5);
    const qint64 three = save(d, 1, 3);
    EXPECT_EQ(cell(1, 5), QStringLiteral("3")) << "the first record of the month makes the row";
    // Counts the rows where day 5 is empty or day 4 is filled; zero means the new row filled day 5
    // alone.
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.h_tabel where d5 is null or d4 is not null")), 0)
        << "only that day is filled";
    // Colour 1 makes this a second record in the same shift-1 cell, so the cell should read 3 + 5
    // = 8.
    const qint64 five = save(d, 1, 5, 1);
    save(d, 2, 7); // another shift: a row of its own
    save(d.addDays(1), 1, 4);
    EXPECT_EQ(cell(1, 5), QStringLiteral("8"));
    EXPECT_EQ(cell(2, 5), QStringLiteral("7"));
    ASSERT_TRUE(deleteRecord(as(As::Admin), three));
    // Taking away the 3-hour record leaves 8 − 3 = 5.
    EXPECT_EQ(cell(1, 5), QStringLiteral("5"));
    ASSERT_TRUE(deleteRecord(as(As::Admin), five));
    EXPECT_EQ(cell(1, 5), QStringLiteral("null")) << "no records left: the day is empty";
    EXPECT_EQ(cell(1, 6), QStringLiteral("4")) << "the other days stay";
    // A second delete of the same id returns false.
    EXPECT_FALSE(deleteRecord(as(As::Admin), five)) << "gone already";
}

// Work cells live in rows with i_type 7777 and smena 0, kept apart by group (id_nom) and by night
// flag.
TEST_F(DayCellTest, WorkCellCountsItsGroupAndNightFlagAndFallsToZero)
{
    const qint64 g1 = plant.group(QStringLiteral("Корпуса-2")), g2 = plant.group(QStringLiteral("Крышки"));
    const QDate d(2024, 12, 31);
    auto work = [&](qint64 g, int hours, bool night) {
        WorkEntry e;
        e.worker = w;
        e.group = g;
        e.hours = hours;
        e.night = night;
        e.date = d;
        const WorkSaveResult r = saveWork(as(As::Analyst), e);
        EXPECT_TRUE(r.saved) << r.message.toStdString();
        return r.id;
    };
    auto value = [&](qint64 g, int night) {
        return scalarText(
            QStringLiteral("select coalesce(d31::text,'null') from accounts_dep.h_tabel where w_id=%1 and i_type=7777 and smena=0"
                           " and id_nom=%2 and i_night=%3 and month=12 and year=2024")
                .arg(w)
                .arg(g)
                .arg(night));
    };
    // Group g1 by day gets 2 + 3 = 5; the 6 night hours go to a row of their own.
    const qint64 two = work(g1, 2, false), three = work(g1, 3, false);
    work(g2, 4, false);
    work(g1, 6, true);
    EXPECT_EQ(value(g1, 0), QStringLiteral("5"));
    EXPECT_EQ(value(g2, 0), QStringLiteral("4"));
    EXPECT_EQ(value(g1, 1), QStringLiteral("6"));
    ASSERT_TRUE(deleteWork(as(As::Analyst), two));
    ASSERT_TRUE(deleteWork(as(As::Analyst), three));
    // Unlike a shift cell, which turns null when emptied, a work cell falls to 0.
    EXPECT_EQ(value(g1, 0), QStringLiteral("0"));
    EXPECT_EQ(value(g2, 0), QStringLiteral("4")) << "another group's row stays";
    EXPECT_EQ(value(g1, 1), QStringLiteral("6")) << "and so does the night's";
}

// Workstations adding records of one worker's month at once: one monthly row, every cell the sum.
TEST_F(DayCellTest, ConcurrentWritersOfOneMonthMakeOneRowAndLoseNoHours)
{
    // every writer walks the same 48 months, so each month's first record is raced for
    constexpr int writers = 4, each = 48;
    // Each thread opens its own connection with the foreman's login, so the writers really run
    // side by side in the database.
    std::vector<std::thread> threads;
    // Atomic because every thread adds to it; a thrown exception counts as a failure too.
    std::atomic<int> failures{0};
    const auto [login, password] = wordLogin(As::Foreman);
    for (int t = 0; t < writers; ++t)
        threads.emplace_back([&, t] {
            try {
                db::Connection c;
                c.setConnectionString(connectionStringAs(database->name(), login, password));
                c.open();
                for (int i = 0; i < each; ++i) {
                    ShiftRecordEntry e;
                    e.worker = w;
                    e.operation = op;
                    e.quantity = 1;
                    e.hours = 1;
                    // i/12 gives the year and i%12 the month, so i = 13 is February 2021. Each
                    // writer has its own day (1 to 4), so writers share a month's row but never a
                    // cell.
                    e.date = QDate(2020 + i / 12, 1 + i % 12, 1 + t);
                    if (saveShiftRecord(c, e).outcome != SaveOutcome::Saved) ++failures;
                }
            } catch (...) {
                ++failures;
            }
        });
    // Threads must be joined before the counts are read, and before the vector destroys them.
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    // 48 rows for 48 months means racing for a month's first record made no duplicate row.
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.h_tabel")), each) << "one row per month";
    // Every month has exactly one hour on each of days 1 to 4, so no writer's hours were lost.
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.h_tabel where d1=1 and d2=1 and d3=1 and d4=1")), each)
        << "every writer's hours are in";
}

} // namespace
} // namespace testing_support
