// The statements of the report by workers and of the detailed report by workers against the ones
// they replaced (ReportStatementsReference.h): the same columns and types, the same rows in the same
// order, on a small plant with workers with and without hourly works, works without records, day and
// night works of both kinds in two groups, namesakes, two items of one mark, and parameters whose
// pairs bound different periods. On the same plant, the pay sheet's piece part against the detailed
// report's rows.
#include "reports/PaySheet.h"
#include "reports/WorkersReport.h"
#include "reports/WorkersDetailedReport.h"
#include "support/Plant.h"
#include "support/TestDb.h"

#include "ReportStatementsReference.h"

#include <QDateTime>
#include <algorithm>
#include <map>
#include <set>
#include <string>

using namespace testing_support;

namespace {

class ReportStatementsTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        Plant plant(conn);
        const qint64 andreev = plant.worker(QStringLiteral("Андреев А. А."));
        const qint64 namesake = plant.worker(QStringLiteral("Андреев А. А."));   // another man of that name
        const qint64 borisov = plant.worker(QStringLiteral("Борисов Б. Б."));      // records, no works
        const qint64 vasiliev = plant.worker(QStringLiteral("Васильев В. В."));    // works, no records
        const qint64 doors = plant.group(QStringLiteral("Двери"));
        const qint64 frames = plant.group(QStringLiteral("Рамы"));
        const qint64 door = plant.item(QStringLiteral("Дверь ДГ-1"), doors);
        const qint64 frame = plant.item(QStringLiteral("Рама"), frames);
        const qint64 frame2 = plant.item(QStringLiteral("Рама"), doors);           // the same mark again
        const qint64 assembly = plant.kind(QStringLiteral("Сборка"));
        const qint64 painting = plant.kind(QStringLiteral("Покраска"));
        const qint64 ops[] = {
            plant.operation(door, assembly, 0, {2.5}), plant.operation(door, painting, 0, {3}),
            plant.operation(frame, assembly, 1, {1.2}), plant.operation(frame2, assembly, 1, {1.7}),
            plant.operation(frame2, painting, 0, {4}),
        };
        // records on every third day of March and the days around it, in three colours
        int n = 0;
        for (QDate d(2024, 2, 28); d <= QDate(2024, 4, 2); d = d.addDays(1)) {
            for (qint64 w : {andreev, namesake, borisov}) {
                ++n;
                if (n % 4 == 0) continue;   // a day off now and then, for each of them in turn
                const qint64 op = ops[size_t(n) % 5];
                plant.record(d, 1 + n % 4, w, op, 3 + n % 7, n % 3, 1.5 + (n % 5) * 0.25, n % 9, "no", (n % 4 == 1) ? 1 : (n % 4 == 2 ? 9 : 0));
            }
        }
        exec(QStringLiteral("update accounts_dep.smena set prize = id % 15"));
        // hourly works every day in and around the month, of both kinds, day and night, hours and
        // price changing from day to day, so that each pair of dates bounds works of its own
        exec(QStringLiteral("insert into accounts_dep.fatigue(id_nom, id_o, id_p, d_date, i_mnth, i_year, i_smena, cnt, price, i_holiday, i_night)"
                            " select case when mod(w.id, 2) = 0 then %1 else %2 end, kind, w.id, d::date, extract(month from d), extract(year from d), 1,"
                            "  1 + mod(extract(day from d)::int + kind + night, 8), 10 + mod(extract(day from d)::int * 7 + night, 13), 0, night"
                            " from generate_series(date '2024-02-27', date '2024-04-03', interval '1 day') d,"
                            "  (values (7777), (7778)) k(kind), (values (0), (1)) n(night),"
                            "  accounts_dep.person w where w.id in (%3, %4, %5)"
                            "  and not (w.id = %4 and mod(extract(day from d)::int, 3) = 0)")
                 .arg(doors).arg(frames).arg(andreev).arg(namesake).arg(vasiliev));
    }

    // Both statements with parameter dataN from param(N); their difference, empty when none. The
    // detailed report is ordered by its first four columns, the report by workers by name and product.
    // The detailed report's statement has grown since: the worker's number (its footer is a worker's,
    // and a worker's rows now stand together beside a namesake's) and every worker's hourly works
    // without р/к; its period totals of hourly works add each worker's rounded amounts. The rest of its
    // rows is compared as a whole, in any order, and the worker's rows are checked to stand together.
    QString compare(const std::function<QDateTime(int n)>& param, size_t* rows = nullptr, bool byWorkers = false)
    {
        auto text = [&](int n) { return param(n).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1(); };
        reference::Result old = reference::run(as(As::Admin), byWorkers ? reference::workersReportRowsAsWritten : reference::workersDetailedReportRowsAsWritten, text);
        reference::Result now = reference::run(as(As::Admin), byWorkers ? app::sql::workersReportRows : app::sql::workersDetailedReportRows, text);
        if (rows) *rows = now.rows.size();
        if (byWorkers) return reference::difference(old, now, std::vector<int>{0, 4});
        const int worker = reference::columnOf(now, "w_id");
        if (worker < 0) return QStringLiteral("no w_id: ") + now.columns.join(u',');
        std::set<QString> done;
        for (size_t r = 1; r < now.rows.size(); ++r) {
            const QString w = now.rows[r][worker];
            if (now.rows[r - 1][worker] == w) continue;
            done.insert(now.rows[r - 1][worker]);
            if (done.count(w)) return QStringLiteral("the rows of worker %1 are apart").arg(w);
        }
        const QStringList& kept = reference::detailedReportColumnsAsBefore();
        return reference::difference(reference::project(old, kept), reference::project(now, kept), std::vector<int>{});
    }
    // The statement with every pair of dates bounding March 2024, as the reports window sets them.
    reference::Result wholeMarch(const QStringList& statement)
    {
        return reference::run(as(As::Admin), statement, [](int n) { return QByteArray(n % 2 ? "2024-03-01" : "2024-04-01"); });
    }
    // Some row of `r` has an amount other than 0.00 in each of the columns [from, to).
    static void expectAmountsIn(const reference::Result& r, int from, int to)
    {
        ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
        for (int col = from; col < to; ++col) {
            const bool some = std::any_of(r.rows.begin(), r.rows.end(), [col](const QStringList& row) { return row[col] != QStringLiteral("0.00"); });
            EXPECT_TRUE(some) << r.columns[col].toStdString();
        }
    }
};

TEST_F(ReportStatementsTest, EachGivesTheRowsOfTheStatementItReplaced)
{
    const QDateTime march(QDate(2024, 3, 1), QTime(0, 0)), april(QDate(2024, 4, 1), QTime(0, 0));
    struct Case {
        const char* what;
        std::function<QDateTime(int n)> param;
    };
    const Case cases[] = {
        {"every pair the month, as the window sets them", [&](int n) { return n % 2 ? march : april; }},
        {"each pair ten days of its own",
         [&](int n) {
             const QDateTime from = march.addDays(2 * ((n - 1) / 2) - 2);   // 28 Feb, 1 Mar, 3 Mar, …
             return n % 2 ? from : from.addDays(10);
         }},
        {"each pair one day of its own",
         [&](int n) {
             const QDateTime day = march.addDays((n - 1) / 2 + 3);
             return n % 2 ? day : day.addDays(1);
         }},
        {"pairs empty by turns (an end before its start)",
         [&](int n) {
             const int pair = (n + 1) / 2;
             if (pair % 2 == 0) return n % 2 ? april : march;
             return n % 2 ? march : april;
         }},
        {"bounds within a day", [&](int n) { return n % 2 ? march.addSecs(12 * 3600) : april.addSecs(-3600 * (n % 7)); }},
        {"a period without records", [&](int n) { return n % 2 ? march.addYears(-1) : april.addYears(-1); }},
    };
    for (const Case& c : cases)
        for (bool byWorkers : {false, true}) {
            size_t rows = 0;
            EXPECT_EQ(compare(c.param, &rows, byWorkers), QString()) << c.what << (byWorkers ? ", by workers" : ", detailed");
            if (QByteArray(c.what) != "a period without records") {
                EXPECT_GT(rows, 0u) << c.what;
            }
        }
    // the works do reach the rows: amounts and hours of both kinds, day and night
    const reference::Result detailed = wholeMarch(app::sql::workersDetailedReportRows);
    ASSERT_NO_FATAL_FAILURE(expectAmountsIn(detailed, 10, 20));
    // the period's hourly works of each kind are every worker's day and night amounts, each rounded,
    // added up: the pay sheet's columns added
    db::Query pay(&conn);
    pay.setSql(app::paySheetStatement());
    app::setPayPeriod(pay, QDate(2024, 3, 1), QDate(2024, 4, 1));
    pay.open();
    qint64 aux = 0, avg = 0;
    for (int r = 0; r < pay.recordCount(); ++r) {
        aux += qRound64((pay.value(r, pay.fieldIndex(QStringLiteral("aux_day"))).toDouble() + pay.value(r, pay.fieldIndex(QStringLiteral("aux_night"))).toDouble()) * 100);
        avg += qRound64((pay.value(r, pay.fieldIndex(QStringLiteral("avg_day"))).toDouble() + pay.value(r, pay.fieldIndex(QStringLiteral("avg_night"))).toDouble()) * 100);
    }
    ASSERT_FALSE(detailed.rows.empty());
    EXPECT_EQ(qRound64(detailed.rows[0][reference::columnOf(detailed, "f_sum7_all")].toDouble() * 100), aux);
    EXPECT_EQ(qRound64(detailed.rows[0][reference::columnOf(detailed, "f_sum8_all")].toDouble() * 100), avg);
    const reference::Result t = wholeMarch(app::sql::workersReportRows);
    ASSERT_NO_FATAL_FAILURE(expectAmountsIn(t, 7, 12));
    // and a row of an item whose group has no works of the worker reads 0 beside one that has
    const bool zeroAndNot = std::any_of(t.rows.begin(), t.rows.end(), [](const QStringList& row) { return row[7] == u"0.00"; })
                            && std::any_of(t.rows.begin(), t.rows.end(), [](const QStringList& row) { return row[7] != u"0.00"; });
    EXPECT_TRUE(zeroAndNot);
}

// The pay sheet tells the detailed report's rows apart by ids standing for their names; each worker's
// piece hours and amount are still that worker's rows of the report added up, each row rounded to
// the kopeck as the report rounds it (the two items of one mark make one row).
TEST_F(ReportStatementsTest, PaySheetsPiecePartIsTheDetailedReportsRowsAdded)
{
    // one record of 1.004 of every item and operation for one worker in a colour of their own: the
    // two items of one mark share a row of 2.008, 2.01 where each alone would make 1.00
    exec(QStringLiteral("insert into accounts_dep.smena(data, smena, w_id, i_id, o_id, kol_vo, brak, cena, time, color, ok)"
                        " select date '2024-03-15', 1, (select min(w_id) from accounts_dep.smena), i_id, o_id, 1, 0, 1.004, 1, 5, 'no'"
                        " from (select distinct i_id, o_id from accounts_dep.smena) x"));
    const reference::Result report = wholeMarch(app::sql::workersDetailedReportRows);
    ASSERT_TRUE(report.error.isEmpty()) << report.error.toStdString();
    auto kopecks = [](const QString& amount) { return qRound64(amount.toDouble() * 100); };
    // by worker: the rows carry the worker's number
    std::map<std::string, std::pair<qint64, qint64>> expected, got;   // hours, kopecks
    auto column = [&](const char* name) {   // the columns read "name type(modifier)"
        for (int c = 0; c < report.columns.size(); ++c)
            if (report.columns[c].section(u' ', 0, 0) == QLatin1String(name)) return c;
        return -1;
    };
    const int worker = column("w_id"), hours = column("sum_time"), summa = column("summa");
    ASSERT_TRUE(worker >= 0 && hours >= 0 && summa >= 0) << report.columns.join(u',').toStdString();
    for (const QStringList& row : report.rows) {
        auto& e = expected[row[worker].toStdString()];
        e.first += row[hours].toLongLong();
        e.second += kopecks(row[summa]);
    }
    ASSERT_EQ(expected.size(), 3u);   // both Андреевs and Борисов
    const int colour = column("color");
    EXPECT_EQ(std::count_if(report.rows.begin(), report.rows.end(),
                            [&](const QStringList& row) { return row[colour] == u"5" && row[summa] == u"2.01"; }),
              1)
        << "the row of the mark's two items";

    db::Query pay(&conn);
    pay.setSql(app::paySheetStatement());
    app::setPayPeriod(pay, QDate(2024, 3, 1), QDate(2024, 4, 1));
    pay.open();
    for (int r = 0; r < pay.recordCount(); ++r) {
        if (pay.text(r, pay.fieldIndex(QStringLiteral("fio"))) == u"Васильев В. В.") continue;   // hourly works alone
        auto& g = got[pay.text(r, pay.fieldIndex(QStringLiteral("w_id"))).toStdString()];
        g.first += pay.text(r, pay.fieldIndex(QStringLiteral("piece_h"))).toLongLong();
        g.second += kopecks(pay.text(r, pay.fieldIndex(QStringLiteral("piece_sum"))));
    }
    EXPECT_EQ(got, expected);
}

} // namespace
