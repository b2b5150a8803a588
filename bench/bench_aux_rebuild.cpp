// "Перестроить" of the timesheet by worker: the month's rows of hourly works rebuilt by one grouped
// statement in one transaction against the day loop the timesheet used to run (a count and an
// update or insert per worker, kind, day or night, group and day, each statement committed on its
// own), on a generated plant. Both write the same rows (compared first, in transactions rolled
// back), so each run starts from what the last one left. Then the time to open each timesheet by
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
QDate month = QDate::currentDate().addMonths(-1);   // the last whole month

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
void BM_AuxRebuildDayByDay(benchmark::State& st)
{
    rebuild(st, [](db::Connection& c) { app::rebuildWorkRowsDayByDay(c, month.month(), month.year()); });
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
BENCHMARK(BM_AuxRebuildDayByDay)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_Open_PieceworkRows)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Open_AuxiliaryRows)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Open_AveragePieceworkRows)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Open_GeneralRows)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Open_Totals)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Open_AuxiliaryRowsByGroup)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Open_AveragePieceworkRowsByGroup)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The month's rows of hourly works as one text, to compare the two rebuilds.
QByteArray monthRows(db::Connection& c)
{
    QString days;
    for (int d = 1; d <= 31; ++d) days += QStringLiteral(", coalesce(d%1::text, '-')").arg(d);
    const db::Result r = c.exec(QStringLiteral("select string_agg(r, E'\\n' order by r) from (select concat_ws(' ', w_id, i_type, i_night, id_nom, smena%1) r"
                                         " from accounts_dep.h_tabel where smena=0 and month=%2 and year=%3) x")
                              .arg(days).arg(month.month()).arg(month.year()).toUtf8());
    return r.bytes(0, 0);
}

// Both rebuilds write the same rows (checked before anything is timed).
void compareRows()
{
    db::Connection c;
    c.setConnectionString(odbc);
    c.open();
    QByteArray ours, loop;
    {
        db::Transaction tx(c);
        app::rebuildWorkRows(c, month.month(), month.year());
        ours = monthRows(c);
    }
    {
        db::Transaction tx(c);
        app::rebuildWorkRowsDayByDay(c, month.month(), month.year());
        loop = monthRows(c);
    }
    std::printf("rows of hourly works in the month: %lld; the two rebuilds write %s rows\n", ours.count('\n') + (ours.isEmpty() ? 0LL : 1LL),
                ours == loop ? "identical" : "DIFFERENT");
}

} // namespace

int main(int argc, char** argv)
{
    QString when;
    if (!takeBenchArgs(argc, argv, "YYYY-MM", odbc, when)) return 2;
    if (!when.isEmpty()) month = monthArg(when);
    benchmark::Initialize(&argc, argv);
    std::printf("month %02d.%d\n", month.month(), month.year());
    compareRows();
    RatioReporter reporter("BM_AuxRebuild", "BM_AuxRebuildDayByDay", [](double ours, double raw) {
        std::printf("rebuild of the month's rows of hourly works: %.1f ms; the day loop: %.1f ms (%.1f times as long)\n", ours, raw,
                    raw / ours);
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return 0;
}
