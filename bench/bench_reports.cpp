// The detailed report by workers for a month of a generated plant: its statements opened as the
// reports window opens them, beside the rows' statement through bare libpq; then the pages laid out (prepare) and written to a PDF file. Each measured on its own.
//   scripts/generate-plant ... ; bench_reports "<ODBC-style connection string>" [YYYY-MM]
// Without a month the one with the most shift records is taken.
#include "BenchArgs.h"
#include "RatioReporter.h"
#include "core/DataModule.h"
#include "platform/db/Params.h"
#include "platform/db/SqlText.h"
#include "platform/report/Output.h"
#include "reports/ReportKit.h"
#include "reports/WorkersDetailedReport.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

namespace {

QString odbc;
QDate from, to;

struct Month {
    app::DataModule dm;
    db::Query wReport{&dm.connection};
    db::Query workers{&dm.connection};
    report::Report rep;
    Month()
    {
        dm.connection.setConnectionString(odbc);
        dm.connection.open();
        if (!from.isValid()) {
            db::Query lookup(&dm.connection);
            lookup.setSql(QStringLiteral(
                "select date_trunc('month', data)::date m from accounts_dep.smena group by 1 order by count(*) desc limit 1"));
            lookup.open();
            from = lookup.fieldByName(QStringLiteral("m")).asDate();
            to = from.addMonths(1);
            lookup.close();
        }
        wReport.setSqlLines(app::sql::workersDetailedReportRows);
        workers.setSqlLines(app::sql::workersDetailedReportWorkers);
        app::setPeriodParams(wReport, from, to);
        app::setPeriodParams(workers, from, to);
        workers.open();
        app::layOutDetailedReportByWorkers(rep, wReport, workers)->text =
            app::reportTitle(QStringLiteral("   Детальный отчет по рабочим за период с "), from, to);
    }
};

// As the reports window opens the report: the workers' hourly works, then the rows as they come, to the last.
void openAsTheReportDoes(Month& m)
{
    m.workers.close();
    m.wReport.close();
    m.workers.open();
    m.wReport.openStreaming();
    m.wReport.fetchAll();
}

void BM_Statement(benchmark::State& st)
{
    Month m;
    for (auto _ : st) openAsTheReportDoes(m);
    st.counters["rows"] = m.wReport.recordCount();
}

// The same text and values through bare libpq, JIT off as well.
void BM_StatementLibpq(benchmark::State& st)
{
    Month m;
    pg_conn* c = m.dm.connection.raw();
    const db::ParsedSql parsed = db::parseNamedParams(m.wReport.sql());
    std::vector<QByteArray> texts;
    std::vector<const char*> values;
    std::vector<unsigned int> types;
    for (const QString& name : parsed.names) {
        texts.push_back(m.wReport.paramByName(name).wireText());
        types.push_back(m.wReport.paramByName(name).typeOid());
    }
    for (const QByteArray& t : texts) values.push_back(t.constData());
    const QByteArray sql = parsed.text.toUtf8();
    for (auto _ : st) {
        PQclear(PQexec(c, "begin; set local jit = off"));
        PGresult* r = PQexecParams(c, sql.constData(), int(values.size()), types.data(), values.data(), nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) st.SkipWithError(PQresultErrorMessage(r));
        st.counters["rows"] = PQntuples(r);
        PQclear(r);
        PQclear(PQexec(c, "commit"));
    }
}

void BM_Prepare(benchmark::State& st)
{
    Month m;
    m.wReport.open();
    for (auto _ : st) benchmark::DoNotOptimize(m.rep.prepare().pageCount());
    st.counters["rows"] = m.wReport.recordCount();
    st.counters["pages"] = m.rep.pageCount();
}

void BM_WritePdf(benchmark::State& st)
{
    Month m;
    m.wReport.open();
    m.rep.prepare();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    for (auto _ : st) {
        QString error;
        if (!report::writePdf(m.rep.document(), path, &error)) st.SkipWithError(error.toStdString().c_str());
    }
    st.counters["pages"] = m.rep.pageCount();
    st.counters["pdf_kb"] = double(QFile(path).size()) / 1024;
}

// What the user waits for: the statement, the pages and the PDF, one after another.
void BM_Whole(benchmark::State& st)
{
    Month m;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    for (auto _ : st) {
        openAsTheReportDoes(m);
        m.rep.prepare();
        report::writePdf(m.rep.document(), path);
    }
    st.counters["pages"] = m.rep.pageCount();
}

BENCHMARK(BM_Statement)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_StatementLibpq)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_Prepare)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_WritePdf)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();
BENCHMARK(BM_Whole)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QString when;
    if (!takeBenchArgs(argc, argv, "YYYY-MM", odbc, when)) return 2;
    from = monthArg(when);
    if (from.isValid()) to = from.addMonths(1);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // fonts for the PDF
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter("BM_Statement", "BM_StatementLibpq",
                           [](double ours, double raw) { std::printf("statement through Query / bare libpq: %.2f\n", ours / raw); });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("period %s .. %s\n", qPrintable(from.toString(Qt::ISODate)), qPrintable(to.toString(Qt::ISODate)));
    return 0;
}
