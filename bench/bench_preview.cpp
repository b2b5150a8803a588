// What a planner waits for after pressing a report button, on a month of a generated plant: the
// reports window is opened as the menu opens it, each of its four report buttons is pressed, and
// "Печать" of the shift-time timesheet and "Просмотр" of the Т-13 and of the pay sheet too; the
// clock runs from the press to the first page drawn in the preview window (shown on Qt's offscreen
// platform) and to the last page drawn after End is pressed at once (every page laid out and the
// last one on screen). Beside the clicks, each report's statement, layout and PDF of all its pages
// are timed on their own (the statement as the report opens it: its rows as they come, to the last),
// and the statements of the detailed report by workers and of the report by workers are checked
// against the statements they replaced (kept with the tests): the same columns and rows in the same
// order, and both timed.
//   bench_preview "<ODBC-style connection string>" [YYYY-MM] [runs]
// Without a month the one with the most shift records is taken. Prints a line per report and
// "RESULT <name> <statement> <layout> <first page> <whole> <pdf> <pages>" in ms (medians) for
// bench/run-all; "RESULT statement <before> <now> <identical 1/0> <rows> <anchor> <first chunk>" for the
// detailed report's reading as the report opens it (its rows as they come, to the last), as it read
// before, and a bare grouped scan of the month (the anchor); "RESULT statement_workers <as written>
// <now> <identical 1/0> <rows>" for the report by workers' statement.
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
    std::function<void(QDialog*)> shown = [&](QDialog* d) {
        auto* preview = qobject_cast<report::PreviewWindow*>(d);
        // the Т-13's warnings before it is signed: "Оставить как есть" at once (the user's reading
        // of them is not the program's time), then the preview
        if (!preview) {
            if (auto* keep = d->findChild<QPushButton*>(QStringLiteral("keepButton"))) {
                script.then(shown);
                keep->click();
                return;
            }
        }
        if (!preview) {
            std::fprintf(stderr, "the preview is not a report::PreviewWindow\n");
            d->reject();
            return;
        }
        waitFor([&] { return preview->pagesPainted() > 0; });
        first = clock.nsecsElapsed() / 1e6;
        QTest::keyClick(preview, Qt::Key_End);
        waitFor([&] {
            return preview->complete() && preview->currentPage() == preview->pageCount() - 1
                   && preview->lastPainted() == preview->pageCount() - 1;
        });
        whole = clock.nsecsElapsed() / 1e6;
        d->reject();
    };
    script.then(shown);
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

// The same for a report of one query (and one read beside it): opened as the reports window opens
// them, the rows taken as they come to the last one; the report laid out.
void timeParts(db::Query& q, db::Query* beside, report::Report& rep, const std::function<void(db::Query&)>& setParams, Figures& f)
{
    q.close();
    if (beside) {
        beside->close();
        setParams(*beside);
    }
    setParams(q);
    timeParts(
        [&] {
            if (beside) beside->open();
            q.openStreaming();
            q.fetchAll();
        },
        [&] { rep.prepare(); }, rep, f);
    q.close();
    if (beside) beside->close();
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
        db::Query c(&desktop.dm().connection);
        c.setSql(
            QStringLiteral("select date_trunc('month', data)::date m from accounts_dep.smena group by 1 order by count(*) desc limit 1"));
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
        db::Query* beside;
    };
    app::WorkersDetailedReport* detailed = desktop.window<app::WorkersDetailedReport>();
    const Report reports[] = {
        {"workers", w->workersReportButton, &desktop.window<app::WorkersReport>()->reportRows,
         &desktop.window<app::WorkersReport>()->report, nullptr},
        {"products", w->productsReportButton, &desktop.window<app::ProductsReport>()->reportRows,
         &desktop.window<app::ProductsReport>()->report, nullptr},
        {"workers_detailed", w->workersDetailedButton, &detailed->reportRows, &detailed->report, &detailed->workerFigures},
        {"products_detailed", w->productsDetailedButton, &desktop.window<app::ProductsDetailedReport>()->reportRows,
         &desktop.window<app::ProductsDetailedReport>()->report, nullptr},
    };
    std::printf("period %s .. %s, %d runs, medians in ms\n", qPrintable(from.toString(Qt::ISODate)), qPrintable(to.toString(Qt::ISODate)),
                runs);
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
        std::printf("%-20s %10.0f %10.0f %12.0f %12.0f %10.0f %7d\n", name, median(s), median(l), median(f), median(wh), median(p), pages);
        std::printf("RESULT %s %.0f %.0f %.0f %.0f %.0f %d\n", name, median(s), median(l), median(f), median(wh), median(p), pages);
        std::fflush(stdout);
    };

    for (const Report& r : reports) {
        std::vector<Figures> all;
        for (int i = 0; i < runs; ++i) {
            Figures f;
            timeParts(
                *r.query, r.beside, *r.rep, [&](db::Query& q) { app::setPeriodParams(q, from, to); }, f);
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
            timeParts(
                printed->monthSums, nullptr, printed->report,
                [&](db::Query& q) {
                    q.paramByName(QStringLiteral("mnth")).setAsInteger(from.month());
                    q.paramByName(QStringLiteral("yea")).setAsInteger(from.year());
                },
                f);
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
    handOver(
        "t13", [&] { t13->openFor(from); }, t13->previewButton, t13->report, [&] { t13->readLines(); }, [&] { t13->prepareForm(); });
    app::PaySheetWindow* pay = desktop.window<app::PaySheetWindow>();
    handOver(
        "pay_sheet", [&] { pay->openFor(to); }, pay->previewButton, pay->report, // the month before the date given
        [&] { pay->readMonth(); }, [&] { pay->prepareSheet(); });

    // The detailed report's reading three ways, in turns: as the report reads it now (the workers'
    // hourly works, then the rows as they come, to the last one), as it read it before (its one
    // statement, every row at once, through the same Query), and the floor: a bare scan of the month's
    // records and hourly works grouped by their ids through bare libpq, the anchor. Then, untimed,
    // the rows now against the rows before and against the statement as first written.
    auto param = [&](int n) {
        return QDateTime(n % 2 ? from : to, QTime(0, 0)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toLatin1();
    };
    {
        db::Connection& conn = desktop.dm().connection;
        db::Query before(&conn);
        before.setSqlLines(reference::workersDetailedReportRowsBefore);
        app::setPeriodParams(before, from, to);
        for (int i = 0; i < before.params().count(); ++i) before.params()[i].setType(db::ParamType::DateTime);
        app::setPeriodParams(before, from, to);
        const QByteArray anchor =
            "select w_id, i_id, o_id, color, sum(time), sum(kol_vo), sum(brak), sum((kol_vo-brak)*cena), sum(prize*(kol_vo-brak)*cena/100)"
            " from accounts_dep.smena where data >= $1 and data < $2 group by w_id, i_id, o_id, color";
        const QByteArray anchorWorks =
            "select id_p, id_o, i_night, sum(cnt*price), sum(cnt) from accounts_dep.fatigue where d_date >= $1 and d_date < $2 group by 1, 2, 3";
        const QByteArray a1 = param(1), a2 = param(2);
        const char* values[] = {a1.constData(), a2.constData()};
        const unsigned int types[] = {1114, 1114};
        std::vector<double> now, firstChunk, old, bare;
        int rows = 0;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            detailed->workerFigures.close();
            detailed->reportRows.close();
            app::setPeriodParams(detailed->workerFigures, from, to);
            app::setPeriodParams(detailed->reportRows, from, to);
            detailed->workerFigures.open();
            detailed->reportRows.openStreaming();
            firstChunk.push_back(t.nsecsElapsed() / 1e6);
            detailed->reportRows.fetchAll();
            now.push_back(t.nsecsElapsed() / 1e6);
            rows = detailed->reportRows.recordCount();
            detailed->reportRows.close();
            detailed->workerFigures.close();
            t.restart();
            before.close();
            before.open();
            old.push_back(t.nsecsElapsed() / 1e6);
            before.close();
            t.restart();
            conn.exec(anchor, 2, types, values);
            conn.exec(anchorWorks, 2, types, values);
            bare.push_back(t.nsecsElapsed() / 1e6);
        }
        const reference::Result current = reference::withWorkerFigures(reference::run(conn, app::sql::workersDetailedReportRows, param),
                                                                       reference::run(conn, app::sql::workersDetailedReportWorkers, param));
        const reference::Result asBefore = reference::run(conn, reference::workersDetailedReportRowsBefore, param);
        QStringList all;
        for (const QString& c : asBefore.columns) all << c.section(u' ', 0, 0);
        const reference::Result x = reference::vidAsText(reference::project(asBefore, all)),
                                y = reference::vidAsText(reference::project(current, all));
        QString diff = reference::difference(x, y,
                                             std::vector<int>{reference::columnOf(x, "fio"), reference::columnOf(x, "w_id"),
                                                              reference::columnOf(x, "marka"), reference::columnOf(x, "vid"),
                                                              reference::columnOf(x, "naimen")});
        if (diff.isEmpty()) {
            const reference::Result asWritten = reference::run(conn, reference::workersDetailedReportRowsAsWritten, param);
            const QStringList& kept = reference::detailedReportColumnsAsBefore();
            diff = reference::difference(reference::vidAsText(reference::project(asWritten, kept)),
                                         reference::vidAsText(reference::project(current, kept)), std::vector<int>{});
        }
        std::printf(
            "detailed report by workers, its reading as the report opens it: %.0f ms (first %d rows after %.0f ms); as it read "
            "before: %.0f ms; the month's records and hourly works grouped by ids through bare libpq (anchor): %.0f ms, ratio %.2f; "
            "%d rows, %s\n",
            median(now), db::Query::kStreamChunk, median(firstChunk), median(old), median(bare), median(now) / median(bare), rows,
            diff.isEmpty() ? "identical" : qPrintable(QStringLiteral("DIFFERENT: ") + diff.left(300)));
        std::printf("RESULT statement %.0f %.0f %d %d %.0f %.0f\n", median(old), median(now), diff.isEmpty() ? 1 : 0, rows, median(bare),
                    median(firstChunk));
    }
    // The report by workers' statement against the one it replaced, through bare libpq, and their rows.
    {
        std::vector<double> before, now;
        reference::Result old, current;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            old = reference::run(desktop.dm().connection, reference::workersReportRowsAsWritten, param);
            before.push_back(t.nsecsElapsed() / 1e6);
            t.restart();
            current = reference::run(desktop.dm().connection, app::sql::workersReportRows, param);
            now.push_back(t.nsecsElapsed() / 1e6);
        }
        const QString diff = reference::difference(old, current, std::vector<int>{0, 4});
        std::printf("report by workers, statement as written before: %.0f ms, now: %.0f ms; %zu rows, %s\n", median(before), median(now),
                    current.rows.size(), diff.isEmpty() ? "identical" : qPrintable(QStringLiteral("DIFFERENT: ") + diff.left(300)));
        std::printf("RESULT statement_workers %.0f %.0f %d %zu\n", median(before), median(now), diff.isEmpty() ? 1 : 0,
                    current.rows.size());
    }
    return 0;
}
