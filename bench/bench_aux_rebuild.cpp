// "Перестроить" of the timesheet by worker: the month's rows of hourly works rebuilt by the server
// in one call (accounts_dep.rebuild_work_rows), beside the bare grouped read of the works those rows
// are made of, on a generated plant, as the administrator. Then the time to open each timesheet by
// worker and by group on that month.
//   scripts/generate-plant ... ; bench_aux_rebuild "<ODBC-style connection string>" [YYYY-MM]
#include "BenchArgs.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "timesheets/MonthChoice.h"
#include "timesheets/EarningsTimesheetWindow.h"
#include "timesheets/GroupTimesheetWindow.h"
#include "core/HourlyWorkRows.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

QString odbc;
QDate month = QDate::currentDate().addMonths(-1); // the last whole month

template <typename Run>
void rebuild(benchmark::State& st, Run run)
{
    db::Connection c;
    c.setConnectionString(odbc);
    c.open();
    for (auto _ : st) run(c);
}

void BM_AuxRebuild(benchmark::State& st)
{
    rebuild(st, [](db::Connection& c) { app::rebuildWorkRows(c, month.month(), month.year()); });
}
// What the rebuild must read at the least: the month's works grouped by worker, kind, day or night,
// group and day.
void BM_AuxRebuildBareRead(benchmark::State& st)
{
    rebuild(st, [](db::Connection& c) {
        const QDate first(month.year(), month.month(), 1);
        c.exec(QStringLiteral("select f.id_p, f.id_o, f.i_night, f.id_nom, f.d_date, sum(f.cnt) from accounts_dep.fatigue f"
                              " where f.d_date >= $1 and f.d_date < $2 group by 1, 2, 3, 4, 5"),
               {first, first.addMonths(1)});
    });
}

// Opening a timesheet statement on the month, as the window does.
void open(benchmark::State& st, const QStringList& lines)
{
    db::Connection c;
    c.setConnectionString(odbc);
    c.open();
    db::Query q(&c);
    app::prepareMonthStatements(&c, {{&q, lines.join(u'\n')}});
    app::setMonthParams(q, month.month(), month.year());
    for (auto _ : st) {
        q.close();
        q.open();
    }
    st.counters["rows"] = q.recordCount();
}

void BM_Open_PieceworkRows(benchmark::State& st) { open(st, app::sql::pieceworkRows); }
void BM_Open_AuxiliaryRows(benchmark::State& st) { open(st, app::sql::auxiliaryRows); }
void BM_Open_AveragePieceworkRows(benchmark::State& st) { open(st, app::sql::averagePieceworkRows); }
void BM_Open_GeneralRows(benchmark::State& st) { open(st, app::sql::generalRows); }
void BM_Open_Totals(benchmark::State& st) { open(st, {app::sql::totalAmount}); }
void BM_Open_AuxiliaryRowsByGroup(benchmark::State& st) { open(st, app::sql::rowsByGroup(app::HourlyWorkKind::Auxiliary)); }
void BM_Open_AveragePieceworkRowsByGroup(benchmark::State& st) { open(st, app::sql::rowsByGroup(app::HourlyWorkKind::AveragePiecework)); }

BENCHMARK(BM_AuxRebuild)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_AuxRebuildBareRead)->Unit(benchmark::kMillisecond)->Iterations(5)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_Open_PieceworkRows)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Open_AuxiliaryRows)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Open_AveragePieceworkRows)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Open_GeneralRows)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Open_Totals)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Open_AuxiliaryRowsByGroup)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Open_AveragePieceworkRowsByGroup)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QString when;
    if (!takeBenchArgs(argc, argv, "YYYY-MM", odbc, when)) return 2;
    if (!when.isEmpty()) month = monthArg(when);
    benchmark::Initialize(&argc, argv);
    std::printf("month %02d.%d\n", month.month(), month.year());
    RatioReporter reporter("BM_AuxRebuild", "BM_AuxRebuildBareRead", [](double ours, double raw) {
        std::printf("rebuild of the month's rows of hourly works: %.1f ms; the bare grouped read of its works: %.1f ms (%.2f times that)\n",
                    ours, raw, ours / raw);
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return 0;
}
