// The month-end hand-over on a generated plant: the time sheet Т-13 and the month's pay sheet of a
// month, each as its window makes it — the statement read (and, for Т-13, coded by the production
// calendar), the printed pages laid out, the workbook written to a file — timed apart, and the
// hand-over file for payroll of the month ("Передача в расчёт": read and checked against the time
// sheets issued, written as .xlsx and as CSV), median of several runs. Goal: each under 1 s on a
// plant month (1,000 workers). For the hand-over the month is closed and its time sheets issued inside
// a transaction rolled back at the end: the plant is left as it was.
//   bench_handover "<ODBC-style connection string>" [YYYY-MM] [runs]
#include "BenchArgs.h"
#include "Median.h"
#include "core/DataModule.h"
#include "platform/report/Report.h"
#include "platform/sheet/Workbook.h"
#include "reports/PaySheet.h"
#include "core/Absences.h"
#include "core/ClosedMonths.h"
#include "core/IssuedTimesheets.h"
#include "core/PayrollHandOver.h"
#include "core/T13.h"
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
    // One list of timings per step, so each step's median is taken only over that step's own runs;
    // with 5 runs and 3 steps there are 5 timings in each of the 3 lists.
    std::vector<std::vector<double>> ms(steps.size());
    for (int r = 0; r < runs; ++r)
        for (size_t i = 0; i < steps.size(); ++i) {
            QElapsedTimer t;
            t.start();
            steps[i]();
            ms[i].push_back(double(t.nsecsElapsed()) / 1e6);
        }
    std::vector<double> out;
    // runs is at least 1 here, so every list holds at least one timing.
    for (auto& m : ms) out.push_back(median(m));
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    // The offscreen platform is set before QApplication is built, unless the caller already chose
    // one, so the benchmark runs without a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QString odbc, when;
    if (!takeBenchArgs(argc, argv, "YYYY-MM", odbc, when)) return 2;
    QApplication app(argc, argv);
    // With no month given, this is the first day of the month before the current one; on 15 March
    // that is 1 February.
    const QDate first = when.isEmpty() ? QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1).addMonths(-1) : monthArg(when);
    // The run count is read from argv[1] as it stands after takeBenchArgs and is clamped to at
    // least 1, so "0" or a non-number gives 1; with no such argument it is 5.
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    // Every workbook and CSV of every run is written into this directory under a fixed name.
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
    header.date = QStringLiteral("01.12.2026");
    header.periodFrom = QStringLiteral("01.11.2026");
    header.periodTo = QStringLiteral("30.11.2026");
    header.pay[size_t(app::T13Kind::Night)] = {QStringLiteral("2020"), QStringLiteral("20")};
    report::Report form;
    // The form is laid out once, outside the timing, against t13, lines and header, so the page
    // step lays out whatever the statement step last put there.
    app::layOutT13(form, t13, lines, header);
    int pages = 0;
    const std::vector<double> t13ms = time(
        runs, {
                  [&] {
                      // Forgetting the calendar's kept data makes every run pay for reading the
                      // calendar again, not only the first.
                      dm.calendar.forget();
                      // The query is closed before its month is set so that open() runs the
                      // statement with the new parameters.
                      t13.close();
                      app::setT13Month(t13, first.month(), first.year());
                      t13.open();
                      const app::T13Coding coding{dm.calendar, app::readShiftClock(dm.connection),
                                                  app::monthAbsences(dm.connection, first.month(), first.year()), QDate::currentDate()};
                      lines = app::t13Lines(t13, coding, first.month(), first.year());
                      // The forms set on the header come from the same lines, so the workbook step
                      // writes both from one read.
                      header.setForms(app::t13Forms(lines));
                  },
                  [&] { pages = form.prepare().pageCount(); },
                  [&] {
                      sheet::Workbook wb;
                      app::writeT13(wb, lines, header);
                      // The previous run's file is removed first, so each run writes the file
                      // afresh rather than over the last one.
                      QFile::remove(dir.filePath(QStringLiteral("t13.xlsx")));
                      if (!wb.saveAs(dir.filePath(QStringLiteral("t13.xlsx")))) std::fprintf(stderr, "the Т-13 workbook was not written\n");
                  },
              });
    std::printf("Т-13 of %s: %zu workers, %d pages; statement and coding %.0f ms, pages %.0f ms, workbook %.0f ms\n",
                qPrintable(first.toString(QStringLiteral("yyyy-MM"))), lines.size(), pages, t13ms[0], t13ms[1], t13ms[2]);

    // the pay sheet
    db::Query pay(&dm.connection);
    pay.setSql(app::paySheetStatement());
    app::PaySheetHead title;
    title.title = QStringLiteral("Ведомость");
    title.organisation = QStringLiteral("Завод");
    title.department = QStringLiteral("все подразделения");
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
                                                         if (!wb.saveAs(dir.filePath(QStringLiteral("pay.xlsx"))))
                                                             std::fprintf(stderr, "the pay sheet's workbook was not written\n");
                                                     },
                                                 });
    // pages and the record count are those of the last run.
    std::printf("pay sheet: %d workers, %d pages; statement %.0f ms, pages %.0f ms, workbook %.0f ms\n", pay.recordCount(), pages, payMs[0],
                payMs[1], payMs[2]);
    // the hand-over: the month closed and its forms issued, then rolled back
    double handOverMs = 0;
    size_t handOverRows = 0;
    {
        db::Connection& c = dm.connection;
        // The transaction is never committed, so the issued forms and the closed month are undone
        // when it leaves scope below.
        db::Transaction tx(c);
        // Forms are issued and the month closed only when it is not closed yet; otherwise the
        // hand-over reads the forms already on the plant.
        if (!app::monthClosed(c, first.year(), first.month())) {
            std::vector<app::T13Form> forms = app::t13Forms(lines);
            // The counter is incremented before use, so the forms are numbered 900001, 900002 and
            // on.
            int number = 900000;
            for (app::T13Form& f : forms) {
                f.number = QString::number(++number);
                // Each form is dated the first day of the following month; for November 2026 that
                // is "01.12.2026".
                f.date = first.addMonths(1).toString(QStringLiteral("dd.MM.yyyy"));
                app::issueTimesheet(c, first.year(), first.month(), f, lines);
            }
            app::closeMonth(c, first.year(), first.month());
        }
        // The codes and the coefficient are read once outside the timing, so the timed step covers
        // only the hand-over's read, check and writing.
        const app::HandOverCodes codes = app::readHandOverCodes(c);
        const app::PayCoefficient k = app::readPayCoefficient(c);
        const std::vector<double> ms = time(runs, {[&] {
                                                dm.calendar.forget();
                                                const app::HandOver h =
                                                    app::readHandOver(c, dm.calendar, first.month(), first.year(), codes, k);
                                                // Refusals are printed, but the run still writes
                                                // both files and its time still counts.
                                                if (!h.refusals.isEmpty())
                                                    std::fprintf(stderr, "hand-over refused: %s\n", qPrintable(h.refusals.join(u' ')));
                                                handOverRows = h.rows.size();
                                                sheet::Workbook wb;
                                                app::writeHandOverSheet(wb, h);
                                                QFile::remove(dir.filePath(QStringLiteral("handover.xlsx")));
                                                if (!wb.saveAs(dir.filePath(QStringLiteral("handover.xlsx"))))
                                                    std::fprintf(stderr, "the hand-over workbook was not written\n");
                                                // An empty result counts as a failed write, just
                                                // like a file that will not open.
                                                const std::optional<QByteArray> csv = app::handOverCsv(h, app::HandOverFormat::CsvUtf8);
                                                QFile f(dir.filePath(QStringLiteral("handover.csv")));
                                                // Comparing the written count with the size also
                                                // catches a short write.
                                                if (!csv || !f.open(QIODevice::WriteOnly) || f.write(*csv) != csv->size())
                                                    std::fprintf(stderr, "the hand-over CSV was not written\n");
                                            }});
        handOverMs = ms[0];
    } // rolled back
    std::printf("hand-over to payroll: %zu rows, read, checked and written as .xlsx and CSV %.0f ms\n", handOverRows, handOverMs);
    std::printf("RESULT handover_ms %.0f\n", handOverMs);
    // The goal is checked against the slowest of the seven medians, so one step at 1000 ms or more
    // is enough to miss it.
    const double worst = std::max({t13ms[0], t13ms[1], t13ms[2], payMs[0], payMs[1], payMs[2], handOverMs});
    std::printf("goal: each step under 1000 ms: %s\n", worst < 1000 ? "holds" : "missed");
    std::printf("RESULT t13_ms %.0f %.0f %.0f\nRESULT pay_ms %.0f %.0f %.0f\n", t13ms[0], t13ms[1], t13ms[2], payMs[0], payMs[1], payMs[2]);
    return 0;
}
