// Rebuilding a month of timesheet rows from its records: the way the window runs it (one call of
// the server's rebuild) beside the bare grouped read of the records those rows are made of, both on
// the same month of a generated plant, as the administrator; then the
// shift-time timesheet's other long commands on that month: "Печать" (the monthly sums opened and
// laid out into pages) and "Excel" (the same sums written into a workbook and saved).
//   scripts/generate-plant ... ; bench_rebuild "<ODBC-style connection string>" [YYYY-MM]
// Without a month the last whole month is taken. The month's rows are rewritten; nothing else
// changes.
//
// Another rebuild joins by a line in `rebuilds` below: the rebuild, its bare read and the statement
// that lists the rows it owns.
#include "BenchArgs.h"
#include "core/DataModule.h"
#include "export/WorkbookWriter.h"
#include "platform/db/Query.h"
#include "platform/sheet/Desktop.h"
#include "core/ShiftRows.h"
#include "timesheets/PrintedTimesheet.h"
#include "timesheets/ShiftTimesheetWindow.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

QString odbc;
QDate month = QDate::currentDate().addMonths(-1); // the last whole month

// One connected data module per benchmark, as the program has one.
struct Program {
    app::DataModule dm;
    Program()
    {
        dm.connection.setConnectionString(odbc);
        dm.connection.open();
    }
};

struct Rebuild {
    std::string name;
    std::function<void(app::DataModule&, int month, int year)> ours; // as the window runs it now
    std::function<void(app::DataModule&, int month, int year)> before; // the bare grouped read of its records
    // The rows this rebuild owns in the month, without their keys, in one order, as one text.
    QString (*rows)(int month, int year);
};

QString shiftRows(int m, int y)
{
    QString days;
    for (int d = 1; d <= 31; ++d) days += QStringLiteral("%1d%2").arg(d > 1 ? QStringLiteral(",") : QString()).arg(d);
    return QStringLiteral(
               "select count(*) as cnt, coalesce(string_agg(concat_ws(':', w_id, smena, i_type, i_night, id_nom, array[%1]::text),"
               " E'\\n' order by w_id, smena), '') as rows from accounts_dep.h_tabel where smena>0 and month=%2 and year=%3")
        .arg(days)
        .arg(m)
        .arg(y);
}

const std::vector<Rebuild> rebuilds = {
    {"ShiftRows", [](app::DataModule& dm, int m, int y) { app::rebuildShiftMonth(dm.connection, m, y); },
     [](app::DataModule& dm, int m, int y) {
         const QDate first(y, m, 1);
         dm.connection.exec(QStringLiteral("select smena, w_id, data, sum(time) from accounts_dep.smena where data >= $1 and data < $2"
                                           " and smena > 0 and w_id is not null group by 1, 2, 3"),
                            {first, first.addMonths(1)});
     },
     shiftRows},
};

// What each way left in the month, by rebuild and way; compared once the runs are over.
struct Written {
    qint64 count = 0;
    QString rows;
};
std::map<std::string, Written> written;

void remember(app::DataModule& dm, const std::string& key, QString (*rows)(int, int))
{
    db::Query q(&dm.connection);
    q.setSql(rows(month.month(), month.year()));
    q.open();
    written[key] = {q.fieldByName(QStringLiteral("cnt")).asInteger(), q.fieldByName(QStringLiteral("rows")).asString()};
}

void runRebuild(benchmark::State& st, const Rebuild& r, bool ours)
{
    Program p;
    for (auto _ : st) (ours ? r.ours : r.before)(p.dm, month.month(), month.year());
    if (ours) {
        remember(p.dm, r.name + "/ours", r.rows);
        st.counters["rows"] = double(written[r.name + "/ours"].count);
    }
}

// The monthly sums of the printed timesheet and the export, opened for the month.
struct Sums : Program {
    db::Query q{&dm.connection};
    Sums()
    {
        q.setSqlLines(app::sql::monthSums);
        q.paramByName(QStringLiteral("mnth")).setAsInteger(month.month());
        q.paramByName(QStringLiteral("yea")).setAsInteger(month.year());
    }
};

// "Печать" up to the preview: the sums opened, the title set, the pages laid out.
void BM_PrintPreparation(benchmark::State& st)
{
    Sums s;
    report::Report rep;
    report::Item* title = app::layOutPrintedTimesheet(rep, s.q);
    for (auto _ : st) {
        s.q.reopen();
        title->text = QStringLiteral("%1.%2 г.").arg(month.month()).arg(month.year());
        benchmark::DoNotOptimize(rep.prepare().pageCount());
    }
    st.counters["workers"] = s.q.recordCount();
    st.counters["pages"] = rep.pageCount();
}

// "Excel": the sums opened, written cell by cell into a new workbook, saved and handed over.
void BM_WorkbookExport(benchmark::State& st)
{
    Sums s;
    QTemporaryDir dir;
    qputenv("ORBIS_EXPORT_DIR", dir.path().toUtf8());
    sheet::OpenerHook opener([](const QString&) { return true; });
    app::WorkbookWriter workbook;
    workbook.setName(QStringLiteral("Табель по времени"));
    for (auto _ : st) {
        s.q.reopen();
        if (!app::exportMonthSums(s.q, QStringLiteral("месяц"), workbook, nullptr)) st.SkipWithError("no workbook");
    }
    st.counters["workers"] = s.q.recordCount();
}

// Console output plus, per rebuild, the two ways' times side by side (medians of repetitions).
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            const bool single = r.run_type == Run::RT_Iteration && r.repetitions <= 1;
            if (single || r.aggregate_name == "median") ms[r.run_name.function_name] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        for (const Rebuild& r : rebuilds) {
            const double ours = ms["BM_" + r.name + "/ours"], before = ms["BM_" + r.name + "/before"];
            if (ours > 0 && before > 0)
                std::printf("%s: %.1f ms; the bare grouped read of its records: %.1f ms (%.2f times that)\n", r.name.c_str(), ours, before,
                            ours / before);
        }
    }
    std::map<std::string, double> ms;
};

} // namespace

int main(int argc, char** argv)
{
    QString when;
    if (!takeBenchArgs(argc, argv, "YYYY-MM", odbc, when)) return 2;
    if (!when.isEmpty()) month = monthArg(when);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv); // fonts for the pages, events for the export's progress

    for (const Rebuild& r : rebuilds) {
        benchmark::RegisterBenchmark(("BM_" + r.name + "/ours").c_str(), [&r](benchmark::State& st) { runRebuild(st, r, true); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3)
            ->Repetitions(3)
            ->ReportAggregatesOnly(true)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("BM_" + r.name + "/before").c_str(), [&r](benchmark::State& st) { runRebuild(st, r, false); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3)
            ->Repetitions(3)
            ->ReportAggregatesOnly(true)
            ->UseRealTime();
    }
    benchmark::RegisterBenchmark("BM_PrintPreparation", BM_PrintPreparation)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_WorkbookExport", BM_WorkbookExport)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->Repetitions(3)
        ->ReportAggregatesOnly(true)
        ->UseRealTime();

    benchmark::Initialize(&argc, argv);
    std::printf("month %02d.%d\n", month.month(), month.year());
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    for (const Rebuild& r : rebuilds) {
        const auto ours = written.find(r.name + "/ours");
        if (ours != written.end()) std::printf("%s: %lld rows written\n", r.name.c_str(), ours->second.count);
    }
    return 0;
}
