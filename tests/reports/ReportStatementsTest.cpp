// The statements of the report by workers and of the detailed report by workers against the ones
// they replaced (ReportStatementsReference.h): the same columns and types, the same rows in the same
// order, on a small plant with workers with and without hourly works, works without records, day and
// night works of both kinds in two groups, namesakes, two items of one mark, and parameters whose
// pairs bound different periods. On the same plant, the pay sheet's piece part against the detailed
// report's rows.
#include "core/ShiftRecord.h"
#include "reports/PaySheet.h"
#include "reports/ProductsDetailedReport.h"
#include "reports/ProductsReport.h"
#include "reports/ReportsWindow.h"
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
        const qint64 namesake = plant.worker(QStringLiteral("Андреев А. А.")); // another man of that name
        const qint64 borisov = plant.worker(QStringLiteral("Борисов Б. Б.")); // records, no works
        const qint64 vasiliev = plant.worker(QStringLiteral("Васильев В. В.")); // works, no records
        const qint64 doors = plant.group(QStringLiteral("Двери"));
        const qint64 frames = plant.group(QStringLiteral("Рамы"));
        const qint64 door = plant.item(QStringLiteral("Дверь ДГ-1"), doors);
        const qint64 frame = plant.item(QStringLiteral("Рама"), frames);
        const qint64 frame2 = plant.item(QStringLiteral("Рама"), doors); // the same mark again
        const qint64 assembly = plant.kind(QStringLiteral("Сборка"));
        const qint64 painting = plant.kind(QStringLiteral("Покраска"));
        const qint64 ops[] = {
            plant.operation(door, assembly, 0, {2.5}),  plant.operation(door, painting, 0, {3}),
            plant.operation(frame, assembly, 1, {1.2}), plant.operation(frame2, assembly, 1, {1.7}),
            plant.operation(frame2, painting, 0, {4}),
        };
        // records on every third day of March and the days around it, in three colours
        int n = 0;
        for (QDate d(2024, 2, 28); d <= QDate(2024, 4, 2); d = d.addDays(1)) {
            for (qint64 w : {andreev, namesake, borisov}) {
                ++n;
                if (n % 4 == 0) continue; // a day off now and then, for each of them in turn
                const qint64 op = ops[size_t(n) % 5];
                plant.record(d, 1 + n % 4, w, op, 3 + n % 7, n % 3, 1.5 + (n % 5) * 0.25, n % 9, "no",
                             (n % 4 == 1) ? 1 : (n % 4 == 2 ? 9 : 0));
            }
        }
        exec(QStringLiteral("update accounts_dep.smena set prize = id % 15"));
        // hourly works every day in and around the month, of both kinds, day and night, hours and
        // price changing from day to day, so that each pair of dates bounds works of its own
        exec(
            QStringLiteral(
                "insert into accounts_dep.fatigue(id_nom, id_o, id_p, d_date, i_mnth, i_year, i_smena, cnt, price, i_holiday, i_night)"
                " select case when mod(w.id, 2) = 0 then %1 else %2 end, kind, w.id, d::date, extract(month from d), extract(year from d), 1,"
                "  1 + mod(extract(day from d)::int + kind + night, 8), 10 + mod(extract(day from d)::int * 7 + night, 13), 0, night"
                " from generate_series(date '2024-02-27', date '2024-04-03', interval '1 day') d,"
                "  (values (7777), (7778)) k(kind), (values (0), (1)) n(night),"
                "  accounts_dep.person w where w.id in (%3, %4, %5)"
                "  and not (w.id = %4 and mod(extract(day from d)::int, 3) = 0)")
                .arg(doors)
                .arg(frames)
                .arg(andreev)
                .arg(namesake)
                .arg(vasiliev));
    }

    // Both statements with parameter dataN from param(N); their difference, empty when none. The
    // detailed report is ordered by its first four columns, the report by workers by name and product.
    // The detailed report's statement has grown since: the worker's number (its footer is a worker's,
    // and a worker's rows now stand together beside a namesake's) and every worker's hourly works
    // without р/к; its period totals of hourly works add each worker's rounded amounts; and its rows
    // and the workers' hourly works are read apart. The rest of its rows is compared as a whole, in
    // any order, and the worker's rows are checked to stand together; and the whole, hourly works
    // and totals beside every row, against the statement as it stood before they were read apart,
    // in its order.
    QString compare(const std::function<QDateTime(int n)>& param, size_t* rows = nullptr, bool byWorkers = false)
    {
        auto text = [&](int n) { return param(n).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1(); };
        if (byWorkers) {
            reference::Result old = reference::run(as(As::Admin), reference::workersReportRowsAsWritten, text);
            reference::Result now = reference::run(as(As::Admin), app::sql::workersReportRows, text);
            if (rows) *rows = now.rows.size();
            return reference::difference(old, now, std::vector<int>{0, 4});
        }
        reference::Result old = reference::run(as(As::Admin), reference::workersDetailedReportRowsAsWritten, text);
        reference::Result now = detailed(text);
        if (rows) *rows = now.rows.size();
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
        const QString asWritten = reference::difference(reference::vidAsText(reference::project(old, kept)),
                                                        reference::vidAsText(reference::project(now, kept)), std::vector<int>{});
        if (!asWritten.isEmpty()) return QStringLiteral("against the statement as written: ") + asWritten;
        const reference::Result before = reference::run(as(As::Admin), reference::workersDetailedReportRowsBefore, text);
        QStringList all;
        for (const QString& c : before.columns) all << c.section(u' ', 0, 0);
        const reference::Result a = reference::vidAsText(reference::project(before, all)),
                                b = reference::vidAsText(reference::project(now, all));
        const int fio = reference::columnOf(a, "fio"), marka = reference::columnOf(a, "marka"), vid = reference::columnOf(a, "vid"),
                  naimen = reference::columnOf(a, "naimen");
        const QString inOrder = reference::difference(a, b, std::vector<int>{fio, reference::columnOf(a, "w_id"), marka, vid, naimen});
        return inOrder.isEmpty() ? QString() : QStringLiteral("against the statement before: ") + inOrder;
    }
    // The detailed report's rows with each worker's hourly works beside them, as the one statement
    // before gave them.
    reference::Result detailed(const std::function<QByteArray(int n)>& param)
    {
        return reference::withWorkerFigures(reference::run(as(As::Admin), app::sql::workersDetailedReportRows, param),
                                            reference::run(as(As::Admin), app::sql::workersDetailedReportWorkers, param));
    }
    // The statement with every pair of dates bounding March 2024, as the reports window sets them.
    static QByteArray marchParam(int n) { return n % 2 ? "2024-03-01" : "2024-04-01"; }
    reference::Result wholeMarch(const QStringList& statement) { return reference::run(as(As::Admin), statement, marchParam); }
    // Some row of `r` has an amount other than 0.00 in each of the columns [from, to).
    static void expectAmountsIn(const reference::Result& r, int from, int to)
    {
        ASSERT_TRUE(r.error.isEmpty()) << r.error.toStdString();
        for (int col = from; col < to; ++col) {
            const bool some =
                std::any_of(r.rows.begin(), r.rows.end(), [col](const QStringList& row) { return row[col] != QStringLiteral("0.00"); });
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
             const QDateTime from = march.addDays(2 * ((n - 1) / 2) - 2); // 28 Feb, 1 Mar, 3 Mar, …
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
    const reference::Result detailed = this->detailed(marchParam);
    ASSERT_NO_FATAL_FAILURE(
        expectAmountsIn(detailed, reference::columnOf(detailed, "f_sum7"), reference::columnOf(detailed, "f_sum8h_n") + 1));
    // the period's hourly works of each kind are every worker's day and night amounts, each rounded,
    // added up: the pay sheet's columns added
    db::Query pay(&conn);
    pay.setSql(app::paySheetStatement());
    app::setPayPeriod(pay, QDate(2024, 3, 1), QDate(2024, 4, 1));
    pay.open();
    qint64 aux = 0, avg = 0;
    for (int r = 0; r < pay.recordCount(); ++r) {
        aux += qRound64((pay.value(r, pay.fieldIndex(QStringLiteral("aux_day"))).toDouble()
                         + pay.value(r, pay.fieldIndex(QStringLiteral("aux_night"))).toDouble())
                        * 100);
        avg += qRound64((pay.value(r, pay.fieldIndex(QStringLiteral("avg_day"))).toDouble()
                         + pay.value(r, pay.fieldIndex(QStringLiteral("avg_night"))).toDouble())
                        * 100);
    }
    const reference::Result workers = wholeMarch(app::sql::workersDetailedReportWorkers);
    ASSERT_FALSE(workers.rows.empty());
    for (const QStringList& row : workers.rows) { // the same on every row
        EXPECT_EQ(qRound64(row[reference::columnOf(workers, "f_sum7_all")].toDouble() * 100), aux);
        EXPECT_EQ(qRound64(row[reference::columnOf(workers, "f_sum8_all")].toDouble() * 100), avg);
    }
    const reference::Result t = wholeMarch(app::sql::workersReportRows);
    ASSERT_NO_FATAL_FAILURE(expectAmountsIn(t, 7, 12));
    // and a row of an item whose group has no works of the worker reads 0 beside one that has
    const bool zeroAndNot = std::any_of(t.rows.begin(), t.rows.end(), [](const QStringList& row) { return row[7] == u"0.00"; })
                            && std::any_of(t.rows.begin(), t.rows.end(), [](const QStringList& row) { return row[7] != u"0.00"; });
    EXPECT_TRUE(zeroAndNot);
}

// The statements of the reports by products and of the export, which add the records up by ids before
// they group and sort by names, give the rows of the statements as first written, in their order (rows
// of one product in any order), for the same periods.
TEST_F(ReportStatementsTest, TheProductStatementsGiveTheRowsAsWritten)
{
    const QDateTime march(QDate(2024, 3, 1), QTime(0, 0)), april(QDate(2024, 4, 1), QTime(0, 0));
    const std::pair<QDateTime, QDateTime> periods[] = {
        {march, april}, {march.addDays(-2), march.addDays(8)},    {march.addDays(3), march.addDays(4)},
        {april, march}, {march.addYears(-1), april.addYears(-1)},
    };
    struct Statement {
        const char* what;
        const QStringList& asWritten;
        const QStringList& now;
        std::vector<const char*> keys;
    };
    const Statement statements[] = {
        {"by products", reference::productsReportRowsAsWritten, app::sql::productsReportRows, {"nom"}},
        {"detailed by products",
         reference::productsDetailedReportRowsAsWritten,
         app::sql::productsDetailedReportRows,
         {"nom", "marka", "vid", "naimen"}},
        {"export", reference::exportRowsAsWritten, app::sql::exportRows, {"nom"}},
    };
    for (const Statement& st : statements)
        for (const auto& [from, to] : periods) {
            auto param = [&](int n) { return (n % 2 ? from : to).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1(); };
            const reference::Result old = reference::rounded(reference::run(as(As::Admin), st.asWritten, param), "summa", 6);
            const reference::Result now = reference::rounded(reference::run(as(As::Admin), st.now, param), "summa", 6);
            std::vector<int> keys;
            for (const char* k : st.keys) keys.push_back(reference::columnOf(old, k));
            EXPECT_EQ(reference::difference(old, now, keys), QString()) << st.what << " " << from.toString().toStdString();
            if (from == march && to == april) {
                EXPECT_GT(now.rows.size(), 3u) << st.what;
            }
        }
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
    const reference::Result report = detailed(marchParam);
    ASSERT_TRUE(report.error.isEmpty()) << report.error.toStdString();
    auto kopecks = [](const QString& amount) { return qRound64(amount.toDouble() * 100); };
    // by worker: the rows carry the worker's number
    std::map<std::string, std::pair<qint64, qint64>> expected, got; // hours, kopecks
    auto column = [&](const char* name) { // the columns read "name type(modifier)"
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
    ASSERT_EQ(expected.size(), 3u); // both Андреевs and Борисов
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
        if (pay.text(r, pay.fieldIndex(QStringLiteral("fio"))) == u"Васильев В. В.") continue; // hourly works alone
        auto& g = got[pay.text(r, pay.fieldIndex(QStringLiteral("w_id"))).toStdString()];
        g.first += pay.text(r, pay.fieldIndex(QStringLiteral("piece_h"))).toLongLong();
        g.second += kopecks(pay.text(r, pay.fieldIndex(QStringLiteral("piece_sum"))));
    }
    EXPECT_EQ(got, expected);
}

// No sum of a month can overflow: the largest record the save allows (the plant's most pieces, the
// day-off overtime price of a dear operation), saved by the foreman, then a month of such records
// for one worker; the pay sheet and every report's statement open and add them to the kopeck.
class LargestMonthTest : public DbTest {};

TEST_F(LargestMonthTest, TheLargestAllowedRecordsOfAMonthOpenThePaySheetAndEveryReport)
{
    Plant plant(conn);
    const qint64 w = plant.worker(QStringLiteral("Андреев А. А."));
    const qint64 op = plant.operation(plant.item(QStringLiteral("Дверь ДГ-1"), plant.group(QStringLiteral("Двери"))),
                                      plant.kind(QStringLiteral("Сборка")), 0, {10000});
    app::ShiftRecordEntry e;
    e.worker = w;
    e.operation = op;
    e.quantity = app::kDefaultMaxPieces;
    e.hours = 24;
    e.date = QDate(2024, 3, 2); // a Saturday, in overtime: 10000 × 2 × 1.5
    e.shift = 4;
    const app::SaveResult saved = app::saveShiftRecord(as(As::Foreman), e);
    ASSERT_EQ(saved.outcome, app::SaveOutcome::Saved) << saved.message.toStdString();
    ASSERT_DOUBLE_EQ(saved.price, 30000);
    // the rest of the month: the same record in every shift of every day, 31 × 4 × 10 of them
    exec(QStringLiteral("insert into accounts_dep.smena (w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, ok, prize)"
                        " select s.w_id, s.i_id, s.o_id, s.cena, s.kol_vo, s.brak, d::date, sh, c, s.time, 'no', 0"
                        "   from accounts_dep.smena s, generate_series(date '2024-03-01', date '2024-03-31', interval '1 day') d,"
                        "        generate_series(1, 4) sh, generate_series(1, 10) c"));
    const qint64 records = scalarInt(QStringLiteral("select count(*) from accounts_dep.smena"));
    ASSERT_EQ(records, 1 + 31 * 4 * 10);
    const QString month = QStringLiteral("%1.00").arg(records * 3000000000LL); // 3,723,000,000,000.00

    db::Query pay(&as(As::Admin));
    pay.setSql(app::paySheetStatement());
    app::setPayPeriod(pay, QDate(2024, 3, 1), QDate(2024, 4, 1));
    ASSERT_NO_THROW(pay.open());
    ASSERT_EQ(pay.recordCount(), 1);
    EXPECT_EQ(pay.text(0, pay.fieldIndex(QStringLiteral("piece_sum"))), month);

    auto march = [](int n) -> QByteArray { return n % 2 ? "2024-03-01" : "2024-04-01"; };
    struct Statement {
        const char* what;
        const QStringList& text;
        bool rows;
    };
    const Statement statements[] = {
        {"by workers", app::sql::workersReportRows, true},
        {"detailed by workers", app::sql::workersDetailedReportRows, true},
        {"detailed by workers, the hourly works", app::sql::workersDetailedReportWorkers, false}, // none here
        {"by products", app::sql::productsReportRows, true},
        {"detailed by products", app::sql::productsDetailedReportRows, true},
        {"export", app::sql::exportRows, true},
    };
    for (const auto& [what, statement, rows] : statements) {
        const reference::Result r = reference::run(as(As::Admin), statement, march);
        EXPECT_TRUE(r.error.isEmpty()) << what << ": " << r.error.toStdString();
        EXPECT_EQ(r.rows.empty(), !rows) << what;
        const int summa = reference::columnOf(r, "summa");
        if (summa < 0) continue;
        qint64 kopecks = 0;
        for (const QStringList& row : r.rows) kopecks += qRound64(row[summa].toDouble() * 100);
        EXPECT_EQ(kopecks, records * 300000000000LL) << what;
    }
}

} // namespace
