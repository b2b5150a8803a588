// What a planner waits for after pressing a report button, on a month of a generated plant: the
// reports window is opened as the menu opens it, each of its four report buttons is pressed, and
// "Печать" of the shift-time timesheet and "Просмотр" of the Т-13 and of the pay sheet too; the
// clock runs from the press to the first page drawn in the preview window (shown on Qt's offscreen
// platform) and to the last page drawn after End is pressed at once (every page laid out and the
// last one on screen). Beside the clicks, each report's statement, layout and PDF of all its pages
// are timed on their own, and the statements of the detailed report by workers and of the report
// by workers are checked against the statements they replaced (kept with the tests): the same
// columns and rows in the same order, and both timed.
//   bench_preview "<ODBC-style connection string>" [YYYY-MM] [runs]
// Without a month the one with the most shift records is taken. Prints a line per report and
// "RESULT <name> <statement> <layout> <first page> <whole> <pdf> <pages>" in ms (medians) for
// bench/run-all, and "RESULT statement <as written before> <now> <identical 1/0> <rows>" (the
// detailed report's; "statement_workers" the report by workers').
#include "BenchArgs.h"
#include "Median.h"
#include "desktop/Desktop.h"
#include "core/DataModule.h"
#include "platform/report/Output.h"
#include "platform/report/Preview.h"
#include "platform/ui/Modal.h"
#include "reports/PaySheetWindow.h"
#include "reports/ReportKit.h"
#include "reports/WorkersReport.h"
#include "reports/ProductsReport.h"
#include "reports/ReportsWindow.h"
#include "reports/WorkersDetailedReport.h"
#include "reports/ProductsDetailedReport.h"
#include "timesheets/T13Window.h"
#include "platform/ui/Dialogs.h"
#include "timesheets/PrintedTimesheet.h"
#include "timesheets/ShiftTimesheetWindow.h"

#include "reports/ReportStatementsReference.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Figures {
    double statement = 0, layout = 0, first = 0, whole = 0, pdf = 0;
    int pages = 0;
};

// Waits, turning the event loop, until done() holds or a minute and a half has gone.
void waitFor(const std::function<bool()>& done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 90000) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

// Presses the button (its handler opens the preview modally) and times, from the press, the
// first page drawn and the last page drawn after End; then closes the preview.
void timeClick(const std::function<void()>& press, Figures& f)
{
    QElapsedTimer clock;
    double first = -1, whole = -1;
    ui::ModalScript script;
    script.then([&](QDialog* d) {
        auto* preview = qobject_cast<report::PreviewWindow*>(d);
        if (!preview) {
            std::fprintf(stderr, "the preview is not a report::PreviewWindow\n");
            d->reject();
            return;
        }
        waitFor([&] { return preview->pagesPainted() > 0; });
        first = clock.nsecsElapsed() / 1e6;
        QTest::keyClick(preview, Qt::Key_End);
        waitFor([&] {
            return preview->complete() && preview->currentPage() == preview->pageCount() - 1 &&
                   preview->lastPainted() == preview->pageCount() - 1;
        });
        whole = clock.nsecsElapsed() / 1e6;
        d->reject();
    });
    clock.start();
    press();
    f.first = first;
    f.whole = whole;
}

// Reading, laying out and the PDF of all pages, each timed on its own.
void timeParts(const std::function<void()>& read, const std::function<void()>& layOut, report::Report& rep, Figures& f)
{
    QElapsedTimer t;
    t.start();
    read();
    f.statement = t.nsecsElapsed() / 1e6;
    t.restart();
    layOut();
    f.layout = t.nsecsElapsed() / 1e6;
    f.pages = rep.pageCount();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    t.restart();
    QString error;
    if (!report::writePdf(rep.document(), path, &error)) std::fprintf(stderr, "PDF: %s\n", qPrintable(error));
    f.pdf = t.nsecsElapsed() / 1e6;
}

// The same for a report of one query: the query opened, the report laid out.
void timeParts(db::Query& q, report::Report& rep, const std::function<void()>& setParams, Figures& f)
{
    q.close();
    setParams();
    timeParts([&] { q.open(); }, [&] { rep.prepare(); }, rep, f);
    q.close();
}

} // namespace

int main(int argc, char** argv)
{
    QString odbc, when;
    if (!takeBenchArgs(argc, argv, "YYYY-MM", odbc, when)) return 2;
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app::Desktop desktop(odbc, [](int) {});
    if (desktop.terminated()) return 1;

    QDate from = monthArg(when);
    if (!from.isValid()) {
        db::Query& c = desktop.dm().lookup;
        c.setSql(QStringLiteral("select date_trunc('month', data)::date m from accounts_dep.smena group by 1 order by count(*) desc limit 1"));
        c.open();
        from = c.fieldByName(QStringLiteral("m")).asDate();
        c.close();
    }
    const QDate to = from.addMonths(1);

    app::ReportsWindow* w = desktop.window<app::ReportsWindow>();
    struct Report {
        const char* name;
        QPushButton* button;
        db::Query* query;
        report::Report* rep;
    };
    const Report reports[] = {
        {"workers", w->workersReportButton, &desktop.window<app::WorkersReport>()->reportRows, &desktop.window<app::WorkersReport>()->report},
        {"products", w->productsReportButton, &desktop.window<app::ProductsReport>()->reportRows, &desktop.window<app::ProductsReport>()->report},
        {"workers_detailed", w->workersDetailedButton, &desktop.window<app::WorkersDetailedReport>()->reportRows, &desktop.window<app::WorkersDetailedReport>()->report},
        {"products_detailed", w->productsDetailedButton, &desktop.window<app::ProductsDetailedReport>()->reportRows, &desktop.window<app::ProductsDetailedReport>()->report},
    };
    std::printf("period %s .. %s, %d runs, medians in ms\n", qPrintable(from.toString(Qt::ISODate)),
                qPrintable(to.toString(Qt::ISODate)), runs);
    std::printf("%-20s %10s %10s %12s %12s %10s %7s\n", "report", "statement", "layout", "first page", "whole", "pdf", "pages");
    auto print = [](const char* name, const std::vector<Figures>& all) {
        std::vector<double> s, l, f, wh, p;
        for (const Figures& x : all) {
            s.push_back(x.statement);
            l.push_back(x.layout);
            f.push_back(x.first);
            wh.push_back(x.whole);
            p.push_back(x.pdf);
        }
        const int pages = all.empty() ? 0 : all.back().pages;
        std::printf("%-20s %10.0f %10.0f %12.0f %12.0f %10.0f %7d\n", name, median(s), median(l), median(f), median(wh),
                    median(p), pages);
        std::printf("RESULT %s %.0f %.0f %.0f %.0f %.0f %d\n", name, median(s), median(l), median(f), median(wh), median(p), pages);
        std::fflush(stdout);
    };

    for (const Report& r : reports) {
        std::vector<Figures> all;
        for (int i = 0; i < runs; ++i) {
            Figures f;
            timeParts(*r.query, *r.rep, [&] { app::setPeriodParams(*r.query, from, to); }, f);
            // the reports window as the menu shows it; the button pressed inside its modal loop
            ui::ModalScript outer;
            outer.then([&](QDialog* d) {
                timeClick([&] { r.button->click(); }, f);
                d->reject();
            });
            w->open(from, to);
            all.push_back(f);
        }
        print(r.name, all);
    }

    // The printed timesheet: "Печать" in the shift-time timesheet of the month.
    {
        app::PrintedTimesheet* printed = desktop.window<app::PrintedTimesheet>();
        std::vector<Figures> all;
        for (int i = 0; i < runs; ++i) {
            Figures f;
            timeParts(printed->monthSums, printed->report, [&] {
                printed->monthSums.paramByName(QStringLiteral("mnth")).setAsInteger(from.month());
                printed->monthSums.paramByName(QStringLiteral("yea")).setAsInteger(from.year());
            }, f);
            ui::ModalScript outer;
            outer.then([&](QDialog* d) {
                timeClick([&] { desktop.window<app::ShiftTimesheetWindow>()->printButton->click(); }, f);
                d->reject();
            });
            desktop.window<app::ShiftTimesheetWindow>()->openFor(from);
            all.push_back(f);
        }
        print("timesheet", all);
    }

    // The month-end hand-over: "Просмотр" in the Т-13 window (the timesheet check's question
    // included: it reads the month's records against its rows first) and in the pay sheet's. Each
    // window is opened as the menu opens it; inside it, its reading, layout and PDF are timed, then
    // its button pressed. A question on the way (the working days without hours and without an
    // absence, which a generated plant has) is answered "Нет" at once: the user's reading of it is not
    // the program's time.
    auto handOver = [&](const char* name, const std::function<void()>& open, QPushButton* button, report::Report& rep,
                        const std::function<void()>& read, const std::function<void()>& layOut) {
        ui::Dialogs::Recorder questions;
        std::vector<Figures> all;
        for (int i = 0; i < runs; ++i) {
            Figures f;
            ui::ModalScript outer;
            outer.then([&](QDialog* d) {
                timeParts(read, layOut, rep, f);
                timeClick([&] { button->click(); }, f);
                d->reject();
            });
            open();
            all.push_back(f);
        }
        print(name, all);
    };
    app::T13Window* t13 = desktop.window<app::T13Window>();
    handOver("t13", [&] { t13->openFor(from); }, t13->previewButton, t13->report, [&] { t13->readLines(); }, [&] { t13->prepareForm(); });
    app::PaySheetWindow* pay = desktop.window<app::PaySheetWindow>();
    handOver("pay_sheet", [&] { pay->openFor(to); }, pay->previewButton, pay->report,   // the month before the date given
             [&] { pay->readMonth(); }, [&] { pay->prepareSheet(); });

    // Each replaced statement beside the one that replaced it, through bare libpq: timed, and their
    // rows compared (keyed by the columns that order them).
    auto param = [&](int n) {
        return QDateTime(n % 2 ? from : to, QTime(0, 0)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
    };
    auto compare = [&](const char* result, const char* what, const QStringList& asWritten, const QStringList& replacement,
                       const std::vector<int>& keys) {
        std::vector<double> before, now;
        reference::Result old, current;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            old = reference::run(desktop.dm().connection, asWritten, param);
            before.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            current = reference::run(desktop.dm().connection, replacement, param);
            now.push_back(t.nsecsElapsed() / 1e6);
        }
        const QString diff = keys.empty() ? reference::difference(reference::project(old, reference::detailedReportColumnsAsBefore()),
                                                                  reference::project(current, reference::detailedReportColumnsAsBefore()), keys)
                                          : reference::difference(old, current, keys);
        std::printf("%s, statement as written before: %.0f ms, now: %.0f ms; %zu rows, %s\n", what, median(before), median(now),
                    current.rows.size(), diff.isEmpty() ? "identical" : qPrintable(QStringLiteral("DIFFERENT: ") + diff.left(300)));
        std::printf("RESULT %s %.0f %.0f %d %zu\n", result, median(before), median(now), diff.isEmpty() ? 1 : 0, current.rows.size());
    };
    // the detailed report's rows now stand together by worker (namesakes apart): compared as a whole
    compare("statement", "detailed report by workers", reference::workersDetailedReportRowsAsWritten, app::sql::workersDetailedReportRows, {});
    compare("statement_workers", "report by workers", reference::workersReportRowsAsWritten, app::sql::workersReportRows, {0, 4});
    return 0;
}
