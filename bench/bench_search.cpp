// Typing into a reference list's search box: each keystroke refilters the list on the client and
// the grid shows the rows left. Measured over 10,000 workers against asking the server for the same
// rows with bare libpq, in the same run.
//   bench_search "<ODBC-style connection string>"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/ListKit.h"

#include <QApplication>
#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Set from argv[1] in main before the benchmarks run.
QString odbc;

// Surnames cycle through seven by g % 7 + 1: g = 1 picks the second, g = 6 the seventh, which
// holds an apostrophe. The trailing g makes every fio distinct.
const char* kWorkers = "select g as id, (array['Иванов','Ивлев','Петров','Сидоров','Кузнецов','Смирнов','Д''Артаньян'])[g % 7 + 1]"
                       " || ' ' || chr(1040 + g % 32) || '.' || chr(1040 + g % 29) || '. ' || g as fio,"
                       " 'Цех ' || (g % 9) as s_staffpos_hl from generate_series(1, 10000) g order by fio";

// What a user types and then clears, one keystroke at a time.
const QStringList kTyping = {"И", "Ив", "Ива", "Иван", "Ива", "Ив", "И", "", "Д", "Д'", "Д'А", "Д'", "Д", ""};

// Sends a fresh statement per keystroke, the prefix passed as a parameter so the apostrophe needs
// no quoting.
void BM_ServerLikePerKeystroke(benchmark::State& st)
{
    db::Connection c;
    c.setConnectionString(odbc);
    c.open();
    for (auto _ : st)
        for (const QString& t : kTyping) {
            // The rewrite turns the tail "g order by fio" into "g where true) w where fio like $1
            // || '%' order by fio", with "select * from (" prepended, so the outer select filters
            // and orders. An empty t gives the pattern '%', matching all rows.
            const QString sql = QString::fromUtf8(
                QByteArray(kWorkers).replace(" order by", " where true) w where fio like $1 || '%' order by").prepend("select * from ("));
            const db::Result r = c.exec(sql, {t});
            benchmark::DoNotOptimize(r.rows());
        }
    // Items are keystrokes, 14 per iteration, so the rate reads as keystrokes per second.
    st.SetItemsProcessed(st.iterations() * kTyping.size());
}

// Loads the rows once; each keystroke only refilters them on the client.
void BM_SearchBoxPerKeystroke(benchmark::State& st)
{
    db::Connection c;
    c.setConnectionString(odbc);
    c.open();
    db::Query workers(&c);
    workers.setSql(QString::fromUtf8(kWorkers));
    workers.open();
    ui::DataGrid grid;
    grid.setColumns({{QStringLiteral("fio"), QStringLiteral("ФИО")}, {QStringLiteral("s_staffpos_hl"), QStringLiteral("Должность")}});
    grid.setQuery(&workers);
    // Shown so that the grid has rows to lay out and paint when events are processed.
    grid.resize(500, 400);
    grid.show();
    for (auto _ : st)
        for (const QString& t : kTyping) {
            ui::applySearch(workers, QStringLiteral("fio"), t);
            // Lets the grid react to the new filter inside the timed loop.
            QApplication::processEvents();
            benchmark::DoNotOptimize(workers.recordCount());
        }
    st.SetItemsProcessed(st.iterations() * kTyping.size());
}

BENCHMARK(BM_ServerLikePerKeystroke)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_SearchBoxPerKeystroke)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);


} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s \"DATABASE=..;SERVER=..;PORT=..;UID=..;PWD=..\"\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    odbc = QString::fromLocal8Bit(argv[1]);
    // Drops the connection string: {prog, conn, --opt} becomes {prog, --opt} with argc 2, so
    // benchmark::Initialize sees only its own options.
    argv[1] = argv[0];
    --argc;
    ++argv;
    benchmark::Initialize(&argc, argv);
    // ours covers all 14 keystrokes of one iteration, hence the division by kTyping.size(); the
    // limit of 20 is only printed, not enforced.
    RatioReporter reporter("BM_SearchBoxPerKeystroke", "BM_ServerLikePerKeystroke", [](double ours, double raw) {
        std::printf("median per keystroke %.2f ms (limit 20), ratio to asking the server %.3f\n", ours / double(kTyping.size()),
                    ours / raw);
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return 0;
}
