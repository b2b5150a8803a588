// Opening a 100,000-row, 25-column result through Query against fetching the same rows
// with bare libpq, in the same run. Prints the time and memory ratios.
//   bench_query "host=127.0.0.1 port=5432 dbname=... user=..."
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>

namespace {

// Filled from argv[1] in main before any benchmark runs; both benchmarks connect with it.
std::string conninfo;

// Both benchmarks run this same text, so the ratios compare like with like: integers, float8,
// numeric, dates, timestamps, char(2) and text, all produced by the server with no table behind
// them.
const char* kSql = "select g as id, g % 1000 as w_id, g % 500 as i_id, g % 2000 as o_id, (g % 50)::integer as kol_vo,"
                   " (g % 3)::integer as brak, (g % 7 + 0.25)::float8 as cena, g % 12 as time, (g % 4 + 1) as smena,"
                   " date '2024-01-01' + (g % 365) as data, timestamp '2024-01-01 08:00' + (g % 1000) * interval '1 minute' as vvod,"
                   " case when g % 3 = 0 then 'ok' else 'no' end::char(2) as ok, 'Работник номер ' || (g % 1000) as fio,"
                   " 'КС-' || (g % 500) as marka, 'Операция ' || (g % 10) as vid, 'Готовая продукция' as nmn, (g % 2) as naimen,"
                   " round((g % 50) * (g % 7 + 0.25)::numeric, 2) as summa, 0::float8 as prize, (g % 5) as color,"
                   " 0::numeric(15,0) as id_doc, 0::numeric(15,0) as id_doc_item, 0::float8 as f_gds_qty_use,"
                   " 0::numeric(15,0) as id_gds_use, 0::numeric(15,0) as id_cons_use"
                   " from generate_series(1, 100000) g";

// Set on every iteration, so they hold the last result's size when the reporter's callback reads
// them after all runs; if rawBytes stays 0, the memory ratio prints as 0.
size_t rawBytes = 0, queryBytes = 0;

void BM_BareLibpq(benchmark::State& st)
{
    // Connected once, outside the timed loop, so only the statement and its result are timed.
    PGconn* c = PQconnectdb(conninfo.c_str());
    for (auto _ : st) {
        PGresult* r = PQexec(c, kSql);
        // On a failed statement the benchmark is skipped with the server's message, and rawBytes
        // keeps whatever it held before.
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            st.SkipWithError(PQresultErrorMessage(r));
            break;
        }
        benchmark::DoNotOptimize(PQntuples(r));
        rawBytes = PQresultMemorySize(r);
        PQclear(r);
    }
    PQfinish(c);
}

void BM_QueryOpen(benchmark::State& st)
{
    db::Connection c;
    c.setConnectionString(QString::fromStdString(conninfo));
    // conninfo is libpq style; translate the few keys into the ODBC form the program uses
    QString odbc;
    for (const QString& kv : QString::fromStdString(conninfo).split(u' ', Qt::SkipEmptyParts)) {
        const QString k = kv.section(u'=', 0, 0), v = kv.section(u'=', 1);
        if (k == u"host") odbc += QStringLiteral("SERVER=") + v + u';';
        else if (k == u"port") odbc += QStringLiteral("PORT=") + v + u';';
        else if (k == u"dbname") odbc += QStringLiteral("DATABASE=") + v + u';';
        else if (k == u"user") odbc += QStringLiteral("UID=") + v + u';';
        else if (k == u"password") odbc += QStringLiteral("PWD=") + v + u';';
    }
    c.setConnectionString(odbc);
    c.open();
    db::Query q(&c);
    q.setSql(QString::fromUtf8(kSql));
    for (auto _ : st) {
        // Opening fetches every row into the Query, so that work is timed; memoryUsage is read
        // while the rows are still held.
        q.open();
        benchmark::DoNotOptimize(q.recordCount());
        queryBytes = q.memoryUsage();
        q.close();
    }
}

// Wall-clock time, because the server's share of the work is not the process's CPU time.
BENCHMARK(BM_BareLibpq)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();
BENCHMARK(BM_QueryOpen)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();


} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s \"host=... port=... dbname=... user=...\" [benchmark options]\n", argv[0]);
        return 2;
    }
    // Drops the connection string and moves the program name into its slot, so
    // benchmark::Initialize sees only the name and the benchmark options.
    conninfo = argv[1];
    argv[1] = argv[0];
    --argc;
    ++argv;
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter("BM_QueryOpen", "BM_BareLibpq", [](double ours, double raw) {
        std::printf("time ratio Query/libpq: %.3f (limit 1.3)\nmemory ratio Query/libpq result: %.3f (limit 2.0)\n", ours / raw,
                    rawBytes ? double(queryBytes) / double(rawBytes) : 0.0);
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return 0;
}
