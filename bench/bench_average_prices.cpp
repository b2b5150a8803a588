// "Расчитать ср.сд." of the auxiliary work journal: the month's average-piecework prices, by the
// statement the journal runs and by the statement as it used to read (with accounts_dep.izdel
// joined to no condition), on a generated plant. Each run is rolled back, so both price the same
// rows.
//   scripts/generate-plant ... ; bench_average_prices "<ODBC-style connection string>" [YYYY-MM]
#include "BenchArgs.h"
#include "core/HourlyWork.h"
#include "platform/db/Connection.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

QString odbc;
QDate month = QDate::currentDate().addMonths(-1);   // the last whole month

// Runs one way of pricing the month; the server's settings as they are.
template <typename Run>
void price(benchmark::State& st, Run run)
{
    db::Connection c;
    c.setConnectionString(odbc);
    c.open();
    long long rows = 0;
    for (auto _ : st) {
        db::Transaction tx(c);   // never committed: every run prices the same rows
        rows = run(c);
    }
    st.counters["works"] = double(rows);
}

// What "Расчитать ср.сд." runs.
void BM_AveragePrices(benchmark::State& st)
{
    price(st, [](db::Connection& c) { return app::computeAveragePrices(c, month.month(), month.year()); });
}
// The same statement, left to the server's just-in-time compiling (which the program's sessions
// turn off).
void BM_AveragePricesStatementOnly(benchmark::State& st)
{
    price(st, [](db::Connection& c) {
        c.execute(QStringLiteral("set local jit = on"));
        return c.execute(app::averagePriceStatement(month.month(), month.year()));
    });
}
// The statement as it used to read, as it used to run.
void BM_AveragePricesWithItems(benchmark::State& st)
{
    price(st, [](db::Connection& c) { return c.execute(app::averagePriceStatementWithItems(month.month(), month.year())); });
}

BENCHMARK(BM_AveragePrices)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_AveragePricesStatementOnly)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(1)->UseRealTime();
BENCHMARK(BM_AveragePricesWithItems)->Unit(benchmark::kMillisecond)->Iterations(2)->Repetitions(1)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QString when;
    if (!takeBenchArgs(argc, argv, "YYYY-MM", odbc, when)) return 2;
    if (!when.isEmpty()) month = monthArg(when);
    benchmark::Initialize(&argc, argv);
    std::printf("month %02d.%d\n", month.month(), month.year());
    RatioReporter reporter("BM_AveragePrices", "BM_AveragePricesWithItems", [](double ours, double raw) {
        std::printf("average prices of the month: %.1f ms; the statement as it used to run (items joined): %.1f ms (%.1f times as long)\n",
                    ours, raw, raw / ours);
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return 0;
}
