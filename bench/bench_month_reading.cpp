// What the reports window and the timesheet windows read for one month, each statement through
// the window's own query with the parameters the window gives it: the four reports and the
// export of the reports window, the three shifts of the shift-time timesheet and its printed
// sums, the four timesheets by worker with their totals, the two by group, and the years both
// offer, the pay sheet and the time sheet Т-13; and the month's two rebuilds (each in a transaction
// rolled back). The median of a few opens each, after one to warm the cache; on a plant of many
// years each should take what it takes on a plant of one. Given a second plant, each statement
// opens on both in turn, so that both meet the same load of a shared machine.
//   bench_month_reading "<ODBC-style connection string>" ["<second plant's>"] [YYYY-MM] [runs] [--as-owner]
// With --as-owner the second connection string is the same database's, as its superuser, and every
// statement runs there as the owner of the tables (SET ROLE orbis_owner): beside the program's role
// of the first, the cost of that role's grants and rules, statement by statement.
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
#include "timesheets/T13.h"
#include "timesheets/T13Window.h"
#include "reports/PaySheet.h"
#include "reports/PaySheetWindow.h"
#include "core/ShiftRows.h"
#include "core/HourlyWorkRows.h"

#include <QApplication>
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
    const char* key;     // the name run-all reads the figure by
    const char* what;
    std::function<std::vector<db::Query*>(Desktop&)> queries;
    std::function<void(db::Query&)> params;
    std::function<int(db::Connection&)> call = {};   // instead of queries: a call of the server's, rolled back
};

// Opens the reading's queries as the window does; answers the milliseconds and counts the rows.
double openOnce(Desktop& desktop, const Reading& r, int& rows)
{
    if (r.call) {
        db::Connection& c = desktop.dm().connection;
        QElapsedTimer t;
        db::Transaction tx(c);   // never committed: every run writes the same rows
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
        q->open();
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
        std::fprintf(stderr, "usage: %s \"DATABASE=..;SERVER=..;PORT=..;UID=..;PWD=..\" [\"<second plant's>\"] [YYYY-MM] [runs]\n", argv[0]);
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
    auto shiftSheet = [&](db::Query& q) {   // as the shift-time timesheet opens a shift's tab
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
        {"report_workers", "Отчет по рабочим", [](Desktop& desktop) { return Q{&desktop.window<WorkersReport>()->reportRows}; }, period},
        {"report_products", "Отчет по продукции", [](Desktop& desktop) { return Q{&desktop.window<ProductsReport>()->reportRows}; }, period},
        {"report_workers_detailed", "Детальный отчет по рабочим", [](Desktop& desktop) { return Q{&desktop.window<WorkersDetailedReport>()->reportRows}; }, period},
        {"report_products_detailed", "Детальный отчет по продукции", [](Desktop& desktop) { return Q{&desktop.window<ProductsDetailedReport>()->reportRows}; }, period},
        {"report_export", "Excel of the reports window", [](Desktop& desktop) { return Q{&desktop.window<ReportsWindow>()->exportRows}; }, period},
        {"shift_sheet_1", "shift-time timesheet, shift 1", [](Desktop& desktop) { return Q{&desktop.dm().shift1MonthRows}; }, shiftSheet},
        {"shift_sheet_2", "shift-time timesheet, shift 2", [](Desktop& desktop) { return Q{&desktop.dm().shift2MonthRows}; }, shiftSheet},
        {"shift_sheet_3", "shift-time timesheet, shift 3", [](Desktop& desktop) { return Q{&desktop.dm().shift3MonthRows}; }, shiftSheet},
        {"printed_sheet", "printed timesheet and its export", [](Desktop& desktop) { return Q{&desktop.window<PrintedTimesheet>()->monthSums}; }, printed},
        {"sheet_piecework", "timesheet by worker, piece-work", [](Desktop& desktop) { return Q{&desktop.window<EarningsTimesheetWindow>()->pieceworkRows}; }, monthParams},
        {"sheet_aux", "timesheet by worker, auxiliary works", [](Desktop& desktop) { return Q{&desktop.window<EarningsTimesheetWindow>()->auxiliaryRows}; }, monthParams},
        {"sheet_average", "timesheet by worker, average-piecework", [](Desktop& desktop) { return Q{&desktop.window<EarningsTimesheetWindow>()->averagePieceworkRows}; }, monthParams},
        {"sheet_general", "general timesheet", [](Desktop& desktop) { return Q{&desktop.window<EarningsTimesheetWindow>()->generalRows}; }, monthParams},
        {"sheet_totals", "the four totals under it",
         [](Desktop& desktop) { return Q{&desktop.window<EarningsTimesheetWindow>()->totalAmount, &desktop.window<EarningsTimesheetWindow>()->pieceworkAmount, &desktop.window<EarningsTimesheetWindow>()->auxiliaryAmount, &desktop.window<EarningsTimesheetWindow>()->averagePieceworkAmount}; }, monthParams},
        {"group_sheet_aux", "timesheet by group, auxiliary works", [](Desktop& desktop) { return Q{&desktop.window<GroupTimesheetWindow>()->auxiliaryRows}; }, monthParams},
        {"group_sheet_average", "timesheet by group, average-piecework", [](Desktop& desktop) { return Q{&desktop.window<GroupTimesheetWindow>()->averagePieceworkRows}; }, monthParams},
        {"sheet_years", "the years the timesheets offer", [](Desktop& desktop) { return Q{&desktop.window<EarningsTimesheetWindow>()->years}; }, years},
        {"pay_sheet", "pay sheet of the month", [](Desktop& desktop) { return Q{&desktop.window<PaySheetWindow>()->payRows}; },
         [&](db::Query& q) { setPayPeriod(q, first, end); }},
        {"t13", "time sheet Т-13", [](Desktop& desktop) { return Q{&desktop.window<T13Window>()->workerRows}; },
         [&](db::Query& q) { setT13Month(q, m, y); }},
        {"rebuild_shift_rows", "the month's shift rows rebuilt", {}, {},
         [&](db::Connection& c) { return int(rebuildShiftMonth(c, m, y)); }},
        {"rebuild_work_rows", "the month's rows of hourly works rebuilt", {}, {},
         [&](db::Connection& c) { return int(rebuildWorkRows(c, m, y)); }},
    };
    std::printf("month %02d.%d, %d runs each after one to warm up%s\n", m, y, runs,
                programs.size() > 1 ? ", on both plants in turn" : "");
    try {
        for (const Reading& r : readings) {
            std::vector<std::vector<double>> times(programs.size());
            std::vector<int> rows(programs.size());
            for (int i = 0; i <= runs; ++i)
                for (size_t p = 0; p < programs.size(); ++p) {
                    const double ms = openOnce(*programs[p], r, rows[p]);
                    if (i > 0) times[p].push_back(ms);
                }
            for (size_t p = 0; p < programs.size(); ++p) {
                const std::vector<double>& t = times[p];
                std::printf("statement %s%s: median %.1f ms (min %.1f, max %.1f), %d rows — %s\n", r.key, p ? second : "",
                            median(t), *std::min_element(t.begin(), t.end()), *std::max_element(t.begin(), t.end()), rows[p], r.what);
            }
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_month_reading: %s\n", e.what());
        return 1;
    }
    return 0;
}
