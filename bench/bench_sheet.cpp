// A monthly timesheet of 10,000 workers exported to a workbook: 36 columns a row (name, day or
// night, 31 days, hours, pay, pay per hour) written with WorkbookWriter::write and saved by
// WorkbookWriter::show(), against the same cells with the same types and formats written with bare
// libxlsxwriter, in the same run. The spreadsheet program is not started (a hook takes the path).
//   bench_sheet [Google Benchmark options]
#include "export/WorkbookWriter.h"
#include "platform/sheet/Desktop.h"
#include "platform/sheet/Workbook.h"

#include "RatioReporter.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <xlsxwriter.h>

#include <cstdio>

namespace {

constexpr int kRows = 10000;
constexpr int kColumns = 36;

// What the export loop has in hand for each cell: the text as the formatters wrote it and the
// cell's format. The raw writer gets the same cells already as UTF-8 or as numbers, which is the
// least work libxlsxwriter can be given.
struct Table {
    std::vector<QString> texts; // row-major, kRows × kColumns
    std::vector<QByteArray> utf8;
    std::vector<double> numbers;
    std::vector<bool> isNumber;
    std::vector<double> widths; // per column, as fitted
    QChar point;
};

bool asText(int column) { return column <= 2; } // name and day/night

Table makeTable()
{
    static const char* names[] = {"Иванов", "Петров", "Сидоров", "Кузнецов", "Смирнов", "Ёжиков", "Д'Артаньян"};
    Table t;
    t.point = sheet::systemDecimalPoint();
    const auto num = [&](double v) {
        QString s = QString::number(v, 'g', 15);
        s.replace(u'.', t.point);
        return s;
    };
    for (int r = 0; r < kRows; ++r) {
        double hours = 0, pay = 0;
        for (int c = 1; c <= kColumns; ++c) {
            QString s;
            if (c == 1)
                s = QStringLiteral("%1 %2.%3. %4")
                        .arg(QString::fromUtf8(names[r % 7]))
                        .arg(QChar(0x0410 + r % 32))
                        .arg(QChar(0x0410 + r % 29))
                        .arg(r);
            else if (c == 2) s = r % 3 ? QStringLiteral("день") : QStringLiteral("ночь");
            else if (c <= 33) {
                const int day = c - 2;
                const double h = (day + r) % 7 == 0 ? 0 : ((day + r) % 5 == 0 ? 7.5 : 8);
                hours += h;
                pay += h * 187.45;
                s = h == 0 ? QString() : num(h);
            } else if (c == 34) s = num(hours);
            else if (c == 35) s = num(pay);
            else s = num(hours ? pay / hours : 0);
            t.texts.push_back(s);
        }
    }
    t.widths.assign(kColumns, 0);
    for (size_t i = 0; i < t.texts.size(); ++i) {
        const int c = int(i % kColumns) + 1;
        const sheet::Value v = asText(c) ? sheet::Value{} : sheet::readValue(t.texts[i], t.point);
        t.utf8.push_back(t.texts[i].toUtf8());
        t.numbers.push_back(v.number);
        t.isNumber.push_back(v.isNumber);
        t.widths[size_t(c - 1)] = std::max(t.widths[size_t(c - 1)], sheet::textWidth(t.texts[i], false));
    }
    return t;
}

const Table& table()
{
    static const Table t = makeTable();
    return t;
}

QTemporaryDir& folder()
{
    static QTemporaryDir d;
    return d;
}

void clearFolder(benchmark::State& st)
{
    st.PauseTiming();
    QDir(folder().path()).removeRecursively();
    QDir().mkpath(folder().path());
    st.ResumeTiming();
}

void BM_WorkbookWriter(benchmark::State& st)
{
    const Table& t = table();
    qputenv("ORBIS_EXPORT_DIR", folder().path().toUtf8());
    sheet::OpenerHook hook([](const QString&) { return true; });
    for (auto _ : st) {
        app::WorkbookWriter h;
        h.setName(QStringLiteral("Табель"));
        if (!h.open()) st.SkipWithError("no exports folder");
        size_t i = 0;
        for (int r = 1; r <= kRows; ++r)
            for (int c = 1; c <= kColumns; ++c) h.write(c, r + 2, t.texts[i++], {.asText = asText(c), .autoFit = true});
        if (!h.show()) st.SkipWithError("not saved");
        clearFolder(st);
    }
    st.SetItemsProcessed(st.iterations() * kRows * kColumns);
}

void rawWorkbook(benchmark::State& st, bool constantMemory)
{
    const Table& t = table();
    const QByteArray path = QFile::encodeName(folder().filePath(QStringLiteral("raw.xlsx")));
    for (auto _ : st) {
        lxw_workbook_options options{};
        options.constant_memory = constantMemory;
        lxw_workbook* wb = workbook_new_opt(path.constData(), &options);
        lxw_worksheet* ws = workbook_add_worksheet(wb, "Лист1");
        lxw_format* text = workbook_add_format(wb);
        format_set_num_format(text, "@");
        size_t i = 0;
        for (int r = 1; r <= kRows; ++r)
            for (int c = 1; c <= kColumns; ++c, ++i) {
                if (t.utf8[i].isEmpty()) continue;
                if (t.isNumber[i]) worksheet_write_number(ws, lxw_row_t(r + 1), lxw_col_t(c - 1), t.numbers[i], nullptr);
                else worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c - 1), t.utf8[i].constData(), asText(c) ? text : nullptr);
            }
        for (int c = 0; c < kColumns; ++c) worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), t.widths[size_t(c)], nullptr);
        if (workbook_close(wb) != LXW_NO_ERROR) st.SkipWithError("not saved");
        clearFolder(st);
    }
    st.SetItemsProcessed(st.iterations() * kRows * kColumns);
}

void BM_RawLibxlsxwriter(benchmark::State& st) { rawWorkbook(st, false); }
void BM_RawLibxlsxwriterConstantMemory(benchmark::State& st) { rawWorkbook(st, true); }

BENCHMARK(BM_RawLibxlsxwriter)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_RawLibxlsxwriterConstantMemory)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_WorkbookWriter)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    table();
    RatioReporter reporter("BM_WorkbookWriter", "BM_RawLibxlsxwriter", [](double ours, double raw) {
        std::printf("10,000 rows x 36 columns: %.0f ms, ratio to bare libxlsxwriter %.3f (goal 1.5)\n", ours, ours / raw);
    });
    benchmark::RunSpecifiedBenchmarks(&reporter);
    return 0;
}
