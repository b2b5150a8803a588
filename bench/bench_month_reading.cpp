// What the reports window and the timesheet windows read for one month, each statement through
// the window's own query with the parameters the window gives it: the four reports and the
// export of the reports window, the three shifts of the shift-time timesheet and its printed
// sums, the four timesheets by worker with their totals, the two by group, and the years both
// offer. The median of a few opens each, after one to warm the cache; on a plant of many years
// each should take what it takes on a plant of one.
//   bench_month_reading "<ODBC-style connection string>" [YYYY-MM] [runs]
#include "core/Forms.h"
#include "core/Period.h"
#include "core/Unit6.h"
#include "reports/ReportKit.h"
#include "reports/Unit16.h"
#include "reports/Unit17.h"
#include "reports/Unit18.h"
#include "reports/Unit20.h"
#include "reports/Unit21.h"
#include "timesheets/MonthChoice.h"
#include "timesheets/Unit15.h"
#include "timesheets/Unit27.h"
#include "timesheets/Unit31.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

using namespace app;

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Reading {
    const char* key;     // the name run-all reads the figure by
    const char* what;
    db::Query* query;
    std::function<void(db::Query&)> params;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s \"DATABASE=..;SERVER=..;PORT=..;UID=..;PWD=..\" [YYYY-MM] [runs]\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QDate month = QDate::currentDate().addMonths(-1);
    if (argc > 2) month = QDate::fromString(QString::fromLatin1(argv[2]) + QStringLiteral("-01"), Qt::ISODate);
    const int runs = argc > 3 ? std::max(1, std::atoi(argv[3])) : 5;
    Forms f(QString::fromLocal8Bit(argv[1]), [](int) {});
    if (f.terminated()) return 1;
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

    TDataModule6& dm = f.dm();
    TForm27* t27 = f.form27();
    TForm31* t31 = f.form31();
    const Reading readings[] = {
        {"report_workers", "Отчет по рабочим", &f.form16()->t_Report, period},
        {"report_products", "Отчет по продукции", &f.form17()->t_Report, period},
        {"report_workers_detailed", "Детальный отчет по рабочим", &f.form20()->w_Report, period},
        {"report_products_detailed", "Детальный отчет по продукции", &f.form21()->i_Report, period},
        {"report_export", "Excel of the reports window", &f.form18()->XLS_Rep, period},
        {"shift_sheet_1", "shift-time timesheet, shift 1", &dm.H_Tabel_1, shiftSheet},
        {"shift_sheet_2", "shift-time timesheet, shift 2", &dm.H_Tabel_2, shiftSheet},
        {"shift_sheet_3", "shift-time timesheet, shift 3", &dm.H_Tabel_3, shiftSheet},
        {"printed_sheet", "printed timesheet and its export", &f.form15()->H_Tabel, printed},
        {"sheet_piecework", "timesheet by worker, piece-work", &t27->H_Tabel0, monthParams},
        {"sheet_aux", "timesheet by worker, auxiliary works", &t27->H_Tabel7777, monthParams},
        {"sheet_average", "timesheet by worker, average-piecework", &t27->H_Tabel7778, monthParams},
        {"sheet_general", "general timesheet", &t27->H_Tabel_all, monthParams},
        {"sheet_totals", "the four totals under it", nullptr, monthParams},
        {"group_sheet_aux", "timesheet by group, auxiliary works", &t31->H_Tabel_7777, monthParams},
        {"group_sheet_average", "timesheet by group, average-piecework", &t31->H_Tabel_7778, monthParams},
        {"sheet_years", "the years the timesheets offer", &t27->q_year, years},
    };
    std::printf("month %02d.%d, %d runs each after one to warm up\n", m, y, runs);
    try {
        for (const Reading& r : readings) {
            std::vector<db::Query*> queries{r.query};
            if (!r.query) queries = {&t27->all_price, &t27->price, &t27->price7, &t27->price8};
            std::vector<double> times;
            int rows = 0;
            for (int i = 0; i <= runs; ++i) {
                QElapsedTimer t;
                t.start();
                rows = 0;
                for (db::Query* q : queries) {
                    q->close();
                    r.params(*q);
                    q->open();
                    rows += q->recordCount();
                }
                if (i > 0) times.push_back(t.nsecsElapsed() / 1e6);
                for (db::Query* q : queries) q->close();
            }
            std::printf("statement %s: median %.1f ms (min %.1f, max %.1f), %d rows — %s\n", r.key, median(times),
                        *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()), rows, r.what);
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_month_reading: %s\n", e.what());
        return 1;
    }
    return 0;
}
