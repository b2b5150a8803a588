// The month-end hand-over on a generated plant: the time sheet Т-13 and the month's pay sheet of a
// month, each as its window makes it — the statement read (and, for Т-13, coded by the production
// calendar), the printed pages laid out, the workbook written to a file — timed apart, median of
// several runs. Goal: each under 1 s on a plant month (1,000 workers).
//   bench_handover "<ODBC-style connection string>" [YYYY-MM] [runs]
#include "BenchArgs.h"
#include "Median.h"
#include "core/DataModule.h"
#include "platform/report/Report.h"
#include "platform/sheet/Workbook.h"
#include "reports/PaySheet.h"
#include "core/Absences.h"
#include "timesheets/T13.h"
#include "timesheets/T13Layout.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The median milliseconds of `runs` runs of each step, steps run in order within a run.
std::vector<double> time(int runs, const std::vector<std::function<void()>>& steps)
{
    std::vector<std::vector<double>> ms(steps.size());
    for (int r = 0; r < runs; ++r)
        for (size_t i = 0; i < steps.size(); ++i) {
            QElapsedTimer t;
            t.start();
            steps[i]();
            ms[i].push_back(double(t.nsecsElapsed()) / 1e6);
        }
    std::vector<double> out;
    for (auto& m : ms) out.push_back(median(m));
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QString odbc, when;
    if (!takeBenchArgs(argc, argv, "YYYY-MM", odbc, when)) return 2;
    QApplication app(argc, argv);
    const QDate first = when.isEmpty() ? QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1).addMonths(-1) : monthArg(when);
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    QTemporaryDir dir;

    app::DataModule dm;
    dm.connection.setConnectionString(odbc);
    dm.connection.open();

    // Т-13
    db::Query t13(&dm.connection);
    t13.setSql(app::t13Statement());
    std::vector<app::T13Line> lines;
    app::T13Header header;
    header.organisation = QStringLiteral("Завод");
    header.department = QStringLiteral("Цех");
    header.number = QStringLiteral("1");
    header.date = QStringLiteral("01.12.2026");
    header.periodFrom = QStringLiteral("01.11.2026");
    header.periodTo = QStringLiteral("30.11.2026");
    header.pay[size_t(app::T13Kind::Night)] = {QStringLiteral("2020"), QStringLiteral("20")};
    report::Report form;
    app::layOutT13(form, t13, lines, header);
    int pages = 0;
    const std::vector<double> t13ms = time(runs, {
        [&] {
            dm.calendar.forget();
            t13.close();
            app::setT13Month(t13, first.month(), first.year());
            t13.open();
            const app::T13Coding coding{dm.calendar, app::readShiftClock(dm.connection), app::monthAbsences(dm.connection, first.month(), first.year()),
                                        QDate::currentDate()};
            lines = app::t13Lines(t13, coding, first.month(), first.year());
        },
        [&] { pages = form.prepare().pageCount(); },
        [&] {
            sheet::Workbook wb;
            app::writeT13(wb, lines, header);
            QFile::remove(dir.filePath(QStringLiteral("t13.xlsx")));
            if (!wb.saveAs(dir.filePath(QStringLiteral("t13.xlsx")))) std::fprintf(stderr, "the Т-13 workbook was not written\n");
        },
    });
    std::printf("Т-13 of %s: %zu workers, %d pages; statement and coding %.0f ms, pages %.0f ms, workbook %.0f ms\n",
                qPrintable(first.toString(QStringLiteral("yyyy-MM"))), lines.size(), pages, t13ms[0], t13ms[1], t13ms[2]);

    // the pay sheet
    db::Query pay(&dm.connection);
    pay.setSql(app::paySheetStatement());
    const QString title = QStringLiteral("Ведомость");
    report::Report sheetReport;
    app::layOutPaySheet(sheetReport, pay, &title);
    const std::vector<double> payMs = time(runs, {
        [&] {
            pay.close();
            app::setPayPeriod(pay, first, first.addMonths(1));
            pay.open();
        },
        [&] { pages = sheetReport.prepare().pageCount(); },
        [&] {
            sheet::Workbook wb;
            app::writePaySheet(wb, pay, title);
            QFile::remove(dir.filePath(QStringLiteral("pay.xlsx")));
            if (!wb.saveAs(dir.filePath(QStringLiteral("pay.xlsx")))) std::fprintf(stderr, "the pay sheet's workbook was not written\n");
        },
    });
    std::printf("pay sheet: %d workers, %d pages; statement %.0f ms, pages %.0f ms, workbook %.0f ms\n", pay.recordCount(), pages,
                payMs[0], payMs[1], payMs[2]);
    const double worst = std::max({t13ms[0], t13ms[1], t13ms[2], payMs[0], payMs[1], payMs[2]});
    std::printf("goal: each step under 1000 ms: %s\n", worst < 1000 ? "holds" : "missed");
    std::printf("RESULT t13_ms %.0f %.0f %.0f\nRESULT pay_ms %.0f %.0f %.0f\n", t13ms[0], t13ms[1], t13ms[2], payMs[0], payMs[1], payMs[2]);
    return 0;
}
