// The PDF of every page of the detailed report by workers for a month of a generated plant, written
// three ways from the same laid-out pages: by the report's own writer (what "Сохранить в PDF" and
// report::writePdf use), by Qt's PDF engine painting them as the printer does (the writer before
// it), and by cairo's PDF surface (when the benchmarks were built with cairo's development files).
// Each is timed (median of the runs) and weighed, and the text pdftotext reads back from each must
// be the same, page by page.
//   bench_pdf "<connection string>" [YYYY-MM] [runs] [folder]
// With a folder the three files stay there to be looked at. Prints
// "RESULT pdf <ours> <qt> <cairo> <pages> <ours KB> <qt KB> <cairo KB> <same text 1/0>" (ms; -1 for
// a writer not built).
#include "BenchArgs.h"
#include "Median.h"
#include "core/DataModule.h"
#include "platform/report/Output.h"
#include "reports/ReportKit.h"
#include "reports/WorkersDetailedReport.h"
#ifdef ORBIS_BENCH_CAIRO
#include "CairoPdf.h"
#endif

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace {

// Qt's engine, as report::writePdf wrote before the report had a writer of its own.
bool writeQtPdf(const report::Document& doc, const QString& path)
{
    QPdfWriter pdf(path);
    pdf.setResolution(600);
    pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                  doc.orientation == report::Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                  QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    pdf.setCreator(QStringLiteral("orbis-tabel"));
    QPainter p;
    if (!p.begin(&pdf)) return false;
    report::PagePainter painter;
    for (size_t i = 0; i < doc.pages.size(); ++i) {
        if (i > 0) pdf.newPage();
        painter.paint(p, doc.pages[i], doc.lineWidth);
    }
    return p.end();
}

// The words pdftotext reads on each page, sorted (where a line breaks may differ between writers).
std::vector<QStringList> wordsByPage(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {path, QStringLiteral("-")});
    p.waitForFinished(600000);
    std::vector<QStringList> pages;
    for (const QString& page : QString::fromUtf8(p.readAllStandardOutput()).split(u'\f')) {
        QStringList words = page.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        words.sort();
        pages.push_back(words);
    }
    while (!pages.empty() && pages.back().isEmpty()) pages.pop_back();
    return pages;
}

struct Writer {
    const char* name;
    std::function<bool(const report::Document&, const QString&)> write;
    std::vector<double> ms;
    double kb = -1;
    QString path;
};

} // namespace

int main(int argc, char** argv)
{
    QString odbc, when;
    if (!takeBenchArgs(argc, argv, "YYYY-MM", odbc, when)) return 2;
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    const QString keep = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // the fonts

    app::DataModule dm;
    dm.connection.setConnectionString(odbc);
    dm.connection.open();
    QDate from = monthArg(when);
    if (!from.isValid()) {
        db::Query lookup(&dm.connection);
        lookup.setSql(
            QStringLiteral("select date_trunc('month', data)::date m from accounts_dep.smena group by 1 order by count(*) desc limit 1"));
        lookup.open();
        from = lookup.fieldByName(QStringLiteral("m")).asDate();
        lookup.close();
    }
    const QDate to = from.addMonths(1);
    db::Query rows(&dm.connection), workers(&dm.connection);
    rows.setSqlLines(app::sql::workersDetailedReportRows);
    workers.setSqlLines(app::sql::workersDetailedReportWorkers);
    app::setPeriodParams(rows, from, to);
    app::setPeriodParams(workers, from, to);
    workers.open();
    rows.open();
    report::Report rep;
    app::layOutDetailedReportByWorkers(rep, rows, workers)->text =
        app::reportTitle(QStringLiteral("   Детальный отчет по рабочим за период с "), from, to);
    const report::Document& doc = rep.prepare();

    QTemporaryDir temp;
    const QString dir = keep.isEmpty() ? temp.path() : keep;
    QDir().mkpath(dir);
    std::vector<Writer> writers = {
        {"ours",
         [](const report::Document& d, const QString& p) { return report::writePdf(d, p); },
         {},
         -1,
         dir + QStringLiteral("/ours.pdf")},
        {"qt", writeQtPdf, {}, -1, dir + QStringLiteral("/qt.pdf")},
#ifdef ORBIS_BENCH_CAIRO
        {"cairo", bench::writeCairoPdf, {}, -1, dir + QStringLiteral("/cairo.pdf")},
#endif
    };
    // in turns, so that a busy moment of the machine falls on all of them alike
    for (int r = 0; r < runs; ++r)
        for (Writer& w : writers) {
            QElapsedTimer t;
            t.start();
            if (!w.write(doc, w.path)) std::fprintf(stderr, "%s: the PDF was not written\n", w.name);
            w.ms.push_back(t.nsecsElapsed() / 1e6);
            w.kb = double(QFile(w.path).size()) / 1024;
        }

    const std::vector<QStringList> reference = wordsByPage(writers.front().path);
    bool same = int(reference.size()) == doc.pageCount();
    std::printf("period %s .. %s, %d pages, %d runs, medians\n", qPrintable(from.toString(Qt::ISODate)),
                qPrintable(to.toString(Qt::ISODate)), doc.pageCount(), runs);
    for (Writer& w : writers) {
        const std::vector<QStringList> words = &w == &writers.front() ? reference : wordsByPage(w.path);
        int differ = 0;
        for (size_t i = 0; i < std::max(words.size(), reference.size()); ++i)
            if (i >= words.size() || i >= reference.size() || words[i] != reference[i]) ++differ;
        same = same && differ == 0;
        std::printf("%-6s %8.0f ms %9.0f KB   pdftotext: %zu pages, %d differing from ours\n", w.name, median(w.ms), w.kb, words.size(),
                    differ);
    }
    auto figure = [&](const char* name, bool size) {
        for (Writer& w : writers)
            if (std::strcmp(w.name, name) == 0) return size ? w.kb : median(w.ms);
        return -1.0;
    };
    std::printf("RESULT pdf %.0f %.0f %.0f %d %.0f %.0f %.0f %d\n", figure("ours", false), figure("qt", false), figure("cairo", false),
                doc.pageCount(), figure("ours", true), figure("qt", true), figure("cairo", true), same ? 1 : 0);
    return 0;
}
