// "Расчитать ср.сд." of the auxiliary work journal: the month's average-piecework prices, as the
// journal has the server compute them (accounts_dep.compute_average_prices), beside the bare read of
// the month's piece earnings and hours per worker they are made of, on a generated plant, as the
// administrator. Each run is rolled back, so every run prices the same rows.
//   scripts/generate-plant ... ; bench_average_prices "<ODBC-style connection string>" [YYYY-MM]
#include "BenchArgs.h"
#include "core/HourlyWork.h"
#include "platform/db/Connection.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

QString odbc;
QDate month = QDate::currentDate().addMonths(-1); // the last whole month

// Runs one way of pricing the month; the server's settings as they are.
template <typename Run>
void price(benchmark::State& st, Run run)
{
    db::Connection c;
    c.setConnectionString(odbc);
    c.open();
    long long rows = 0;
    for (auto _ : st) {
        db::Transaction tx(c); // never committed: every run prices the same rows
        rows = run(c);
    }
    st.counters["works"] = double(rows);
}

// What "Расчитать ср.сд." runs.
void BM_AveragePrices(benchmark::State& st)
{
    price(st, [](db::Connection& c) { return app::computeAveragePrices(c, month.month(), month.year()); });
}
// What the pricing must read at the least: the month's piece earnings and hours per worker.
void BM_AveragePricesBareRead(benchmark::State& st)
{
    price(st, [](db::Connection& c) {
        const QDate first(month.year(), month.month(), 1);
        return c
            .exec(QStringLiteral("select s.w_id, sum((s.kol_vo - s.brak) * s.cena), sum(s.time) from accounts_dep.smena s"
                                 " where s.data >= $1 and s.data < $2 group by s.w_id"),
                  {first, first.addMonths(1)})
            .rows();
    });
}

BENCHMARK(BM_AveragePrices)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_AveragePricesBareRead)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QString when;
    if (!takeBenchArgs(argc, argv, "YYYY-MM", odbc, when)) return 2;
    if (!when.isEmpty()) month = monthArg(when);
    benchmark::Initialize(&argc, argv);
    std::printf("month %02d.%d\n", month.month(), month.year());
    RatioReporter reporter("BM_AveragePrices", "BM_AveragePricesBareRead", [](double ours, double raw) {
        std::printf("average prices of the month: %.1f ms; the bare read of the month's earnings and hours: %.1f ms (%.2f times that)\n",
                    ours, raw, ours / raw);
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return 0;
}
