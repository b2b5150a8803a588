// The reports window and its four printed reports on a small plant whose totals are worked out by
// hand below: the period's bounds, the product-kind filter, sums in group and report footers, the
// hourly-paid works beside piece work, the export of quantities read back from its workbook, the
// limits of the foremen and the warehouse.
#include "core/ShiftRecord.h"
#include "platform/db/Format.h"
#include "platform/report/Preview.h"
#include "platform/report/Report.h"
#include "platform/sheet/Desktop.h"
#include "reports/ReportKit.h"
#include "reports/WorkersReport.h"
#include "reports/ProductsReport.h"
#include "reports/ReportsWindow.h"
#include "reports/WorkersDetailedReport.h"
#include "reports/ProductsDetailedReport.h"
#include "reports/PaySheet.h"
#include "reports/PaySheetWindow.h"
#include "app/LoginWindow.h"
#include "support/ProgramTest.h"
#include "support/XlsxReader.h"

#include <QPushButton>
#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <array>
#include <map>
#include <set>

// Lets gtest print a QString operand of a failed expectation as quoted UTF-8 text rather than as
// raw bytes. It stands outside the anonymous namespace so that argument-dependent lookup from
// gtest's printers can find it.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace testing_support;
using namespace app;

namespace {

// "12.50" with the system's decimal point, as the reports write numbers.
QString n(const char* text)
{
    QString s = QString::fromUtf8(text);
    // replace changes s in place and returns it. Every dot is swapped, so expected texts must use
    // "." only where the report writes a decimal point. On a system whose point is already "." the
    // text comes back unchanged.
    return s.replace(u'.', db::systemDecimalPoint());
}

// The page as lines of text, top to bottom, the texts of each line left to right joined by " | ".
QStringList pageLines(const report::Page& page)
{
    // Items are grouped by the vertical centre, in tenths rounded to the nearest whole. Centres of
    // 12.34 and 12.36 give keys 123 and 124 and so fall on two lines; 12.33 and 12.34 both give
    // 123. The map's ascending keys put the lines in order from the top of the page down.
    std::map<long, std::vector<const report::PlacedItem*>> byLine;
    for (const report::PlacedItem& it : page.items)
        if (!it.text.trimmed().isEmpty()) byLine[std::lround(it.rect.center().y() * 10)].push_back(&it);
    QStringList out;
    for (auto& [y, items] : byLine) {
        // Items sharing one key are put in order by their left edge. The stable sort keeps page
        // order for two items that start at the same x.
        std::stable_sort(items.begin(), items.end(), [](auto* a, auto* b) { return a->rect.x() < b->rect.x(); });
        QStringList texts;
        for (auto* it : items) texts << it->text;
        out << texts.join(QStringLiteral(" | "));
    }
    return out;
}

// The pages are joined in order. Each page's number item falls on its own line, which is why the
// expected lists end in "1".
QStringList documentLines(const report::Document& doc)
{
    QStringList out;
    for (const report::Page& p : doc.pages) out << pageLines(p);
    return out;
}

// Expected lines with "." for the decimal point.
QStringList lines(std::initializer_list<const char*> texts)
{
    QStringList out;
    for (const char* t : texts) out << n(t);
    return out;
}

// The period used by most tests below. Rows dated on `to` or before `from` count nowhere, as
// plantMarch's "out" rows show, so only March 2024 is reported.
const QDate from(2024, 3, 1), to(2024, 4, 1);

// The reports window pressed on a hand-built plant. The ids kept as fields are those that later
// tests alter or look up by value.
class ReportsTest : public ProgramTest {
protected:
    // Андреев: two products, the door in two colours; Борисов: one record on the last day.
    // Hourly works in and out of the door's group, one of a worker without records, and records
    // and works on the "по" date and before the "с" date, which count nowhere.
    void plantMarch()
    {
        // Every amount in the comments is good quantity times price, for example (10 − 1) × 2.5 =
        // 22.50. A work's amount is hours times rate, for example 3 × 100 = 300. The third
        // argument of plant.item is boxes per piece: 0.5 for the door and 2 for the window.
        andreev = plant.worker(QStringLiteral("Андреев А. А."));
        borisov = plant.worker(QStringLiteral("Борисов Б. Б."));
        const qint64 vasiliev = plant.worker(QStringLiteral("Васильев В. В."));
        doors = plant.group(QStringLiteral("Двери"));
        windows = plant.group(QStringLiteral("Окна"));
        const qint64 door = plant.item(QStringLiteral("Дверь ДГ-1"), doors, 0.5);
        const qint64 window = plant.item(QStringLiteral("Окно ОК-2"), windows, 2);
        const qint64 assembly = plant.kind(QStringLiteral("Сборка"));
        const qint64 painting = plant.kind(QStringLiteral("Покраска"));
        doorAssembly = plant.operation(door, assembly, 0, {2.5});
        const qint64 doorPainting = plant.operation(door, painting, 0, {3});
        // The operation's third argument is the product kind. It is 0 for the door's two
        // operations and 1 for the window blank, and the reports print these as "Готовая
        // продукция" and "Заготовки".
        const qint64 windowBlank = plant.operation(window, assembly, 1, {1.2});

        // The first worker's piece work adds up to 22.50 + 12.00 + 15.00 + 6.00 = 55.50 over 8 + 4
        // + 4 + 2 = 18 hours. The colour argument (1 and 9) is what the reports print as "
        // (грунт)" and " (RAL: 9)".
        first = plant.record(from, 1, andreev, doorAssembly, 10, 1, 2.5, 8); // 9 good, 22.50
        plant.record(QDate(2024, 3, 5), 1, andreev, doorPainting, 4, 0, 3, 4, "ok", 1); // primer: 4, 12.00
        plant.record(QDate(2024, 3, 6), 2, andreev, doorPainting, 6, 1, 3, 4, "ok", 9); // RAL 9: 5, 15.00
        plant.record(QDate(2024, 3, 10), 1, andreev, windowBlank, 5, 0, 1.2, 2); // blanks: 5, 6.00
        plant.record(to, 1, andreev, doorAssembly, 100, 0, 2.5, 8); // the "по" date: out
        plant.record(QDate(2024, 3, 31), 3, borisov, doorAssembly, 20, 2, 3, 8); // 18, 54.00
        plant.record(QDate(2024, 2, 29), 1, borisov, doorAssembly, 50, 0, 2.5, 8); // before: out

        // The works in the period add up to 300 + 100 + 480 + 80 + 20 = 980. That is the report's
        // 420 + 560, because vasiliev's 20 counts in the report totals even though he has no
        // records.
        plant.work(QDate(2024, 3, 12), andreev, 7777, doors, 3, 100); // 300 day
        plant.work(QDate(2024, 3, 13), andreev, 7777, windows, 2, 50, true); // 100 night
        plant.work(QDate(2024, 3, 14), andreev, 7778, doors, 4, 120); // 480 day
        plant.work(to, andreev, 7777, doors, 5, 100); // out
        plant.work(QDate(2024, 3, 15), borisov, 7778, windows, 1, 80, true); // 80 night
        plant.work(QDate(2024, 3, 16), vasiliev, 7777, doors, 2, 10); // 20, no records
        plant.work(QDate(2024, 2, 28), vasiliev, 7778, doors, 2, 10); // out
    }

    ReportsWindow* window()
    {
        // The program starts only on first use, so a test can build its plant first. The pickers
        // are set on every call, so each caller reports on March 2024 whatever the window showed
        // before.
        if (!desktop) startProgram();
        ReportsWindow* w = desktop->window<ReportsWindow>();
        w->fromPicker->setDate(from);
        w->toPicker->setDate(to);
        return w;
    }

    // Presses a report button; the preview is closed once its pages are laid out. Answers them.
    const report::Document& press(QPushButton* button, report::Report& rep, db::Query& query)
    {
        // script.then queues a handler for the next modal dialog. click() runs the preview
        // modally, so the handler has already run by the time click returns, and `previewed` shows
        // that it did.
        bool previewed = false;
        script.then([&](QDialog* d) {
            previewed = true;
            auto* preview = qobject_cast<report::PreviewWindow*>(d);
            ASSERT_TRUE(preview);
            EXPECT_EQ(d->objectName(), QStringLiteral("ReportPreview"));
            // The report's rows stay open while the preview shows. Code that reads rows by record
            // index, like detailedFooters, must do so inside this handler.
            EXPECT_TRUE(query.isActive()); // open while the preview shows
            // The preview lays out every page first; only then are the first page's texts read for
            // the title comparison.
            preview->completeLayout();
            // the window is titled after the report: its title without the leading blanks
            EXPECT_EQ(d->windowTitle(), rep.document().pages[0].texts().value(0).trimmed());
            d->close();
        });
        button->click();
        EXPECT_TRUE(previewed);
        // After the preview closes, the rows are closed again and nothing has been recorded in
        // rec. A message shown during the press would make rec.texts() non-empty.
        EXPECT_FALSE(query.isActive()); // closed again after it
        EXPECT_EQ(rec.texts(), QString());
        return rep.document();
    }

    // These are set by plantMarch and stay 0 in tests that build their own plant.
    qint64 andreev = 0, borisov = 0, doors = 0, windows = 0, doorAssembly = 0, first = 0;
};

// `to` is always the first day of the current month and `from` is the first day of the month
// before. Checking 1 and 31 January shows that the year rolls back, for example 2024-01-31 →
// 2023-12-01 to 2024-01-01.
TEST(ReportPeriodTest, DefaultIsThePreviousCalendarMonth)
{
    const struct {
        QDate today, from, to;
    } cases[] = {
        {QDate(2024, 3, 15), QDate(2024, 2, 1), QDate(2024, 3, 1)},
        {QDate(2024, 1, 1), QDate(2023, 12, 1), QDate(2024, 1, 1)},
        {QDate(2024, 1, 31), QDate(2023, 12, 1), QDate(2024, 1, 1)},
        {QDate(2024, 12, 31), QDate(2024, 11, 1), QDate(2024, 12, 1)},
    };
    for (const auto& c : cases) {
        const ReportPeriod p = defaultReportPeriod(c.today);
        EXPECT_EQ(p.from, c.from) << c.today.toString().toStdString();
        EXPECT_EQ(p.to, c.to) << c.today.toString().toStdString();
    }
}

TEST(ReportPeriodTest, ColourNotesAndProductKinds)
{
    // Colour 0 gives a single blank in the printed report but nothing in the export. Any other
    // colour after 1 is printed as a RAL number in the report and as "цвет" in the export.
    EXPECT_EQ(reportColourNote(0), QStringLiteral(" "));
    EXPECT_EQ(reportColourNote(1), QStringLiteral(" (грунт)"));
    EXPECT_EQ(reportColourNote(9), QStringLiteral(" (RAL: 9)"));
    EXPECT_EQ(exportColourNote(0), QString());
    EXPECT_EQ(exportColourNote(-3), QString());
    EXPECT_EQ(exportColourNote(1), QStringLiteral(" (грунт)"));
    EXPECT_EQ(exportColourNote(9), QStringLiteral(" (цвет: 9)"));
    EXPECT_EQ(productKindText(0), QStringLiteral("Готовая продукция"));
    EXPECT_EQ(productKindText(1), QStringLiteral("Заготовки"));
    // Kinds 1 and 2 both read as blanks. The price of a piece-work hour divides the amount by the
    // hours and is 0 when there are no hours instead of dividing by zero. For example, 55.5 / 18 =
    // 3.08 is the detailed report's "Цена ср. сд. за 1 ч.".
    EXPECT_EQ(productKindText(2), QStringLiteral("Заготовки"));
    EXPECT_EQ(pieceworkHourPrice(55.5, 18), 55.5 / 18);
    EXPECT_EQ(pieceworkHourPrice(5, 0), 0);
}

TEST_F(ReportsTest, MenuOpensTheWindowOnLastMonthAndKeepsTheProductKind)
{
    startProgram();
    ReportsWindow* w = desktop->window<ReportsWindow>();
    const ReportPeriod last = defaultReportPeriod(QDate::currentDate());
    // This runs twice. Each showing resets the dates to last month but keeps the product kind the
    // user chose in the previous round: index 0 at first, 2 on the second showing.
    for (int round = 0; round < 2; ++round) {
        bool shown = false;
        script.then([&](QDialog* d) {
            shown = true;
            EXPECT_EQ(d, w);
            EXPECT_EQ(d->windowTitle(), QStringLiteral("Отчеты (8)"));
            EXPECT_EQ(w->fromPicker->date(), last.from);
            EXPECT_EQ(w->toPicker->date(), last.to);
            EXPECT_EQ(w->productKindGroup->itemIndex(), round == 0 ? 0 : 2);
            // the user changes both for the next showing
            w->fromPicker->setDate(QDate(2020, 5, 5));
            w->toPicker->setDate(QDate(2020, 6, 6));
            w->productKindGroup->button(2)->click();
            // Escape closes the window, which ends the modal showing, and the window is no longer
            // visible afterwards.
            QTest::keyClick(w, Qt::Key_Escape);
        });
        desktop->window<WorkWindow>()->reportsAction->trigger();
        EXPECT_TRUE(shown);
        EXPECT_FALSE(w->isVisible());
    }
    // the buttons stand in this order from top to bottom
    const QList<QPushButton*> order = {w->workersReportButton,    w->productsReportButton, w->workersDetailedButton,
                                       w->productsDetailedButton, w->exportButton,         w->exitButton};
    // Each button must stand lower than the one before it.
    for (int i = 1; i < order.size(); ++i) EXPECT_LT(order[i - 1]->y(), order[i]->y());
    // Before any export the button counts nothing.
    EXPECT_EQ(w->exportButton->text(), QStringLiteral("Excel (0 из 0)"));
}

TEST_F(ReportsTest, ByWorkersSumsProductsWorkersAndThePeriodsHourlyWorks)
{
    plantMarch();
    ReportsWindow* w = window();
    const report::Document& doc =
        press(w->workersReportButton, desktop->window<WorkersReport>()->report, desktop->window<WorkersReport>()->reportRows);
    // The whole March report fits on one A4 portrait page (210 × 297).
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(doc.paper, QSizeF(210, 297));
    QStringList got = documentLines(doc);
    // the rows of one product come in no fixed order: sort the door's three
    ASSERT_GE(got.size(), 6);
    std::sort(got.begin() + 3, got.begin() + 6);
    // In the door group footer 49.500 = 22.5 + 12 + 15 over 18 good pieces, and the product total
    // is 49.5 + 300 + 480 = 829.500. Each "without р/к" figure is the amount divided by 1.2, for
    // example 829.5 / 1.2 = 691.250. The report total is 109.50 + 420 + 560 = 1089.50, and 1089.5
    // / 1.2 = 907.92.
    EXPECT_EQ(got, lines({
                       "   Отчет по рабочим за период с 01.03.2024 по 01.04.2024",
                       "Андреев А. А. | Сумма без Р/К",
                       "Двери",
                       "Готовая продукция | Покраска |  (RAL: 9) | 5 | 15.000",
                       "Готовая продукция | Покраска |  (грунт) | 4 | 12.000",
                       "Готовая продукция | Сборка | 9 | 22.500",
                       // the worker's hourly works in the door's group; sums of the product
                       "Хоз.р.: | 300 | Ср. сд.: | 480 | 18 | 49.500 | 41.250",
                       "Итого: | 829.500 | 691.250",
                       "Окна",
                       "Заготовки | Сборка | 5 | 6.000",
                       "Хоз.р.: | 100 | Ср. сд.: | 0 | 5 | 6.000 | 5.000",
                       "Итого: | 106.000 | 88.333",
                       // the worker: piece work, then with every hourly work of his in the period
                       "55.50 | 46.25",
                       "935.500 | 779.583",
                       "Борисов Б. Б. | Сумма без Р/К",
                       "Двери",
                       "Готовая продукция | Сборка | 18 | 54.000",
                       "Хоз.р.: | 0 | Ср. сд.: | 0 | 18 | 54.000 | 45.000",
                       "Итого: | 54.000 | 45.000",
                       "54.00 | 45.00",
                       "134.000 | 111.667",
                       // the report: piece work, hourly works of everyone (Васильев too), the total
                       "109.50 | 91.25",
                       "Хоз.р.: | 420.00 | 350.00",
                       "Ср.сд.: | 560.00 | 466.67",
                       "Итого: | 1089.50 | 907.92",
                       "1",
                   }))
        << got.join(u'\n').toStdString();
}

TEST_F(ReportsTest, BlanksFilterKeepsTheirRowsAndThePeriodTotals)
{
    plantMarch();
    ReportsWindow* w = window();
    // Index 2 keeps blanks only. borisov has only finished doors, so he drops out of the report.
    // The first worker's total still holds every hourly work of his: 6 + 300 + 100 + 480 = 886.
    w->productKindGroup->setItemIndex(2);
    const report::Document& doc =
        press(w->workersReportButton, desktop->window<WorkersReport>()->report, desktop->window<WorkersReport>()->reportRows);
    // The report footer keeps the period's hourly works in full while its piece work shrinks to
    // the blank's 6.00: 6 + 420 + 560 = 986.00.
    EXPECT_EQ(documentLines(doc), lines({
                                      "   Отчет по рабочим за период с 01.03.2024 по 01.04.2024",
                                      "Андреев А. А. | Сумма без Р/К",
                                      "Окна",
                                      "Заготовки | Сборка | 5 | 6.000",
                                      "Хоз.р.: | 100 | Ср. сд.: | 0 | 5 | 6.000 | 5.000",
                                      "Итого: | 106.000 | 88.333",
                                      "6.00 | 5.00",
                                      "886.000 | 738.333",
                                      "6.00 | 5.00",
                                      "Хоз.р.: | 420.00 | 350.00",
                                      "Ср.сд.: | 560.00 | 466.67",
                                      "Итого: | 986.00 | 821.67",
                                      "1",
                                  }));
    // finished products alone: no blanks
    w->productKindGroup->setItemIndex(1);
    const QStringList finished = documentLines(
        press(w->productsReportButton, desktop->window<ProductsReport>()->report, desktop->window<ProductsReport>()->reportRows));
    EXPECT_FALSE(finished.join(u'\n').contains(QStringLiteral("Заготовки")));
    EXPECT_TRUE(finished.contains(QStringLiteral("Итого: | 18 | 36")));
}

TEST_F(ReportsTest, ByProductsSumsGoodQuantitiesAndBoxes)
{
    plantMarch();
    ReportsWindow* w = window();
    QStringList got = documentLines(
        press(w->productsReportButton, desktop->window<ProductsReport>()->report, desktop->window<ProductsReport>()->reportRows));
    ASSERT_GE(got.size(), 6);
    // the rows of one product come in no fixed order: sort the door's three
    std::sort(got.begin() + 3, got.begin() + 6);
    // Boxes are good pieces times boxes per piece. Assembly gives (9 + 18) × 0.5 = 13.5 for 27
    // pieces, and the window gives 5 × 2 = 10. The grand total is 18 + 10 = 28 boxes and 36 + 5 =
    // 41 pieces.
    EXPECT_EQ(got, lines({
                       "   Отчет по продукции за период с 01.03.2024 по 01.04.2024",
                       "Коробки | Количество",
                       "Двери",
                       "Готовая продукция | Покраска |  (RAL: 9) | 2.5 | 5",
                       "Готовая продукция | Покраска |  (грунт) | 2 | 4",
                       "Готовая продукция | Сборка | 13.5 | 27",
                       "18 | 36",
                       "Окна",
                       "Заготовки | Сборка | 10 | 5",
                       "10 | 5",
                       "Итого: | 28 | 41",
                       "1",
                   }))
        << got.join(u'\n').toStdString();
}

TEST_F(ReportsTest, DetailedByWorkersHasTheNineLineWorkerFooter)
{
    plantMarch();
    // A bonus of 10 is put on the first record only. Its shown amount below stays 22.50, so the
    // bonus is not part of the printed sums.
    exec(QStringLiteral("update accounts_dep.smena set prize=10 where id=%1").arg(first)); // a bonus of 10 %
    ReportsWindow* w = window();
    WorkersDetailedReport* f20 = desktop->window<WorkersDetailedReport>();
    QStringList got = documentLines(press(w->workersDetailedButton, f20->report, f20->reportRows));
    ASSERT_GE(got.size(), 6);
    std::sort(got.begin() + 2, got.begin() + 5);
    // Per worker, the rows show hours, rejects, gross quantity and amount. The footer's piece-work
    // hours are 8 + 4 + 4 + 2 = 18 and its total hours are 3 + 2 + 4 + 18 = 27. The price per hour
    // is 55.50 / 18 = 3.08 and 46.25 / 18 = 2.57. For borisov it is 54 / 8 = 6.75 and 45 / 8 =
    // 5.625 → 5.63. The report footer's 45 is 25 + 20 pieces.
    EXPECT_EQ(got, lines({
                       "   Детальный отчет по рабочим за период с 01.03.2024 по 01.04.2024",
                       "Андреев А. А. | Часы | Брак | Количество | Сумма",
                       "Дверь ДГ-1 | Покраска | 1 | Готовая продукция | 4 | 0 | 4 | 12.00",
                       "Дверь ДГ-1 | Покраска | 9 | Готовая продукция | 4 | 1 | 6 | 15.00",
                       "Дверь ДГ-1 | Сборка | 0 | Готовая продукция | 8 | 1 | 10 | 22.50",
                       "Окно ОК-2 | Сборка | 0 | Заготовки | 2 | 0 | 5 | 6.00",
                       "2 | 25 | 55.50",
                       "Часы | Сумма с р/к (р.) | Сумма без р/к (р.)",
                       "Хоз. раб. (дн.) | 3 | 300 | 250.00",
                       "Хоз. раб. (нч.) | 2 | 100 | 83.33", // every "без р/к" to the kopeck
                       "Ср. сд. (дн.) | 4 | 480 | 400.00",
                       "Ср. сд. (нч.) | 0 | 0 | 0.00",
                       "Сдел. | 18.00 | 55.50 | 46.25",
                       "Итого: | 27.00 | 935.50 | 779.58",
                       "Цена ср. сд. за 1 ч.: | 3.08 | 2.57",
                       "Борисов Б. Б. | Часы | Брак | Количество | Сумма",
                       "Дверь ДГ-1 | Сборка | 0 | Готовая продукция | 8 | 2 | 20 | 54.00",
                       "2 | 20 | 54.00",
                       "Часы | Сумма с р/к (р.) | Сумма без р/к (р.)",
                       "Хоз. раб. (дн.) | 0 | 0 | 0.00",
                       "Хоз. раб. (нч.) | 0 | 0 | 0.00",
                       "Ср. сд. (дн.) | 0 | 0 | 0.00",
                       "Ср. сд. (нч.) | 1 | 80 | 66.67",
                       "Сдел. | 8.00 | 54.00 | 45.00",
                       "Итого: | 9.00 | 134.00 | 111.67",
                       "Цена ср. сд. за 1 ч.: | 6.75 | 5.63",
                       "45 | 109.50",
                       "Хоз.р.: | 420.00 | 350.00",
                       "Ср.сд.: | 560.00 | 466.67",
                       "Итого: | 1089.50 | 907.92",
                       "1",
                   }))
        << got.join(u'\n').toStdString();

    // the bonus is the record's percentage of its own earnings, not of the operation's price
    f20->reportRows.close();
    setPeriodParams(f20->reportRows, from, to);
    f20->reportRows.open();
    double bonus = 0;
    for (f20->reportRows.first(); !f20->reportRows.eof(); f20->reportRows.next())
        bonus += f20->reportRows.fieldByName(QStringLiteral("s_prize")).asFloat();
    // 10 % of the record's earnings (9 × 2.5 = 22.50) is 2.25. 10 % of the operation's price (2.5)
    // would have given 0.25.
    EXPECT_DOUBLE_EQ(bonus, 2.25);
}

// "Отчеты → Ведомость за месяц" on March 2024: `inWindow` inside the shown window.
void openPaySheet(Desktop& desktop, ui::ModalScript& script, const std::function<void(PaySheetWindow*)>& inWindow)
{
    script.then([&](QDialog* d) {
        PaySheetWindow* pay = desktop.window<PaySheetWindow>();
        EXPECT_EQ(d, pay);
        // The month box is zero-based, so index 2 is March, as paySheetOf's month() − 1 also
        // assumes. The year is looked up by its text rather than by position.
        pay->monthBox->setCurrentIndex(2);
        pay->yearBox->setCurrentIndex(pay->yearBox->findText(QStringLiteral("2024")));
        // inWindow may queue its own script handlers for dialogs it opens. Those run before the
        // pay sheet window is closed here.
        inWindow(pay);
        d->close();
    });
    desktop.window<WorkWindow>()->paySheetAction->trigger();
}

TEST_F(ReportsTest, PaySheetLinesAreTheDetailedReportsFootersAndTheWorkbookTheSame)
{
    // The plant is built before the program starts. plantMarch does not need the desktop, and the
    // pay sheet reads whatever is in the database when it is asked.
    plantMarch();
    startProgram();
    QTemporaryDir dir;
    // The export directory comes from this variable, so the workbook lands in the temporary
    // folder. The opener hook records the path instead of opening the file.
    qputenv("ORBIS_EXPORT_DIR", dir.path().toUtf8());
    QStringList opened;
    sheet::OpenerHook opener{[&](const QString& path) {
        opened << path;
        return true;
    }};
    QStringList got;
    QString caption, status;
    openPaySheet(*desktop, script, [&](PaySheetWindow* pay) {
        script.then([&](QDialog* preview) {
            caption = preview->windowTitle();
            got = documentLines(pay->report.document());
            preview->close();
        });
        QTest::mouseClick(pay->previewButton, Qt::LeftButton);
        // The summary text is read after the preview and before the export, so it reflects the
        // month's reading alone.
        status = pay->summaryLabel->text();
        QTest::mouseClick(pay->exportButton, Qt::LeftButton);
    });
    qunsetenv("ORBIS_EXPORT_DIR");
    EXPECT_EQ(rec.texts(), QString());
    EXPECT_EQ(caption, QStringLiteral("Ведомость за Март 2024 г."));
    // Андреев and Борисов as the detailed report's footers give them ("Итого: | 27.00 | 935.50 |
    // 779.58", "Итого: | 9.00 | 134.00 | 111.67"); Васильев has hourly works alone; the totals are
    // the report's grand total ("Итого: | 1089.50 | 907.92")
    const QChar p = db::systemDecimalPoint();
    auto line = [&](QString text) { return text.replace(u'.', p); };
    // the document's head: the organisation, the title, the department and period, the rule, the column heads
    ASSERT_GE(got.size(), 7);
    EXPECT_EQ(got[1], QStringLiteral("Ведомость за Март 2024 г."));
    // The pay sheet states the month's last day (31.03), while the reports show the exclusive end
    // 01.04.
    EXPECT_EQ(got[2], QStringLiteral("Подразделение: все подразделения; период с 01.03.2024 по 31.03.2024"));
    EXPECT_EQ(got.mid(7),
              (QStringList{
                  line(QStringLiteral("1 | %1 | Андреев А. А. | 18 | 55.50 | 3 | 300.00 | 2 | 100.00 | 4 | 480.00 | 27 | 935.50 | 779.58")
                           .arg(andreev)),
                  line(QStringLiteral("2 | %1 | Борисов Б. Б. | 8 | 54.00 | 1 | 80.00 | 9 | 134.00 | 111.67").arg(borisov)),
                  line(QStringLiteral("3 | %1 | Васильев В. В. | 2 | 20.00 | 2 | 20.00 | 16.67").arg(borisov + 1)),
                  line(QStringLiteral(
                      "работников: 3 | Итого: | 26 | 109.50 | 5 | 320.00 | 2 | 100.00 | 4 | 480.00 | 1 | 80.00 | 38 | 1089.50 | 907.92")),
                  QStringLiteral("Составил | «____» ______________ 20___ г."),
                  QStringLiteral("(должность) | (подпись) | (расшифровка подписи)"),
                  QStringLiteral("Проверил | «____» ______________ 20___ г."),
                  QStringLiteral("(должность) | (подпись) | (расшифровка подписи)"),
                  QStringLiteral("1"),
              }))
        << got.join(u'\n').toStdString();
    EXPECT_EQ(status, n("Работников: 3, начислено: 1089.50 (без р/к 907.92)."));

    ASSERT_EQ(opened.size(), 1);
    const XlsxReader x(opened.last());
    ASSERT_TRUE(x.ok());
    auto cell = [&](int col, int row) {
        const XlsxCell* c = x.cell(1, col, row);
        return c ? c->text : QString();
    };
    int title = 0, first = 0;
    // The title and the first worker line are searched for in the first 12 rows, in column 1 and
    // column 3 respectively, so the check holds however many head rows the workbook has.
    for (int r = 1; r <= 12; ++r) {
        if (cell(1, r) == u"Ведомость за Март 2024 г.") title = r;
        if (cell(3, r) == u"Андреев А. А." && !first) first = r;
    }
    EXPECT_GT(title, 0) << "the title";
    ASSERT_GT(first, title) << "Андреев's line under the heads";
    // Columns 4 to 16 of the first worker's row. -1 marks the empty pair whose hours and amount
    // are zero, which the printed line also leaves out.
    const double andreevLine[] = {18, 55.5, 3, 300, 2, 100, 4, 480, -1, -1, 27, 935.5, 779.58};
    for (int i = 0; i < 13; ++i) {
        const XlsxCell* c = x.cell(1, 4 + i, first);
        if (andreevLine[i] < 0) {
            EXPECT_TRUE(!c || c->text.isEmpty()) << i;
        } else {
            ASSERT_TRUE(c && c->isNumber) << i;
            EXPECT_DOUBLE_EQ(c->number, andreevLine[i]) << i;
        }
    }
    // The totals row is three below the first worker's row: one row for each of the three workers.
    EXPECT_EQ(cell(3, first + 3), QStringLiteral("Итого:"));
    ASSERT_TRUE(x.cell(1, 15, first + 3) && x.cell(1, 16, first + 3));
    EXPECT_DOUBLE_EQ(x.cell(1, 15, first + 3)->number, 1089.5);
    EXPECT_DOUBLE_EQ(x.cell(1, 16, first + 3)->number, 907.92);
}

// What the detailed report by workers shows in each worker's footer, read off its pages, by worker
// id: the hours and amounts of the lines "Хоз. раб. (дн.)" … "Ср. сд. (нч.)", "Сдел." and "Итого:",
// and the amounts without р/к of the last two; and its grand total (amount, without р/к).
struct Footer {
    // The three numbers follow the caption on the page in this order. Each map key is one of the
    // six captions detailedFooters looks for.
    std::map<QString, std::array<double, 3>> lines; // caption → hours, amount, without р/к
};
double shownNumber(const QString& text) { return text.isEmpty() ? 0 : QString(text).replace(db::systemDecimalPoint(), u'.').toDouble(); }

std::map<qint64, Footer> detailedFooters(const report::Document& doc, db::Query& rows, std::array<double, 2>* grand)
{
    const QStringList captions = {QStringLiteral("Хоз. раб. (дн.)"), QStringLiteral("Хоз. раб. (нч.)"), QStringLiteral("Ср. сд. (дн.)"),
                                  QStringLiteral("Ср. сд. (нч.)"),   QStringLiteral("Сдел."),           QStringLiteral("Итого:")};
    std::map<qint64, Footer> out;
    for (const report::Page& page : doc.pages)
        for (size_t i = 0; i < page.items.size(); ++i) {
            const report::PlacedItem& it = page.items[i];
            if (!captions.contains(it.text)) continue;
            // Items not tied to a data row belong to the report's own footer. Its "Хоз.р.:" and
            // "Ср.сд.:" captions are written differently from the worker captions, so only
            // "Итого:" is picked up here. The two items after it are the amount and the amount
            // without р/к.
            if (it.record < 0) { // the report's footer: "Итого:" then the amount and the amount without р/к
                if (it.text == u"Итого:" && grand && i + 2 < page.items.size())
                    *grand = {shownNumber(page.items[i + 1].text), shownNumber(page.items[i + 2].text)};
                continue;
            }
            // The item's record indexes into the open rows, so the rows must still be open when
            // this runs. Keying by w_id gives two workers of one name a footer each.
            const qint64 worker = rows.value(it.record, rows.fieldIndex(QStringLiteral("w_id"))).toLongLong();
            out[worker].lines[it.text] = {shownNumber(page.items[i + 1].text), shownNumber(page.items[i + 2].text),
                                          shownNumber(page.items[i + 3].text)};
        }
    return out;
}

// Money is compared as whole kopecks, so 779.58 and a computed 779.5800000001 both give 77958.
// qRound64 rounds halves away from zero.
qint64 kopecks(double v) { return qRound64(v * 100); }

// Every column of every worker's pay sheet line against his footer in the detailed report, keyed by
// worker id; a worker without a footer has hourly works alone; the totals against the grand total.
// Returns the workers compared.
size_t expectPaySheetIsTheReport(db::Query& pay, const std::map<qint64, Footer>& footers, const std::array<double, 2>& grand)
{
    auto value = [&](int r, const char* field) { return pay.value(r, pay.fieldIndex(QString::fromLatin1(field))).toDouble(); };
    struct Column {
        const char* caption;
        const char* hours;
        const char* amount;
    };
    const Column columns[] = {
        {"Хоз. раб. (дн.)", "aux_day_h", "aux_day"}, {"Хоз. раб. (нч.)", "aux_night_h", "aux_night"},
        {"Ср. сд. (дн.)", "avg_day_h", "avg_day"},   {"Ср. сд. (нч.)", "avg_night_h", "avg_night"},
        {"Сдел.", "piece_h", "piece_sum"},           {"Итого:", "total_h", "total"},
    };
    // Every pay sheet line is checked. A worker with no footer must have no piece work, which is
    // the case of hourly works alone.
    size_t matched = 0;
    double total = 0, net = 0;
    std::set<qint64> seen;
    for (int r = 0; r < pay.recordCount(); ++r) {
        const qint64 worker = pay.value(r, pay.fieldIndex(QStringLiteral("w_id"))).toLongLong();
        // seen makes sure no worker has two lines. With that, matched equal to the number of
        // footers shows that every footer found a line.
        EXPECT_TRUE(seen.insert(worker).second) << "a line per worker: " << worker;
        total += value(r, "total");
        net += value(r, "net");
        const auto f = footers.find(worker);
        if (f == footers.end()) {
            EXPECT_EQ(value(r, "piece_h"), 0) << worker << ": no footer, no piece work";
            EXPECT_EQ(value(r, "piece_sum"), 0) << worker;
            continue;
        }
        ++matched;
        for (const Column& c : columns) {
            const auto line = f->second.lines.find(QString::fromUtf8(c.caption));
            if (line == f->second.lines.end()) {
                ADD_FAILURE() << worker << ": no line " << c.caption;
                continue;
            }
            EXPECT_EQ(kopecks(line->second[0]), kopecks(value(r, c.hours))) << worker << ' ' << c.caption << " hours";
            EXPECT_EQ(kopecks(line->second[1]), kopecks(value(r, c.amount))) << worker << ' ' << c.caption;
        }
        // The line's net must equal the worker footer's own "Итого:" without р/к, not the line's
        // total divided again.
        EXPECT_EQ(kopecks(f->second.lines.at(QStringLiteral("Итого:"))[2]), kopecks(value(r, "net"))) << worker << " without р/к";
    }
    EXPECT_EQ(matched, footers.size()) << "every worker of the report has a line";
    EXPECT_EQ(kopecks(grand[0]), kopecks(total)) << "the report's grand total";
    // The grand total without р/к must equal the lines' net amounts added up. In the namesakes
    // test that is 231.14, where 277.36 / 1.2 would give 231.13.
    EXPECT_EQ(kopecks(grand[1]), kopecks(net)) << "the report's grand total without р/к: the lines' added up";
    return matched;
}

// The detailed report of the period as the planner presses it, its footers by worker.
std::map<qint64, Footer> pressDetailed(Desktop& desktop, ui::ModalScript& script, const QDate& from, const QDate& to,
                                       std::array<double, 2>* grand)
{
    // The report's period is set through the window's pickers, as a user would set it, before the
    // button is pressed.
    ReportsWindow* w = desktop.window<ReportsWindow>();
    w->fromPicker->setDate(from);
    w->toPicker->setDate(to);
    WorkersDetailedReport* report = desktop.window<WorkersDetailedReport>();
    std::map<qint64, Footer> footers;
    script.then([&](QDialog* d) {
        qobject_cast<report::PreviewWindow*>(d)->completeLayout();
        // The footers are read inside the handler, while the rows are open, because
        // detailedFooters reads w_id by record index.
        footers = detailedFooters(report->report.document(), report->reportRows, grand); // the rows are open while it shows
        d->close();
    });
    w->workersDetailedButton->click();
    return footers;
}

db::Query& paySheetOf(Desktop& desktop, const QDate& month)
{
    PaySheetWindow* pay = desktop.window<PaySheetWindow>();
    // readMonth is called directly, so the pay sheet's rows are read without showing its window.
    // The reference returned belongs to the window's query.
    pay->monthBox->setCurrentIndex(month.month() - 1);
    pay->yearBox->setCurrentIndex(pay->yearBox->findText(QString::number(month.year())));
    pay->readMonth();
    return pay->payRows;
}

// Namesakes, a piece price of three decimals (14.844), hourly works of both kinds by day and by
// night: each line of the pay sheet is its worker's footer, worked out by hand, and the totals are
// the lines added up (the report used to give both namesakes one footer with one man's hourly works,
// and to round the period's hourly works and the total without р/к once).
TEST_F(ReportsTest, PaySheetIsTheDetailedReportForEveryWorkerAndEveryColumn)
{
    // Two workers with the same name but different ids. s has hourly works only, so he has a pay
    // sheet line but no footer in the detailed report.
    const qint64 p1 = plant.worker(QStringLiteral("Петров П. П.")), p2 = plant.worker(QStringLiteral("Петров П. П."));
    const qint64 s = plant.worker(QStringLiteral("Сидоров С. С.")); // hourly works alone
    const qint64 g = plant.group(QStringLiteral("Двери"));
    const qint64 door = plant.operation(plant.item(QStringLiteral("Дверь ДГ-1"), g), plant.kind(QStringLiteral("Сборка")), 0, {14.844});
    const qint64 frame = plant.operation(plant.item(QStringLiteral("Рама"), g), plant.kind(QStringLiteral("Сварка")), 0, {2.5});
    // Each record's amount is rounded to the kopeck before it is added. p1's piece work is 44.53 +
    // 17.50 = 62.03 over 8 + 2 = 10 hours.
    plant.record(QDate(2024, 3, 4), 1, p1, door, 3, 0, 14.844, 8); // 44.532: 44.53
    plant.record(QDate(2024, 3, 5), 2, p1, frame, 7, 0, 2.5, 2); // 17.50
    plant.record(QDate(2024, 3, 4), 3, p2, door, 1, 0, 14.844, 4); // 14.844: 14.84
    // p1's total is 62.03 + 44.53 + 14.84 + 12.37 = 133.77 over 10 + 3 + 1 + 1 = 15 hours. p2's is
    // 14.84 + 74.22 = 89.06 over 4 + 5 = 9 hours. s's is 10 + 44.53 = 54.53 over 4 hours.
    plant.work(QDate(2024, 3, 6), p1, 7777, g, 3, 14.844); // 44.532: 44.53
    plant.work(QDate(2024, 3, 7), p1, 7777, g, 1, 14.844, true); // 14.844: 14.84
    plant.work(QDate(2024, 3, 8), p1, 7778, g, 1, 12.37); // 12.37
    plant.work(QDate(2024, 3, 9), p2, 7778, g, 5, 14.844, true); // 74.22
    plant.work(QDate(2024, 3, 10), s, 7777, g, 1, 10); // 10.00
    plant.work(QDate(2024, 3, 11), s, 7778, g, 3, 14.844, true); // 44.532: 44.53
    startProgram();
    std::array<double, 2> grand{};
    const std::map<qint64, Footer> footers = pressDetailed(*desktop, script, from, to, &grand);
    db::Query& pay = paySheetOf(*desktop, from);
    EXPECT_EQ(rec.texts(), QString());
    ASSERT_EQ(pay.recordCount(), 3);
    // Three pay sheet lines but only two footers, p1's and p2's, since s has no records.
    EXPECT_EQ(expectPaySheetIsTheReport(pay, footers, grand), 2u);

    // by hand: hours and amounts of each kind, the total, the total without р/к
    struct Line {
        qint64 worker;
        double pieceH, piece, auxDay, auxNight, avgDay, avgNight, totalH, total, net;
    };
    const Line expected[] = {
        {p1, 10, 62.03, 44.53, 14.84, 12.37, 0, 15, 133.77, 111.48}, // 133.77 / 1.2 = 111.475: half a kopeck up
        {p2, 4, 14.84, 0, 0, 0, 74.22, 9, 89.06, 74.22},
        {s, 0, 0, 10.00, 0, 0, 44.53, 4, 54.53, 45.44},
    };
    for (const Line& l : expected) {
        int r = 0;
        while (r < pay.recordCount() && pay.value(r, pay.fieldIndex(QStringLiteral("w_id"))).toLongLong() != l.worker) ++r;
        ASSERT_LT(r, pay.recordCount()) << l.worker;
        auto v = [&](const char* f) { return kopecks(pay.value(r, pay.fieldIndex(QString::fromLatin1(f))).toDouble()); };
        EXPECT_EQ(v("piece_h"), kopecks(l.pieceH)) << l.worker;
        EXPECT_EQ(v("piece_sum"), kopecks(l.piece)) << l.worker;
        EXPECT_EQ(v("aux_day"), kopecks(l.auxDay)) << l.worker;
        EXPECT_EQ(v("aux_night"), kopecks(l.auxNight)) << l.worker;
        EXPECT_EQ(v("avg_day"), kopecks(l.avgDay)) << l.worker;
        EXPECT_EQ(v("avg_night"), kopecks(l.avgNight)) << l.worker;
        EXPECT_EQ(v("total_h"), kopecks(l.totalH)) << l.worker;
        EXPECT_EQ(v("total"), kopecks(l.total)) << l.worker;
        EXPECT_EQ(v("net"), kopecks(l.net)) << l.worker;
    }
    // the grand total: 277.36, of which the hourly works 69.37 and 131.12 (each worker's rounded:
    // 69.376 would round to 69.38), and without р/к the lines' 231.14 (277.36 / 1.2 would be 231.13)
    EXPECT_EQ(kopecks(grand[0]), 27736);
    EXPECT_EQ(kopecks(grand[1]), 23114);
    const QStringList shown = documentLines(desktop->window<WorkersDetailedReport>()->report.document());
    // 69.37 = 44.53 + 14.84 + 10, and 69.37 / 1.2 = 57.808 → 57.81. 131.12 = 12.37 + 74.22 +
    // 44.53, and 131.12 / 1.2 = 109.267 → 109.27.
    EXPECT_TRUE(shown.contains(n("Хоз.р.: | 69.37 | 57.81"))) << shown.join(u'\n').toStdString();
    EXPECT_TRUE(shown.contains(n("Ср.сд.: | 131.12 | 109.27"))) << shown.join(u'\n').toStdString();
    // Each of the namesakes has his own head line, one per footer.
    EXPECT_EQ(std::count(shown.begin(), shown.end(), QStringLiteral("Петров П. П. | Часы | Брак | Количество | Сумма")), 2)
        << "a footer each";
}

TEST(ReportRounding, WithoutTheCoefficientIsToTheKopeckHalfUpAsTheDatabaseRoundsIt)
{
    struct Case {
        double amount, net;
    };
    const Case cases[] = {
        {0.03, 0.03},   {0.01, 0.01},     {100, 83.33}, {133.77, 111.48}, {89.06, 74.22},           {935.50, 779.58},
        {-0.03, -0.03}, {1089.5, 907.92}, {0, 0},       {0.06, 0.05},     {1234567.89, 1028806.58},
    };
    // netOf with the default coefficient is checked in kopecks against known results. For example
    // 133.77 gives 111.475, which rounds half up to 111.48, and 0.06 gives exactly 0.05. Zero and
    // negative amounts are included.
    for (const Case& c : cases) EXPECT_EQ(kopecks(netOf(c.amount, PayCoefficient{})), kopecks(c.net)) << c.amount;
}

class PaySheetDemoTest : public ProgramTest {
protected:
    // The demo template gives a plant with enough workers in last month to compare many lines.
    QString templateName() const override { return QStringLiteral("orbis_demo"); }
};

TEST_F(PaySheetDemoTest, EveryLineIsItsWorkersFooterOfTheDetailedReportOnTheDemoPlant)
{
    startProgram();
    const ReportPeriod last = defaultReportPeriod(QDate::currentDate());
    std::array<double, 2> grand{};
    const std::map<qint64, Footer> footers = pressDetailed(*desktop, script, last.from, last.to, &grand);
    // More than 20 footers shows that the demo plant really fills last month before its lines are
    // compared.
    ASSERT_GT(footers.size(), 20u);
    EXPECT_GT(expectPaySheetIsTheReport(paySheetOf(*desktop, last.from), footers, grand), 20u);
    EXPECT_EQ(rec.texts(), QString());
}

TEST_F(ReportsTest, WorkersAreMatchedByTheirNumberInTheEnterpriseRegister)
{
    plantMarch();
    // The records still carry borisov's id. Once his register number differs, the worker reports
    // no longer match him and leave him out.
    plant.setWorkerCode(borisov, QStringLiteral("9999")); // his records carry his id, not this number
    ReportsWindow* w = window();
    const QString byWorkers =
        documentLines(press(w->workersReportButton, desktop->window<WorkersReport>()->report, desktop->window<WorkersReport>()->reportRows))
            .join(u'\n');
    const QString detailed = documentLines(press(w->workersDetailedButton, desktop->window<WorkersDetailedReport>()->report,
                                                 desktop->window<WorkersDetailedReport>()->reportRows))
                                 .join(u'\n');
    for (const QString& doc : {byWorkers, detailed}) {
        EXPECT_TRUE(doc.contains(QStringLiteral("Андреев А. А.")));
        EXPECT_FALSE(doc.contains(QStringLiteral("Борисов Б. Б."))) << doc.toStdString();
    }
    // the reports by products do not look at workers
    EXPECT_TRUE(documentLines(press(w->productsReportButton, desktop->window<ProductsReport>()->report,
                                    desktop->window<ProductsReport>()->reportRows))
                    .contains(QStringLiteral("Итого: | 28 | 41")));
}

TEST_F(ReportsTest, DetailedByWorkersWithoutPieceworkHoursPricesTheHourAtZero)
{
    const qint64 worker = plant.worker(QStringLiteral("Григорьев Г. Г."));
    const qint64 item = plant.item(QStringLiteral("Рама"), plant.group(QStringLiteral("Рамы")));
    const qint64 op = plant.operation(item, plant.kind(QStringLiteral("Сварка")), 0, {2.5});
    // The record has 0 hours, so piece work is 2 × 2.5 = 5.00 (4.17 without р/к) over 0.00 hours.
    // pieceworkHourPrice then gives 0 instead of dividing by zero.
    plant.record(QDate(2024, 3, 20), 1, worker, op, 2, 0, 2.5, 0);
    ReportsWindow* w = window();
    const QStringList got = documentLines(press(w->workersDetailedButton, desktop->window<WorkersDetailedReport>()->report,
                                                desktop->window<WorkersDetailedReport>()->reportRows));
    EXPECT_TRUE(got.contains(n("Сдел. | 0.00 | 5.00 | 4.17")));
    EXPECT_TRUE(got.contains(n("Цена ср. сд. за 1 ч.: | 0.00 | 0.00"))) << got.join(u'\n').toStdString();
}

TEST_F(ReportsTest, DetailedByProductsCountsRejectsAndBoxesWithThem)
{
    plantMarch();
    ReportsWindow* w = window();
    QStringList got = documentLines(press(w->productsDetailedButton, desktop->window<ProductsDetailedReport>()->report,
                                          desktop->window<ProductsDetailedReport>()->reportRows));
    ASSERT_GE(got.size(), 6);
    std::sort(got.begin() + 3, got.begin() + 6);
    // Quantities and boxes here count rejects as well. Assembly is 10 + 20 = 30 pieces with 3
    // rejects and 30 × 0.5 = 15 boxes, for 22.50 + 54.00 = 76.50. The door group totals 4 rejects,
    // 2 + 3 + 15 = 20 boxes, 4 + 6 + 30 = 40 pieces and 103.50.
    EXPECT_EQ(got, lines({
                       "   Детальный отчет по продукции за период с 01.03.2024 по 01.04.2024",
                       "Брак | Коробки | Кол-во | Сумма",
                       "Двери",
                       "Дверь ДГ-1 | Покраска | 1 | Готовая продукция | 0 | 2 | 4 | 12.000",
                       "Дверь ДГ-1 | Покраска | 9 | Готовая продукция | 1 | 3 | 6 | 15.000",
                       "Дверь ДГ-1 | Сборка | 0 | Готовая продукция | 3 | 15 | 30 | 76.500",
                       "4 | 20.00 | 40 | 103.50",
                       "Окна",
                       "Окно ОК-2 | Сборка | 0 | Заготовки | 0 | 10 | 5 | 6.000",
                       "0 | 10.00 | 5 | 6.00",
                       "Итого: | 4 | 30 | 45 | 109.50",
                       "1",
                   }))
        << got.join(u'\n').toStdString();
    // The title is found by its exact text, leading blanks included, to check its font.
    const report::PlacedItem* title = desktop->window<ProductsDetailedReport>()->report.document().pages[0].find(
        QStringLiteral("   Детальный отчет по продукции за период с 01.03.2024 по 01.04.2024"));
    ASSERT_TRUE(title);
    EXPECT_EQ(title->font.size, 9);
    EXPECT_TRUE(title->font.bold);
}

// Tab visits the buttons in the order they stand, so the keyboard walks the window as the eye does.
TEST_F(ReportsTest, ButtonsFollowInTheOrderTheyStandAndTabVisitsThem)
{
    ReportsWindow* w = window();
    QStringList order;
    QWidget* at = w->workersReportButton;
    // The walk follows the focus chain from the first button back round to it. Only push buttons
    // of this window are kept, which skips the pickers and the kind group.
    do {
        if (qobject_cast<QPushButton*>(at) && at->window() == w) order << at->objectName();
        at = at->nextInFocusChain();
    } while (at != w->workersReportButton);
    EXPECT_EQ(order, (QStringList{"workersReportButton", "productsReportButton", "workersDetailedButton", "productsDetailedButton",
                                  "exportButton", "exitButton"}));
}

TEST_F(ReportsTest, EmptyPeriodGivesOnePageWithTitleHeadersAndFooter)
{
    plantMarch();
    ReportsWindow* w = window();
    // No record or work falls in January 2023, so every report prints only its title, heads, zero
    // footers and page number.
    w->fromPicker->setDate(QDate(2023, 1, 1));
    w->toPicker->setDate(QDate(2023, 2, 1));
    struct Case {
        QPushButton* button;
        report::Report* rep;
        db::Query* query;
        QStringList expected;
    };
    const Case cases[] = {
        {w->workersReportButton, &desktop->window<WorkersReport>()->report, &desktop->window<WorkersReport>()->reportRows,
         lines({"   Отчет по рабочим за период с 01.01.2023 по 01.02.2023", "0.00 | 0.00", "Хоз.р.: | 0.00 | 0.00", "Ср.сд.: | 0.00 | 0.00",
                "Итого: | 0.00 | 0.00", "1"})},
        {w->productsReportButton, &desktop->window<ProductsReport>()->report, &desktop->window<ProductsReport>()->reportRows,
         lines({"   Отчет по продукции за период с 01.01.2023 по 01.02.2023", "Коробки | Количество", "Итого: | 0 | 0", "1"})},
        {w->workersDetailedButton, &desktop->window<WorkersDetailedReport>()->report, &desktop->window<WorkersDetailedReport>()->reportRows,
         lines({"   Детальный отчет по рабочим за период с 01.01.2023 по 01.02.2023", "0 | 0.00", "Хоз.р.: | 0.00 | 0.00",
                "Ср.сд.: | 0.00 | 0.00", "Итого: | 0.00 | 0.00", "1"})},
        {w->productsDetailedButton, &desktop->window<ProductsDetailedReport>()->report,
         &desktop->window<ProductsDetailedReport>()->reportRows,
         lines({"   Детальный отчет по продукции за период с 01.01.2023 по 01.02.2023", "Брак | Коробки | Кол-во | Сумма",
                "Итого: | 0 | 0 | 0 | 0.00", "1"})},
    };
    // Each report gets its own press, so each one opens and closes its own rows in turn.
    for (const Case& c : cases) {
        const report::Document& doc = press(c.button, *c.rep, *c.query);
        ASSERT_EQ(doc.pageCount(), 1);
        EXPECT_EQ(documentLines(doc), c.expected);
    }
}

// 29 February of a leap year bounds a period like any day; an end before or equal to the start
// runs the report over no day at all, and the window goes on working.
TEST_F(ReportsTest, ALeapDayBoundsThePeriodAndAnEndBeforeTheStartGivesAnEmptyReport)
{
    // borisov's record of 29.02.2024 is the only row in February: 50 doors at 0.5 gives 25 boxes.
    plantMarch(); // one record on 29.02.2024: 50 doors of 0.5 boxes
    ReportsWindow* w = window();
    struct Case {
        QDate from, to;
        const char* total;
    };
    // An end of 29.02 leaves the 29th out because the end is exclusive. An end before or equal to
    // the start covers no day.
    const Case cases[] = {
        {QDate(2024, 2, 29), QDate(2024, 3, 1), "Итого: | 25 | 50"}, {QDate(2024, 2, 1), QDate(2024, 2, 29), "Итого: | 0 | 0"},
        {QDate(2024, 4, 1), QDate(2024, 3, 1), "Итого: | 0 | 0"}, // "по" before "с"
        {QDate(2024, 3, 1), QDate(2024, 3, 1), "Итого: | 0 | 0"},    {QDate(2024, 3, 1), QDate(2024, 4, 1), "Итого: | 28 | 41"},
    };
    // The record count is compared before and after, so pressing the report over any period leaves
    // the records untouched.
    const qint64 records = scalarInt(QStringLiteral("select count(*) from accounts_dep.smena"));
    for (const Case& c : cases) {
        w->fromPicker->setDate(c.from);
        w->toPicker->setDate(c.to);
        const QStringList got = documentLines(
            press(w->productsReportButton, desktop->window<ProductsReport>()->report, desktop->window<ProductsReport>()->reportRows));
        ASSERT_FALSE(got.isEmpty());
        // The title shows the picked dates as they are, even when the end comes before the start.
        EXPECT_EQ(got.front(), QStringLiteral("   Отчет по продукции за период с %1 по %2")
                                   .arg(c.from.toString(QStringLiteral("dd.MM.yyyy")), c.to.toString(QStringLiteral("dd.MM.yyyy"))));
        const auto total = std::find_if(got.begin(), got.end(), [](const QString& l) { return l.startsWith(QStringLiteral("Итого:")); });
        ASSERT_NE(total, got.end()) << got.join(u'\n').toStdString();
        EXPECT_EQ(*total, n(c.total)) << c.from.toString().toStdString() << " - " << c.to.toString().toStdString();
    }
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.smena")), records);
}

TEST_F(ReportsTest, LongReportNumbersEveryPage)
{
    // lpad gives the names 001 to 060, so they sort in number order. The insert into smena below
    // gives every person one record, including any already in the database.
    exec(QStringLiteral("insert into accounts_dep.person(fio) select 'Работник ' || lpad(g::text, 3, '0') from generate_series(1, 60) g"));
    const qint64 item = plant.item(QStringLiteral("Рама"), plant.group(QStringLiteral("Рамы")));
    const qint64 op = plant.operation(item, plant.kind(QStringLiteral("Сварка")), 0, {2.5});
    exec(QStringLiteral("insert into accounts_dep.smena(data, smena, w_id, i_id, o_id, kol_vo, brak, cena, time, color, ok)"
                        " select date '2024-03-04', 1, p.id, %1, %2, 3, 0, 2.5, 8, 0, 'no' from accounts_dep.person p")
             .arg(item)
             .arg(op));
    ReportsWindow* w = window();
    const report::Document& doc = press(w->workersDetailedButton, desktop->window<WorkersDetailedReport>()->report,
                                        desktop->window<WorkersDetailedReport>()->reportRows);
    // With 60 workers the detailed report runs past two pages.
    ASSERT_GT(doc.pageCount(), 2);
    for (int i = 0; i < doc.pageCount(); ++i) {
        // On every page the last item laid out is its number. It sits 10 from the right and the
        // bottom of the 210 × 297 page.
        const report::PlacedItem& last = doc.pages[size_t(i)].items.back();
        EXPECT_EQ(last.text, QString::number(i + 1));
        EXPECT_DOUBLE_EQ(last.rect.right(), 200);
        EXPECT_DOUBLE_EQ(last.rect.bottom(), 287);
    }
    // The grand total appears on the last page only: 60 records × 3 × 2.5 = 450.00, and 450 / 1.2
    // = 375.00.
    EXPECT_TRUE(pageLines(doc.pages.back()).contains(n("Итого: | 450.00 | 375.00")));
}

TEST_F(ReportsTest, PreviewOpensAtPageWidthAndSavesThePagesAsPdf)
{
    plantMarch();
    ReportsWindow* w = window();
    ProductsDetailedReport* f21 = desktop->window<ProductsDetailedReport>();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("products.pdf"));
    script.then([&](QDialog* d) {
        auto* preview = qobject_cast<report::PreviewWindow*>(d);
        ASSERT_TRUE(preview);
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Детальный отчет по продукции за период с 01.03.2024 по 01.04.2024"));
        EXPECT_EQ(preview->zoomMode(), report::PreviewWindow::ZoomMode::FitWidth);
        EXPECT_TRUE(d->windowState() & Qt::WindowMaximized);
        // The file dialog opened by the save action is a second modal, so its handler is queued
        // from inside the preview's handler and runs before the preview is closed.
        script.then([&](QDialog* files) {
            static_cast<QFileDialog*>(files)->selectFile(path);
            files->accept();
        });
        d->findChild<QAction*>(QStringLiteral("savePdfAction"))->trigger();
        d->close();
    });
    w->productsDetailedButton->click();
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(rec.texts(), QString());
    // Saving the PDF does not keep the rows open once the preview closes.
    EXPECT_FALSE(f21->reportRows.isActive());
    QProcess text;
    // pdftotext writes the PDF's text to standard output ("-"), which is read back to find the
    // title, the total and an item name. The wait is at most 30 seconds.
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    text.waitForFinished(30000);
    const QString pdf = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(pdf.contains(QStringLiteral("Детальный отчет по продукции за период с 01.03.2024 по 01.04.2024"))) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(n("109.50")));
    EXPECT_TRUE(pdf.contains(QStringLiteral("Дверь ДГ-1")));
}

class ReportsExportTest : public ReportsTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, and the export directory is then pointed at this
        // test's temporary folder. TearDown undoes it in the reverse order.
        ReportsTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        qputenv("ORBIS_EXPORT_DIR", dir.path().toUtf8());
    }
    void TearDown() override
    {
        qunsetenv("ORBIS_EXPORT_DIR");
        ReportsTest::TearDown();
    }
    // Rows of the first sheet, each as its cells joined by " | " (empty cells as "").
    QStringList sheetRows(const QString& path, int rows)
    {
        // Only columns 1 to 5 are read. The cell count makes sure the sheet has no cell outside
        // rows × 5.
        XlsxReader x(path);
        EXPECT_TRUE(x.ok()) << x.error().toStdString();
        QStringList out;
        for (int r = 1; r <= rows; ++r) {
            QStringList cells;
            for (int c = 1; c <= 5; ++c) {
                const XlsxCell* cell = x.cell(1, c, r);
                cells << (cell ? cell->text : QString());
            }
            out << cells.join(QStringLiteral(" | "));
        }
        EXPECT_EQ(x.cellCount(1), rows * 5);
        return out;
    }
    QTemporaryDir dir;
    QStringList opened;
    // The hook records each workbook path instead of opening it, so a test can read the file
    // afterwards.
    sheet::OpenerHook opener{[this](const QString& path) {
        opened << path;
        return true;
    }};
};

TEST_F(ReportsExportTest, FinishedProductsExportThreeRowsWithColourNotes)
{
    plantMarch();
    ReportsWindow* w = window();
    w->productKindGroup->setItemIndex(1);
    w->exportButton->click();
    EXPECT_EQ(rec.texts(), QString());
    // "3 из 3" reports rows written out of rows read for the finished doors. borisov's doors join
    // the first worker's assembly row, so there are three rows rather than four.
    EXPECT_EQ(w->exportButton->text(), QStringLiteral("Excel (3 из 3)"));
    EXPECT_FALSE(w->exportRows.isActive());
    ASSERT_EQ(opened.size(), 1);
    QStringList rows = sheetRows(opened[0], 4);
    // The header stays first, and the three data rows come in no fixed order.
    std::sort(rows.begin() + 1, rows.end());
    // The group name fills the first column, and the colour note joins the operation in its export
    // form. Boxes and pieces are those of the products report: 13.5 for 27 assembled doors.
    EXPECT_EQ(rows, lines({
                        "Наименование | Операция | Вид продукции | Коробки | Кол-во",
                        "Двери | Покраска (грунт) | Готовая продукция | 2 | 4",
                        "Двери | Покраска (цвет: 9) | Готовая продукция | 2.5 | 5",
                        "Двери | Сборка | Готовая продукция | 13.5 | 27",
                    }));
}

TEST_F(ReportsExportTest, EveryKindAndAnEmptyPeriod)
{
    plantMarch();
    ReportsWindow* w = window();
    w->exportButton->click();
    EXPECT_EQ(w->exportButton->text(), QStringLiteral("Excel (4 из 4)"));
    ASSERT_EQ(opened.size(), 1);
    // All kinds give the three door rows and the window blank, plus the header.
    const QStringList rows = sheetRows(opened[0], 5);
    EXPECT_EQ(rows.last(), QStringLiteral("Окна | Сборка | Заготовки | 10 | 5"));

    w->fromPicker->setDate(QDate(2023, 1, 1));
    w->toPicker->setDate(QDate(2023, 2, 1));
    w->exportButton->click();
    // An empty period still writes a workbook with just the header row, and both counts are 0.
    EXPECT_EQ(w->exportButton->text(), QStringLiteral("Excel (0 из 0)"));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(sheetRows(opened[1], 1), QStringList{QStringLiteral("Наименование | Операция | Вид продукции | Коробки | Кол-во")});
    EXPECT_EQ(rec.texts(), QString());
}

TEST_F(ReportsExportTest, AWorkbookThatCannotBeMadeStopsTheExportBeforeAnyCell)
{
    plantMarch();
    ReportsWindow* w = window();
    // A path under /dev/null cannot become a folder, so the workbook cannot be made.
    qputenv("ORBIS_EXPORT_DIR", "/dev/null/Табель"); // no folder can be made there
    w->exportButton->click();
    // Exactly one message is shown. The counts stay at 0, the rows are closed, the wait cursor is
    // gone and no file is opened.
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].text, QStringLiteral("Ошибка открытия файла Microsoft Excel."));
    EXPECT_EQ(w->exportButton->text(), QStringLiteral("Excel (0 из 0)"));
    EXPECT_FALSE(w->exportRows.isActive());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(opened.isEmpty());
}

class ReportsRolesTest : public ReportsTest {
protected:
    // Logs in with the word, closes the work window at once.
    void login(const QString& word)
    {
        // Every login starts a new program. The work window that follows the login is closed at
        // once by the queued handler.
        startProgram();
        script.then([](QDialog* d) { d->close(); });
        desktop->window<LoginWindow>()->passwordEdit->setText(word);
        desktop->window<LoginWindow>()->loginButton->click();
    }
};

TEST_F(ReportsRolesTest, ForemenAndWarehouseKeepTheDetailedReportByProductsAndExit)
{
    const struct {
        const char* word;
        // `commands` covers the four buttons checked together below; `kindFree` tells whether the
        // product kind can be changed.
        bool commands; // the four report and export buttons
        bool kindFree;
        int kind;
    } cases[] = {
        {"57302614", true, true, 0},
        {"planer", true, true, 0},
        {"brigade", false, true, 0},
        {"depot", false, false, 1},
    };
    // Each case logs in on a fresh program, and desktop.reset() at its end lets the next login
    // start again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.word);
        login(QString::fromUtf8(c.word));
        ReportsWindow* w = desktop->window<ReportsWindow>();
        for (QPushButton* b : {w->workersDetailedButton, w->productsReportButton, w->workersReportButton, w->exportButton})
            EXPECT_EQ(b->isEnabled(), c.commands);
        EXPECT_TRUE(w->productsDetailedButton->isEnabled());
        EXPECT_TRUE(w->exitButton->isEnabled());
        // The warehouse case has the kind group disabled and fixed at index 1, finished products.
        EXPECT_EQ(w->productKindGroup->isEnabled(), c.kindFree);
        EXPECT_EQ(w->productKindGroup->itemIndex(), c.kind);
        // The month's pay sheet action is enabled exactly when the four report and export buttons
        // are.
        EXPECT_EQ(desktop->window<WorkWindow>()->paySheetAction->isEnabled(), c.commands)
            << "the month's pay sheet: administrator and planner";
        desktop.reset();
    }
}

TEST_F(ReportsRolesTest, WarehouseSeesFinishedProductsOnly)
{
    plantMarch();
    login(QStringLiteral("depot"));
    ReportsWindow* w = window();
    const QStringList got = documentLines(press(w->productsDetailedButton, desktop->window<ProductsDetailedReport>()->report,
                                                desktop->window<ProductsDetailedReport>()->reportRows));
    // With the kind fixed to finished products, only the door group remains. Its totals, 4
    // rejects, 20 boxes, 40 pieces and 103.50, become the report's total.
    EXPECT_FALSE(got.join(u'\n').contains(QStringLiteral("Заготовки")));
    EXPECT_TRUE(got.contains(n("Итого: | 4 | 20 | 40 | 103.50"))) << got.join(u'\n').toStdString();
}

} // namespace
