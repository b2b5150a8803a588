// What the reports window and the timesheet windows read for one month, each statement through
// the window's own query with the parameters the window gives it: the four reports and the
// export of the reports window, the three shifts of the shift-time timesheet and its printed
// sums, the four timesheets by worker with their totals, the two by group, and the years both
// offer. The median of a few opens each, after one to warm the cache; on a plant of many years
// each should take what it takes on a plant of one. Given a second plant, each statement opens on
// both in turn, so that both meet the same load of a shared machine. The pay sheet, the time sheet
// Т-13 and the month's two rebuilds (each in a transaction rolled back) are timed as well.
//   bench_month_reading "<ODBC-style connection string>" ["<second plant's>"] [YYYY-MM] [runs] [--as-owner]
// With --as-owner the second connection string is the same database's, as its superuser, and every
// statement runs there as the owner of the tables (SET ROLE orbis_owner): beside the program's role
// of the first, the cost of that role's grants, statement by statement.
#include "BenchArgs.h"
#include "Median.h"
#include "desktop/Desktop.h"
#include "core/Period.h"
#include "core/DataModule.h"
#include "reports/ReportKit.h"
#include "reports/WorkersReport.h"
#include "reports/ProductsReport.h"
#include "reports/ReportsWindow.h"
#include "reports/WorkersDetailedReport.h"
#include "reports/ProductsDetailedReport.h"
#include "timesheets/MonthChoice.h"
#include "timesheets/PrintedTimesheet.h"
#include "timesheets/EarningsTimesheetWindow.h"
#include "timesheets/GroupTimesheetWindow.h"
#include "core/T13.h"
#include "timesheets/T13Window.h"
#include "reports/PaySheet.h"
#include "reports/PaySheetWindow.h"
#include "core/ShiftRows.h"
#include "core/HourlyWorkRows.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

using namespace app;

namespace {

struct Reading {
    const char* key; // the name run-all reads the figure by
    const char* what;
    std::function<std::vector<db::Query*>(Desktop&)> queries;
    std::function<void(db::Query&)> params;
    // The floor: a bare scan of the rows the statement needs, grouped by their ids, through bare
    // libpq ($1, $2 the month's first day and the next month's; $3 the month, $4 the year); its
    // statements run one after another. Empty: none set.
    std::vector<const char*> anchor = {};
    bool streamed = false; // the last query opened as a report opens its rows (as they come)
    std::function<int(db::Connection&)> call = {}; // instead of queries: a call of the server's, rolled back
};

// The month's records of each worker, item, operation and colour, and the month's hourly works of each
// worker, group, kind and night: what every report of the month reads, at the least.
const char* const recordsByIds =
    "select w_id, i_id, o_id, color, sum(time), sum(kol_vo), sum(brak), sum((kol_vo-brak)*cena), sum(prize*(kol_vo-brak)*cena/100)"
    " from accounts_dep.smena where data >= $1 and data < $2 group by w_id, i_id, o_id, color";
const char* const recordsByItem = "select i_id, o_id, color, sum(kol_vo), sum(brak), sum((kol_vo-brak)*cena)"
                                  " from accounts_dep.smena where data >= $1 and data < $2 group by i_id, o_id, color";
const char* const worksByIds =
    "select id_p, id_nom, id_o, i_night, sum(cnt*price), sum(cnt) from accounts_dep.fatigue where d_date >= $1 and d_date < $2 group by 1, 2, 3, 4";
const char* const recordsByWorker =
    "select w_id, sum(time), sum((kol_vo-brak)*cena) from accounts_dep.smena where data >= $1 and data < $2 group by w_id";
const char* const worksByWorker =
    "select id_p, id_o, sum(cnt), sum(cnt*price) from accounts_dep.fatigue where d_date >= $1 and d_date < $2 group by 1, 2";
// the month's timesheet rows of a family with their day cells, added up by worker
#define DAY_SUMS                                                                                                            \
    "sum(d1),sum(d2),sum(d3),sum(d4),sum(d5),sum(d6),sum(d7),sum(d8),sum(d9),sum(d10),sum(d11),sum(d12),sum(d13),sum(d14)," \
    "sum(d15),sum(d16),sum(d17),sum(d18),sum(d19),sum(d20),sum(d21),sum(d22),sum(d23),sum(d24),sum(d25),sum(d26),"          \
    "sum(d27),sum(d28),sum(d29),sum(d30),sum(d31)"
const char* const dayCellsOfShift1 =
    "select w_id, " DAY_SUMS " from accounts_dep.h_tabel where month = $3 and year = $4 and smena = 1 group by w_id";
const char* const dayCellsOfShift2 =
    "select w_id, " DAY_SUMS " from accounts_dep.h_tabel where month = $3 and year = $4 and smena = 2 group by w_id";
const char* const dayCellsOfShift3 =
    "select w_id, " DAY_SUMS " from accounts_dep.h_tabel where month = $3 and year = $4 and smena = 3 group by w_id";
const char* const dayCells = "select w_id, " DAY_SUMS " from accounts_dep.h_tabel where month = $3 and year = $4 group by w_id";
const char* const dayCellsPiecework =
    "select w_id, " DAY_SUMS " from accounts_dep.h_tabel where month = $3 and year = $4 and i_type = 0 group by w_id";
const char* const dayCells7777 =
    "select w_id, " DAY_SUMS " from accounts_dep.h_tabel where month = $3 and year = $4 and i_type = 7777 group by w_id";
const char* const dayCells7778 =
    "select w_id, " DAY_SUMS " from accounts_dep.h_tabel where month = $3 and year = $4 and i_type = 7778 group by w_id";
const char* const dayCellsByGroup7777 = "select id_nom, w_id, i_night, " DAY_SUMS
                                        " from accounts_dep.h_tabel where month = $3 and year = $4 and i_type = 7777 group by 1, 2, 3";
const char* const dayCellsByGroup7778 = "select id_nom, w_id, i_night, " DAY_SUMS
                                        " from accounts_dep.h_tabel where month = $3 and year = $4 and i_type = 7778 group by 1, 2, 3";
const char* const worksOfGroups7777 =
    "select id_nom, sum(cnt*price) from accounts_dep.fatigue where d_date >= $1 and d_date < $2 and id_o = 7777 group by 1";
const char* const worksOfGroups7778 =
    "select id_nom, sum(cnt*price) from accounts_dep.fatigue where d_date >= $1 and d_date < $2 and id_o = 7778 group by 1";
const char* const amounts = "select sum((kol_vo-brak)*cena) from accounts_dep.smena where data >= $1 and data < $2 union all "
                            "select sum(cnt*price) from accounts_dep.fatigue where d_date >= $1 and d_date < $2 group by id_o";

// The anchor's statements once, in ms.
double anchorOnce(db::Connection& c, const std::vector<const char*>& anchor, const QDate& first, const QDate& end)
{
    const QByteArray a = QDateTime(first, QTime(0, 0)).toString(Qt::ISODate).toLatin1(),
                     b = QDateTime(end, QTime(0, 0)).toString(Qt::ISODate).toLatin1(), m = QByteArray::number(first.month()),
                     y = QByteArray::number(first.year());
    const char* values[] = {a.constData(), b.constData(), m.constData(), y.constData()};
    const unsigned int types[] = {1114, 1114, 23, 23};
    QElapsedTimer t;
    t.start();
    for (const char* sql : anchor) {
        const QByteArray text(sql);
        const int n = text.contains("$4") ? 4 : 2;
        if (n == 4) {
            // the month and year alone: the dates are not in the statement
            const char* my[] = {values[2], values[3]};
            const unsigned int myTypes[] = {23, 23};
            QByteArray shifted = text;
            shifted.replace("$3", "$1").replace("$4", "$2");
            c.exec(shifted, 2, myTypes, my);
        } else {
            c.exec(text, 2, types, values);
        }
    }
    return t.nsecsElapsed() / 1e6;
}

// Opens the reading's queries as the window does; answers the milliseconds and counts the rows.
double openOnce(Desktop& desktop, const Reading& r, int& rows)
{
    if (r.call) {
        db::Connection& c = desktop.dm().connection;
        QElapsedTimer t;
        db::Transaction tx(c); // never committed: every run writes the same rows
        t.start();
        rows = r.call(c);
        return t.nsecsElapsed() / 1e6;
    }
    const std::vector<db::Query*> queries = r.queries(desktop);
    QElapsedTimer t;
    t.start();
    rows = 0;
    for (db::Query* q : queries) {
        q->close();
        r.params(*q);
        if (r.streamed && q == queries.back()) {
            q->openStreaming();
            q->fetchAll();
        } else {
            q->open();
        }
        rows += q->recordCount();
    }
    const double ms = t.nsecsElapsed() / 1e6;
    for (db::Query* q : queries) q->close();
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s \"DATABASE=..;SERVER=..;PORT=..;UID=..;PWD=..\" [\"<second plant's>\"] [YYYY-MM] [runs]\n",
                     argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QStringList args;
    for (int i = 1; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    const bool asOwner = args.removeAll(QStringLiteral("--as-owner")) > 0;
    QStringList plants{args.takeFirst()};
    if (!args.isEmpty() && args.first().contains(u'=')) plants << args.takeFirst();
    QDate month = QDate::currentDate().addMonths(-1);
    if (!args.isEmpty()) month = monthArg(args.takeFirst());
    const int runs = !args.isEmpty() ? std::max(1, args.takeFirst().toInt()) : 7;
    std::vector<std::unique_ptr<Desktop>> programs;
    for (const QString& plant : plants) {
        programs.push_back(std::make_unique<Desktop>(plant, [](int) {}));
        if (programs.back()->terminated()) return 1;
    }
    if (asOwner && programs.size() == 2) programs[1]->dm().connection.execute(QStringLiteral("set role orbis_owner"));
    const char* const second = asOwner ? " as the owner" : " on the second plant";
    const int m = month.month(), y = month.year();
    const QDate first = monthFirstDay(m, y), end = monthEndDay(m, y);

    auto period = [&](db::Query& q) { setPeriodParams(q, first, end); };
    auto shiftSheet = [&](db::Query& q) { // as the shift-time timesheet opens a shift's tab
        q.paramByName(QStringLiteral("mnth")).setAsInteger(m);
        q.paramByName(QStringLiteral("yea")).setAsInteger(y);
        q.paramByName(QStringLiteral("date1")).setAsDateTime(QDateTime(first, QTime(0, 0)));
        q.paramByName(QStringLiteral("date2")).setAsDateTime(QDateTime(end, QTime(0, 0)));
    };
    auto printed = [&](db::Query& q) {
        q.paramByName(QStringLiteral("mnth")).setAsInteger(m);
        q.paramByName(QStringLiteral("yea")).setAsInteger(y);
    };
    auto monthParams = [&](db::Query& q) { setMonthParams(q, m, y); };
    auto years = [&](db::Query& q) { q.paramByName(QStringLiteral("this_year")).setAsInteger(QDate::currentDate().year()); };

    using Q = std::vector<db::Query*>;
    const Reading readings[] = {
        {"report_workers",
         "Отчет по рабочим",
         [](Desktop& desktop) { return Q{&desktop.window<WorkersReport>()->reportRows}; },
         period,
         {recordsByIds, worksByIds},
         true},
        {"report_products",
         "Отчет по продукции",
         [](Desktop& desktop) { return Q{&desktop.window<ProductsReport>()->reportRows}; },
         period,
         {recordsByItem},
         true},
        {"report_workers_detailed",
         "Детальный отчет по рабочим",
         [](Desktop& desktop) {
             return Q{&desktop.window<WorkersDetailedReport>()->workerFigures, &desktop.window<WorkersDetailedReport>()->reportRows};
         },
         period,
         {recordsByIds, worksByIds},
         true},
        {"report_products_detailed",
         "Детальный отчет по продукции",
         [](Desktop& desktop) { return Q{&desktop.window<ProductsDetailedReport>()->reportRows}; },
         period,
         {recordsByItem},
         true},
        {"report_export",
         "Excel of the reports window",
         [](Desktop& desktop) { return Q{&desktop.window<ReportsWindow>()->exportRows}; },
         period,
         {recordsByItem}},
        {"shift_sheet_1",
         "shift-time timesheet, shift 1",
         [](Desktop& desktop) { return Q{&desktop.dm().shift1MonthRows}; },
         shiftSheet,
         {recordsByWorker, dayCellsOfShift1}},
        {"shift_sheet_2",
         "shift-time timesheet, shift 2",
         [](Desktop& desktop) { return Q{&desktop.dm().shift2MonthRows}; },
         shiftSheet,
         {recordsByWorker, dayCellsOfShift2}},
        {"shift_sheet_3",
         "shift-time timesheet, shift 3",
         [](Desktop& desktop) { return Q{&desktop.dm().shift3MonthRows}; },
         shiftSheet,
         {recordsByWorker, dayCellsOfShift3}},
        {"printed_sheet",
         "printed timesheet and its export",
         [](Desktop& desktop) { return Q{&desktop.window<PrintedTimesheet>()->monthSums}; },
         printed,
         {dayCells}},
        {"sheet_piecework",
         "timesheet by worker, piece-work",
         [](Desktop& desktop) { return Q{&desktop.window<EarningsTimesheetWindow>()->pieceworkRows}; },
         monthParams,
         {recordsByWorker, dayCellsPiecework}},
        {"sheet_aux",
         "timesheet by worker, auxiliary works",
         [](Desktop& desktop) { return Q{&desktop.window<EarningsTimesheetWindow>()->auxiliaryRows}; },
         monthParams,
         {worksByWorker, dayCells7777}},
        {"sheet_average",
         "timesheet by worker, average-piecework",
         [](Desktop& desktop) { return Q{&desktop.window<EarningsTimesheetWindow>()->averagePieceworkRows}; },
         monthParams,
         {worksByWorker, dayCells7778}},
        {"sheet_general",
         "general timesheet",
         [](Desktop& desktop) { return Q{&desktop.window<EarningsTimesheetWindow>()->generalRows}; },
         monthParams,
         {recordsByWorker, worksByWorker, dayCells}},
        {"sheet_totals",
         "the four totals under it",
         [](Desktop& desktop) {
             return Q{&desktop.window<EarningsTimesheetWindow>()->totalAmount, &desktop.window<EarningsTimesheetWindow>()->pieceworkAmount,
                      &desktop.window<EarningsTimesheetWindow>()->auxiliaryAmount,
                      &desktop.window<EarningsTimesheetWindow>()->averagePieceworkAmount};
         },
         monthParams,
         {amounts}},
        {"group_sheet_aux",
         "timesheet by group, auxiliary works",
         [](Desktop& desktop) { return Q{&desktop.window<GroupTimesheetWindow>()->auxiliaryRows}; },
         monthParams,
         {dayCellsByGroup7777, worksOfGroups7777}},
        {"group_sheet_average",
         "timesheet by group, average-piecework",
         [](Desktop& desktop) { return Q{&desktop.window<GroupTimesheetWindow>()->averagePieceworkRows}; },
         monthParams,
         {dayCellsByGroup7778, worksOfGroups7778}},
        {"sheet_years", "the years the timesheets offer",
         [](Desktop& desktop) { return Q{&desktop.window<EarningsTimesheetWindow>()->years}; }, years},
        {"pay_sheet", "pay sheet of the month", [](Desktop& desktop) { return Q{&desktop.window<PaySheetWindow>()->payRows}; },
         [&](db::Query& q) { setPayPeriod(q, first, end); }},
        {"t13", "time sheet Т-13", [](Desktop& desktop) { return Q{&desktop.window<T13Window>()->workerRows}; },
         [&](db::Query& q) { setT13Month(q, m, y); }},
        {"rebuild_shift_rows",
         "the month's shift rows rebuilt",
         {},
         {},
         {},
         false,
         [&](db::Connection& c) { return int(rebuildShiftMonth(c, m, y)); }},
        {"rebuild_work_rows",
         "the month's rows of hourly works rebuilt",
         {},
         {},
         {},
         false,
         [&](db::Connection& c) { return int(rebuildWorkRows(c, m, y)); }},
    };
    std::printf("month %02d.%d, %d runs each after one to warm up%s\n", m, y, runs, programs.size() > 1 ? ", on both plants in turn" : "");
    try {
        for (const Reading& r : readings) {
            std::vector<std::vector<double>> times(programs.size()), anchors(programs.size());
            std::vector<int> rows(programs.size());
            for (int i = 0; i <= runs; ++i)
                for (size_t p = 0; p < programs.size(); ++p) {
                    const double ms = openOnce(*programs[p], r, rows[p]);
                    // the anchor in turn with the statement, on the same connection
                    const double bare = r.anchor.empty() ? 0 : anchorOnce(programs[p]->dm().connection, r.anchor, first, end);
                    if (i > 0) {
                        times[p].push_back(ms);
                        anchors[p].push_back(bare);
                    }
                }
            for (size_t p = 0; p < programs.size(); ++p) {
                const std::vector<double>& t = times[p];
                std::printf("statement %s%s: median %.1f ms (min %.1f, max %.1f), %d rows — %s\n", r.key, p ? second : "", median(t),
                            *std::min_element(t.begin(), t.end()), *std::max_element(t.begin(), t.end()), rows[p], r.what);
                if (!r.anchor.empty() && p == 0)
                    std::printf("anchor %s: median %.1f ms, ratio %.2f\n", r.key, median(anchors[p]), median(t) / median(anchors[p]));
            }
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_month_reading: %s\n", e.what());
        return 1;
    }
    return 0;
}
