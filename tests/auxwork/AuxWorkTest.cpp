// Hourly-paid works apart from the windows: the hour's price as written, the day cells a saved,
// moved or deleted work makes up (also with workstations saving at once), and the month's
// average-piecework prices.
#include "core/HourlyWork.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "support/Plant.h"
#include "support/TestDb.h"

#include <atomic>
#include <thread>

using namespace app;

namespace testing_support {
namespace {

TEST(HourPrice, NormPriceDoubledOnADayOffThenRaisedAtNightWrittenExactly)
{
    // the written price, and 8 hours at it as the dialog's "Сумма" shows it
    struct Case {
        const char* norm;
        bool dayOff, night;
        const char* written;
        qint64 eightHoursKopecks;
    };
    const Case cases[] = {
        {"150", false, false, "150", 120000},     {"150", true, false, "300", 240000},
        {"150", false, true, "180", 144000},      {"150", true, true, "360", 288000},
        {"12.37", false, true, "14.844", 11875}, // 118.752: not 14.84 x 8 = 118.72
        {"12.37", true, true, "29.688", 23750}, // 237.504
        {"0.1", true, true, "0.24", 192}, // 0.1 x 2 x 1.2 in binary is 0.24000000000000002
        {"12.345", false, false, "12.345", 9876}, // 98.76: kept as typed, not 12.35
        {"12,345", false, true, "14.814", 11851}, // a comma reads as the point
        {"0.0625", false, true, "0.075", 60},     {"1e2", true, false, "200", 160000},
        {"7.50", false, false, "7.5", 6000},      {"0", true, true, "0", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hourPriceText(QString::fromUtf8(c.norm), c.dayOff, c.night).value_or(QStringLiteral("none")),
                  QString::fromLatin1(c.written))
            << c.norm << ' ' << c.dayOff << c.night;
        EXPECT_EQ(hourAmountKopecks(QString::fromUtf8(c.norm), c.dayOff, c.night, 8), c.eightHoursKopecks) << c.norm;
    }
    for (const char* bad : {"", " ", "цена", "1.2.3", "-"}) {
        EXPECT_FALSE(hourPriceText(QString::fromUtf8(bad), false, true)) << bad;
        EXPECT_EQ(hourAmountKopecks(QString::fromUtf8(bad), false, true, 8), -1) << bad;
    }
    EXPECT_EQ(hourAmountKopecks(QStringLiteral("0.005"), false, false, 1), 1) << "a half kopeck rounds away from zero";
    EXPECT_EQ(kopecksText(8 * 36000, u','), QStringLiteral("2880,00"));
    EXPECT_EQ(kopecksText(1484, u'.'), QStringLiteral("14.84"));
    EXPECT_EQ(kopecksText(5, u','), QStringLiteral("0,05"));
}

class AuxWorkTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        a = plant.worker(QStringLiteral("Антонов"));
        b = plant.worker(QStringLiteral("Борисов"));
        bodies = plant.group(QStringLiteral("Корпуса"));
        lids = plant.group(QStringLiteral("Крышки"));
    }
    WorkEntry entry(qint64 worker, qint64 group, int hours, qint64 kind = kindId(HourlyWorkKind::Auxiliary), bool night = false,
                    QDate date = {})
    {
        WorkEntry w;
        w.worker = worker;
        w.group = group;
        w.kind = kind;
        w.hours = hours;
        w.night = night;
        w.date = date.isValid() ? date : day;
        w.dayOff = false;
        return w;
    }
    // The day cell of the monthly row of a worker, kind, day or night and group; "none" without a row.
    QString cell(qint64 worker, qint64 group, qint64 kind = kindId(HourlyWorkKind::Auxiliary), int night = 0, int d = 5)
    {
        const QString sql = QStringLiteral("select coalesce(d%1::text, 'null') from accounts_dep.h_tabel where w_id=%2 and i_type=%3"
                                           " and i_night=%4 and id_nom=%5 and month=3 and year=2024")
                                .arg(d)
                                .arg(worker)
                                .arg(kind)
                                .arg(night)
                                .arg(group);
        return scalarInt(QStringLiteral("select count(*) from (") + sql + QStringLiteral(") r")) ? scalarText(sql) : QStringLiteral("none");
    }
    qint64 newId() { return scalarInt(QStringLiteral("select max(id) from accounts_dep.fatigue")); }

    Plant plant{conn};
    const QDate day{2024, 3, 5};
    qint64 a = 0, b = 0, bodies = 0, lids = 0;
};

// The server prices the hour of every work it saves: the kind's norm price, ×2 on a day off, then
// ×1.2 at night, exactly; a change keeps the work's own day or night.
TEST_F(AuxWorkTest, TheServerPricesTheHourAsTheDialogShowsIt)
{
    exec(QStringLiteral("update accounts_dep.norm set price = 12.37 where id = 7778"));
    struct Case {
        qint64 kind;
        bool dayOff, night;
        const char* stored;
    };
    const Case cases[] = {
        {7777, false, false, "150"}, {7777, true, false, "300"},    {7777, false, true, "180"},
        {7777, true, true, "360"},   {7778, false, true, "14.844"}, {7778, true, true, "29.688"},
    };
    for (const Case& c : cases) {
        WorkEntry w = entry(a, bodies, 8, c.kind, c.night);
        w.dayOff = c.dayOff;
        const WorkSaveResult r = saveWork(as(As::Foreman), w);
        ASSERT_TRUE(r.saved) << r.message.toStdString();
        EXPECT_EQ(scalarText(QStringLiteral("select price::text from accounts_dep.fatigue where id = %1").arg(r.id)),
                  QString::fromLatin1(c.stored));
        EXPECT_EQ(r.price, QString::fromLatin1(c.stored));
    }
    // a change keeps the night of the work, whatever is sent
    WorkEntry night = entry(a, bodies, 8, 7777, true);
    night.id = saveWork(as(As::Foreman), night).id;
    night.night = false;
    night.hours = 2;
    EXPECT_EQ(saveWork(as(As::Foreman), night).price, QStringLiteral("180"));
    EXPECT_EQ(scalarText(QStringLiteral("select i_night || ' ' || cnt from accounts_dep.fatigue where id = %1").arg(night.id)),
              QStringLiteral("1 2"));
    // hours below 1 are refused by the server too
    WorkEntry none = entry(a, bodies, 0);
    try {
        saveWork(as(As::Foreman), none);
        ADD_FAILURE() << "0 hours saved";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Нужно завести количество!"));
    }
}

// A change that moves a work recomputes the cell it left as well as the one it joins.
TEST_F(AuxWorkTest, AMovedWorkLeavesNoStaleCellBehind)
{
    struct Move {
        const char* what;
        qint64 worker, group, kind;
    };
    const Move moves[] = {
        {"worker", b, bodies, kindId(HourlyWorkKind::Auxiliary)},
        {"group", a, lids, kindId(HourlyWorkKind::Auxiliary)},
        {"kind", a, bodies, kindId(HourlyWorkKind::AveragePiecework)},
        {"nothing but the hours", a, bodies, kindId(HourlyWorkKind::Auxiliary)},
    };
    for (const Move& m : moves) {
        exec(QStringLiteral("delete from accounts_dep.fatigue; delete from accounts_dep.h_tabel"));
        ASSERT_TRUE(saveWork(as(As::Analyst), entry(a, bodies, 8)).saved);
        WorkEntry w = entry(m.worker, m.group, 6, m.kind);
        w.id = newId();
        w.date = day.addDays(3); // a changed work keeps its own date whatever the journal shows
        ASSERT_TRUE(saveWork(as(As::Foreman), w).saved);
        EXPECT_EQ(cell(m.worker, m.group, m.kind), QStringLiteral("6")) << m.what;
        if (m.worker != a || m.group != bodies || m.kind != kindId(HourlyWorkKind::Auxiliary)) {
            EXPECT_EQ(cell(a, bodies), QStringLiteral("0")) << "the cell the work left, moved by " << m.what;
        }
        EXPECT_EQ(scalarText(QStringLiteral("select d_date::text from accounts_dep.fatigue")), QStringLiteral("2024-03-05"));
        EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.h_tabel where d8 is not null")), 0);
    }
}

TEST_F(AuxWorkTest, DeletingKeepsTheCellAtTheHoursLeftAndGoneWorksAreReported)
{
    db::Connection& warehouse = as(As::Warehouse);
    const qint64 first = saveWork(warehouse, entry(a, bodies, 8)).id;
    const qint64 second = saveWork(warehouse, entry(a, bodies, 3)).id;
    saveWork(warehouse, entry(a, lids, 4));
    saveWork(warehouse, entry(a, bodies, 5, kindId(HourlyWorkKind::Auxiliary), true, day.addDays(1)));
    EXPECT_EQ(cell(a, bodies), QStringLiteral("11")) << "a second work adds its hours to the same cell";
    EXPECT_EQ(cell(a, lids), QStringLiteral("4")) << "another group: a row of its own";
    EXPECT_EQ(cell(a, bodies, kindId(HourlyWorkKind::Auxiliary), 1, 6), QStringLiteral("5")) << "night works: a row of their own";

    ASSERT_TRUE(deleteWork(warehouse, first));
    EXPECT_EQ(cell(a, bodies), QStringLiteral("3"));
    ASSERT_TRUE(deleteWork(warehouse, second));
    EXPECT_EQ(cell(a, bodies), QStringLiteral("0")) << "the last work of the group: the day is 0";
    EXPECT_EQ(cell(a, lids), QStringLiteral("4")) << "other groups stay";
    EXPECT_FALSE(deleteWork(warehouse, second)) << "already gone";

    WorkEntry gone = entry(b, bodies, 2);
    gone.id = second;
    const WorkSaveResult r = saveWork(warehouse, gone);
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.message, QStringLiteral("Этой работы уже нет в журнале."));
    EXPECT_EQ(cell(b, bodies), QStringLiteral("none")) << "nothing written for a work that is gone";
}

// Workstations saving works of one worker's month at once: one monthly row, no hours lost.
TEST_F(AuxWorkTest, ConcurrentSavesIntoOneMonthlyRowMakeOneRow)
{
    constexpr int writers = 4, each = 12;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    const auto [login, password] = wordLogin(As::Foreman);
    const QString cs = connectionStringAs(database->name(), login, password);
    for (int t = 0; t < writers; ++t)
        threads.emplace_back([&, t] {
            try {
                db::Connection c;
                c.setConnectionString(cs);
                c.open();
                for (int i = 0; i < each; ++i) {
                    // every writer's first works race for the month's first row
                    WorkEntry w = entry(a, bodies, 1, kindId(HourlyWorkKind::AveragePiecework), true, QDate(2024, 3, 1 + i % 6));
                    if (!saveWork(c, w).saved) ++failures;
                }
            } catch (...) {
                ++failures;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.h_tabel")), 1);
    EXPECT_EQ(scalarInt(QStringLiteral("select d1+d2+d3+d4+d5+d6 from accounts_dep.h_tabel")), writers * each);
    EXPECT_EQ(cell(a, bodies, kindId(HourlyWorkKind::AveragePiecework), 1, 1), QStringLiteral("8"));
}

class AveragePriceTest : public AuxWorkTest {
protected:
    void SetUp() override
    {
        AuxWorkTest::SetUp();
        const qint64 item = plant.item(QStringLiteral("КС-12"), bodies);
        plant.item(QStringLiteral("КС-14"), bodies);
        op = plant.operation(item, plant.kind(QStringLiteral("Сборка")), 0, {10});
        c = plant.worker(QStringLiteral("Власов"));
    }
    // The prices of every work after "Расчитать ср.сд." of the month, in id order.
    QString pricesAfter(int month, int year)
    {
        exec(QStringLiteral("update accounts_dep.fatigue set price=-1 where id_o=7778"));
        computeAveragePrices(as(As::Analyst), month, year);
        return scalarText(QStringLiteral("select string_agg(price::text, ' ' order by id) from accounts_dep.fatigue"));
    }
    qint64 op = 0, c = 0;
};

TEST_F(AveragePriceTest, WorkersEarningsPerHourOfTheMonth)
{
    // Антонов in March: (10-1)*12.5 + 4*20 = 192.5 for 8+3 hours = 17.5 an hour
    plant.record(QDate(2024, 3, 1), 1, a, op, 10, 1, 12.5, 8);
    plant.record(QDate(2024, 3, 31), 3, a, op, 4, 0, 20, 3);
    plant.record(QDate(2024, 4, 1), 1, a, op, 100, 0, 50, 1); // April: another month
    plant.record(QDate(2024, 2, 29), 1, a, op, 100, 0, 50, 1); // February too
    plant.record(QDate(2024, 3, 2), 1, c, op, 5, 0, 10, 0); // Власов: pieces without hours
    plant.work(QDate(2024, 3, 4), a, 7778, bodies, 8, 0);
    plant.work(QDate(2024, 3, 9), a, 7778, bodies, 8, 0, true, true); // night on a day off
    plant.work(QDate(2024, 3, 10), a, 7778, bodies, 8, 0, false, true);
    plant.work(QDate(2024, 3, 11), a, 7778, bodies, 8, 0, true);
    plant.work(QDate(2024, 3, 4), a, 7777, bodies, 8, 150); // auxiliary: untouched
    plant.work(QDate(2024, 3, 4), b, 7778, bodies, 8, 0); // no records: 0
    plant.work(QDate(2024, 3, 4), c, 7778, bodies, 8, 0); // no hours: 0
    plant.work(QDate(2024, 4, 4), a, 7778, bodies, 8, 0); // another month: untouched
    exec(QStringLiteral("update accounts_dep.fatigue set price=-1 where id_o=7778"));

    // 17.5; x1.2 at night and x2 on a day off are added to the piece price: 2.2 x 17.5 = 38.5
    const QString expected = QStringLiteral("17.50 38.50 35.00 21.00 150 0 0 -1");
    EXPECT_EQ(pricesAfter(3, 2024), expected);

    // the statement of old joined the items to nothing and so gave every worker 0 without any item;
    // the items have nothing to do with a worker's earnings
    exec(QStringLiteral("delete from cmn_gds_and_srv.gds_and_srv"));
    ASSERT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.izdel")), 0);
    EXPECT_EQ(pricesAfter(3, 2024), expected);
}

TEST_F(AveragePriceTest, DecemberRunsToTheFirstOfJanuary)
{
    plant.record(QDate(2023, 12, 31), 1, a, op, 10, 0, 3, 2); // 30 for 2 hours
    plant.record(QDate(2024, 1, 1), 1, a, op, 10, 0, 99, 1); // January: not December's
    plant.record(QDate(2023, 11, 30), 1, a, op, 10, 0, 99, 1); // November neither
    plant.work(QDate(2023, 12, 29), a, 7778, bodies, 8, 0);
    plant.work(QDate(2024, 12, 29), a, 7778, bodies, 8, 7); // December of another year
    EXPECT_EQ(pricesAfter(12, 2023), QStringLiteral("15.00 -1"));
}

} // namespace
} // namespace testing_support
