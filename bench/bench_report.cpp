// The printed monthly timesheet of a large month: opening its query, laying it out into pages
// (prepare) and writing those pages to a PDF file, each measured on its own.
//   scripts/generate-plant ... ; bench_report "<ODBC-style connection string>" [YYYY-MM]
// Without a month the one with the most timesheet rows is taken.
#include "BenchArgs.h"
#include "core/DataModule.h"
#include "platform/report/Output.h"
#include "timesheets/PrintedTimesheet.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Set by main before any benchmark runs; every Month fixture connects with it.
QString odbc;
// A month of 0 means none came from the command line; the first Month built then fills both from
// the database, and every later fixture reuses them.
int month = 0, year = 0;

// Fixture each benchmark builds outside its timed loop: it connects, settles the month, binds it
// into the query's parameters and lays the report out over that query.
struct Month {
    app::DataModule dm;
    db::Query hTabel{&dm.connection};
    report::Report rep;
    Month()
    {
        dm.connection.setConnectionString(odbc);
        dm.connection.open();
        if (month == 0) {
            // Columns follow the select order, so column 0 is the year and column 1 the month.
            const db::Result busiest =
                dm.connection.exec("select year, month from accounts_dep.h_tabel group by year, month order by count(*) desc limit 1");
            year = int(busiest.integer(0, 0));
            month = int(busiest.integer(0, 1));
        }
        hTabel.setSqlLines(app::sql::monthSums);
        hTabel.paramByName(QStringLiteral("mnth")).setAsInteger(month);
        hTabel.paramByName(QStringLiteral("yea")).setAsInteger(year);
        // The title carries no padding: month 3 gives "3." followed by the year.
        app::layOutPrintedTimesheet(rep, hTabel)->text = QStringLiteral("%1.%2").arg(month).arg(year);
    }
};

void BM_OpenQuery(benchmark::State& st)
{
    Month m;
    // The row count is read after the loop, from the last reopen.
    for (auto _ : st) m.hTabel.reopen();
    st.counters["rows"] = m.hTabel.recordCount();
}

void BM_Prepare(benchmark::State& st)
{
    Month m;
    // Opened once before the loop so that only the layout is timed; DoNotOptimize keeps the page
    // count from being dropped.
    m.hTabel.open();
    for (auto _ : st) benchmark::DoNotOptimize(m.rep.prepare().pageCount());
    st.counters["rows"] = m.hTabel.recordCount();
    st.counters["pages"] = m.rep.pageCount();
    size_t items = 0;
    // Counts the layout items over all pages of the last prepared document.
    for (const report::Page& p : m.rep.document().pages) items += p.items.size();
    st.counters["items"] = double(items);
}

void BM_WritePdf(benchmark::State& st)
{
    Month m;
    m.hTabel.open();
    // Prepared once so that only writing is timed; every iteration overwrites the same file, and
    // its size after the loop gives pdf_kb.
    m.rep.prepare();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tabel.pdf"));
    for (auto _ : st) {
        QString error;
        if (!report::writePdf(m.rep.document(), path, &error)) st.SkipWithError(error.toStdString().c_str());
    }
    st.counters["pages"] = m.rep.pageCount();
    st.counters["pdf_kb"] = double(QFile(path).size()) / 1024;
}

// Wall time is used because the database server's work is not in this process's CPU time.
BENCHMARK(BM_OpenQuery)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_Prepare)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_WritePdf)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QString when;
    // Returns 2 when the arguments cannot be taken.
    if (!takeBenchArgs(argc, argv, "YYYY-MM", odbc, when)) return 2;
    // An absent or invalid month leaves month at 0, so the fixture picks the busiest one.
    if (const QDate m = monthArg(when); m.isValid()) {
        year = m.year();
        month = m.month();
    }
    // The offscreen platform lets QApplication start without a display; a value already set is
    // kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // fonts for the PDF
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // %02d pads the month, so month 3 prints as 03.
    std::printf("month %02d.%d\n", month, year);
    return 0;
}
