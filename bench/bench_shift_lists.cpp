// The work window's reload of the four shift lists (what activated runs on every return to
// the window) against the same four statements through bare libpq, on a generated plant.
//   scripts/generate-plant ... ; bench_shift_lists "<ODBC-style connection string>" [YYYY-MM-DD]
#include "BenchArgs.h"
#include "core/DataModule.h"
#include "platform/db/SqlText.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

QString odbc;
QDate day = QDate::currentDate();

long rssKb()
{
    std::ifstream f("/proc/self/status");
    std::string line;
    while (std::getline(f, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    return 0;
}

void BM_BareLibpqFourLists(benchmark::State& st)
{
    app::DataModule dm;
    dm.connection.setConnectionString(odbc);
    dm.connection.open();
    std::vector<QByteArray> texts;
    for (int s = 1; s <= 4; ++s) texts.push_back(db::parseNamedParams(dm.shiftRecords(s).sql()).text.toUtf8());
    const QByteArray date = (day.toString(Qt::ISODate) + QStringLiteral(" 00:00:00")).toUtf8();
    const char* values[] = {date.constData(), "ta"};
    const Oid types[] = {1114, 0};
    for (auto _ : st)
        for (const QByteArray& t : texts) {
            PGresult* r = PQexecParams(dm.connection.raw(), t.constData(), 2, types, values, nullptr, nullptr, 0);
            benchmark::DoNotOptimize(PQntuples(r));
            PQclear(r);
        }
}

void BM_ReloadOnActivation(benchmark::State& st)
{
    app::DataModule dm;
    dm.connection.setConnectionString(odbc);
    dm.connection.open();
    for (int s = 1; s <= 4; ++s) dm.shiftRecords(s).paramByName(QStringLiteral("ok")).setAsString(QStringLiteral("ta"));
    long before = 0;
    int n = 0;
    for (auto _ : st) {
        for (int s = 1; s <= 4; ++s) {
            db::Query& q = dm.shiftRecords(s);
            q.close();
            q.setFiltered(false);
            q.paramByName(QStringLiteral("data")).setAsDateTime(QDateTime(day, QTime(0, 0)));
            q.open();
        }
        if (++n == 10) before = rssKb();
    }
    st.counters["rows"] =
        dm.shift1Records.recordCount() + dm.shift2Records.recordCount() + dm.shift3Records.recordCount() + dm.shift4Records.recordCount();
    st.counters["rss_growth_kb"] = double(rssKb() - before);
}

// A date change of the work window: the four lists reopened and "Выходной" asked of the production
// calendar, which reads the date's year anew here every time (as after an edit of the calendar:
// the dearest case; otherwise the year is kept and the question costs nothing).
void BM_DateChangeWithCalendar(benchmark::State& st)
{
    app::DataModule dm;
    dm.connection.setConnectionString(odbc);
    dm.connection.open();
    for (int s = 1; s <= 4; ++s) dm.shiftRecords(s).paramByName(QStringLiteral("ok")).setAsString(QStringLiteral("ta"));
    bool off = false;
    for (auto _ : st) {
        for (int s = 1; s <= 4; ++s) {
            db::Query& q = dm.shiftRecords(s);
            q.close();
            q.paramByName(QStringLiteral("data")).setAsDateTime(QDateTime(day, QTime(0, 0)));
            q.open();
        }
        dm.calendar.forget();
        off = dm.calendar.isDayOff(day);
    }
    benchmark::DoNotOptimize(off);
}

// What the calendar adds to a window that colours days: one year read (the shift-time timesheet
// opens with it; its own statements are timed by bench_rebuild and bench_aux_rebuild).
void BM_CalendarYearRead(benchmark::State& st)
{
    app::DataModule dm;
    dm.connection.setConnectionString(odbc);
    dm.connection.open();
    int days = 0;
    for (auto _ : st) {
        dm.calendar.forget();
        days = dm.calendar.norm(day.year(), day.month()).workingDays;
        for (int d = 1; d <= day.daysInMonth(); ++d) days += dm.calendar.isDayOff(QDate(day.year(), day.month(), d));
    }
    benchmark::DoNotOptimize(days);
}

BENCHMARK(BM_BareLibpqFourLists)->Unit(benchmark::kMillisecond)->Iterations(30)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_ReloadOnActivation)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1000)
    ->Repetitions(1)
    ->UseRealTime()
    ->Name("BM_ReloadOnActivation_1000_memory");
BENCHMARK(BM_ReloadOnActivation)->Unit(benchmark::kMillisecond)->Iterations(30)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_DateChangeWithCalendar)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->UseRealTime();
BENCHMARK(BM_CalendarYearRead)->Unit(benchmark::kMillisecond)->Iterations(200)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();


} // namespace

int main(int argc, char** argv)
{
    QString when;
    if (!takeBenchArgs(argc, argv, "YYYY-MM-DD", odbc, when)) return 2;
    if (!when.isEmpty()) day = QDate::fromString(when, Qt::ISODate);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter("BM_ReloadOnActivation", "BM_BareLibpqFourLists", [](double ours, double raw) {
        std::printf("median reload %.2f ms (limit 50), ratio to bare libpq %.3f (limit 1.3)\n", ours, ours / raw);
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return 0;
}
