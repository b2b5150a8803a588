// The timesheet check of one month on a generated plant: both statements, and the repair of a
// month with nothing to repair (the locks and the check again), as the window runs them; beside
// the check, the same statements sent as one plain text in the same runs.
//   bench_check "<ODBC-style connection string>" [YYYY-MM] [runs]
#include "Median.h"
#include "core/TimesheetCheck.h"
#include "platform/db/Connection.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <vector>

namespace {

long long scalar(db::Connection& c, const QString& sql, const QVariantList& params)
{
    const db::Result r = c.exec(sql, params);
    return r.rows() ? r.integer(0, 0) : 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s \"DATABASE=..;SERVER=..;PORT=..;UID=..;PWD=..\" [YYYY-MM] [runs]\n", argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    try {
        db::Connection c;
        c.setConnectionString(QString::fromLocal8Bit(argv[1]));
        c.open();
        QDate month = QDate::currentDate().addMonths(-1);
        if (argc > 2) month = QDate::fromString(QString::fromLatin1(argv[2]) + QStringLiteral("-01"), Qt::ISODate);
        const int runs = argc > 3 ? std::max(1, atoi(argv[3])) : 7;
        const int m = month.month(), y = month.year();
        const long long rows =
            scalar(c, QStringLiteral("select count(*) from accounts_dep.h_tabel where month = $1 and year = $2"), {m, y});
        const long long records = scalar(c, QStringLiteral("select count(*) from accounts_dep.smena where data >= $1 and data < $2"),
                                         {month, month.addMonths(1)});
        const long long works = scalar(c, QStringLiteral("select count(*) from accounts_dep.fatigue where d_date >= $1 and d_date < $2"),
                                       {month, month.addMonths(1)});
        std::vector<double> check, bare, repair;
        size_t found = 0;
        int repaired = 0;
        // the raw way: the same two statements in one transaction, their rows left unread
        const QVariantList params = app::checkParameters(m, y);
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            found = app::checkTimesheet(c, m, y).size();
            check.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            c.exec("begin");
            c.exec(app::shiftCheckStatement(), params);
            c.exec(app::workCheckStatement(), params);
            c.exec("commit");
            bare.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            repaired = app::repairTimesheet(c, m, y);
            repair.push_back(t.nsecsElapsed() / 1e6);
        }
        std::printf("%02d.%d: %lld monthly rows (%lld day cells), %lld records, %lld works\n", m, y, rows, rows * month.daysInMonth(),
                    records, works);
        std::printf("check: median %.0f ms, min %.0f ms, max %.0f ms over %d runs; %zu differences\n", median(check),
                    *std::min_element(check.begin(), check.end()), *std::max_element(check.begin(), check.end()), runs, found);
        std::printf("the same statements through bare libpq: median %.0f ms; ratio %.2f\n", median(bare), median(check) / median(bare));
        std::printf("repair (locks, check again, rewrite): median %.0f ms; %d cells rewritten\n", median(repair), repaired);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_check: %s\n", e.what());
        return 1;
    }
}
