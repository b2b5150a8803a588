// The shift-time timesheet opened from the work window's menu: the month and year it opens on,
// its three shift tabs, the colouring of days and hours, "Перестроить", "Обновить", the export
// read back from its workbook, and "Печать" seen in the printed pages of its preview.
#include "platform/report/Preview.h"
#include "platform/sheet/Desktop.h"
#include "support/ProgramTest.h"
#include "support/XlsxReader.h"
#include "core/ShiftRows.h"
#include "timesheets/PrintedTimesheet.h"
#include "timesheets/ShiftTimesheetWindow.h"

#include <QSignalSpy>
#include <QTemporaryDir>

using namespace app;
using namespace app::timesheet_colours;

namespace testing_support {
namespace {

class ShiftTimesheetWindowTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        op = plant.operation(plant.item(QStringLiteral("КС-12"), plant.group(QStringLiteral("Корпуса"))),
                             plant.kind(QStringLiteral("Сборка")), 0, {10});
        a = plant.worker(QStringLiteral("Антонов А. А."));
        b = plant.worker(QStringLiteral("Борисов Б. Б."));
        startProgram();
    }
    ShiftTimesheetWindow* sheet() { return desktop->window<ShiftTimesheetWindow>(); }
    void record(const QDate& d, int shift, qint64 worker, int hours, int qty = 5) { plant.record(d, shift, worker, op, qty, 0, 10, hours); }

    // "Табель по сменам" in the work window showing the date.
    void openTimesheet(const QDate& date, const std::function<void()>& inWindow)
    {
        desktop->window<WorkWindow>()->datePicker->setDate(date);
        inside([&](QDialog*) { inWindow(); });
        desktop->window<WorkWindow>()->shiftTimesheetAction->trigger();
    }
    // A timesheet row written directly: shift, month, year and day cells {day, hours}.
    void sheetRow(qint64 worker, int shift, int month, int year, std::initializer_list<std::pair<int, int>> days)
    {
        QString cols = QStringLiteral("w_id, smena, month, year"),
                vals = QStringLiteral("%1, %2, %3, %4").arg(worker).arg(shift).arg(month).arg(year);
        for (auto [d, h] : days) {
            cols += QStringLiteral(", d%1").arg(d);
            vals += QStringLiteral(", %1").arg(h);
        }
        exec(QStringLiteral("insert into accounts_dep.h_tabel(%1) values(%2)").arg(cols, vals));
    }
    // What a cell of the first grid's row shows and how.
    QVariant look(int row, const char* field, int role)
    {
        ui::DataGrid* g = sheet()->shift1Grid;
        return g->model().data(g->model().index(row, g->columnIndex(QString::fromUtf8(field))), role);
    }
    QVariant title(ui::DataGrid* g, int day, int role)
    {
        return g->model().headerData(g->columnIndex(QStringLiteral("d%1").arg(day)), Qt::Horizontal, role);
    }

    qint64 op = 0, a = 0, b = 0;
};

TEST_F(ShiftTimesheetWindowTest, OpensOnTheWorkDatesMonthWithAShiftOnEachTab)
{
    record(QDate(2024, 3, 5), 1, a, 8);
    record(QDate(2024, 3, 5), 2, b, 6);
    record(QDate(2024, 3, 6), 3, b, 7, 10);
    record(QDate(2024, 3, 7), 4, b, 3); // overtime: no tab
    rebuildShiftMonth(as(As::Admin), 3, 2024);

    openTimesheet(QDate(2024, 3, 20), [&] {
        ShiftTimesheetWindow* w = sheet();
        EXPECT_EQ(w->windowTitle(), QStringLiteral("Табель по времени"));
        EXPECT_EQ(w->monthBox->currentText(), QStringLiteral("Март"));
        EXPECT_EQ(w->yearBox->currentText(), QStringLiteral("2024"));
        EXPECT_EQ(w->exportButton->text(), QStringLiteral("Excel"));
        EXPECT_FALSE(w->progressBar->isVisible());
        ASSERT_EQ(w->shiftTabs->count(), 3);
        EXPECT_EQ(w->shiftTabs->tabText(0), QStringLiteral("Смена №1"));
        EXPECT_EQ(w->shiftTabs->tabText(2), QStringLiteral("Смена №3"));
        EXPECT_EQ(shown(w->shift1Grid, "fio"), QStringList{QStringLiteral("Антонов А. А.")});
        EXPECT_EQ(shown(w->shift1Grid, "d5"), QStringList{QStringLiteral("8")});
        EXPECT_EQ(shown(w->shift2Grid, "fio"), QStringList{QStringLiteral("Борисов Б. Б.")});
        EXPECT_EQ(shown(w->shift2Grid, "summ"), QStringList{QStringLiteral("6")});
        EXPECT_EQ(shown(w->shift3Grid, "d6"), QStringList{QStringLiteral("7")});
        // the earnings of every shift of the month, per hour of this shift
        EXPECT_EQ(shown(w->shift3Grid, "summ"), QStringList{QStringLiteral("7")});
        QStringList titles;
        for (int c = 0; c < w->shift1Grid->model().columnCount(); ++c)
            titles << w->shift1Grid->model().headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        EXPECT_EQ(titles.first(), QStringLiteral("Фамилия И. О."));
        EXPECT_EQ(titles[1], QStringLiteral("1"));
        EXPECT_EQ(titles[31], QStringLiteral("31"));
        EXPECT_EQ(titles.last(), QStringLiteral("Итого"));
        EXPECT_TRUE(w->shift1Grid->model().headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());

        // another month chosen: its rows
        w->monthBox->setFocus();
        QTest::keyClick(w->monthBox, Qt::Key_Down);
        EXPECT_EQ(w->monthBox->currentText(), QStringLiteral("Апрель"));
        EXPECT_TRUE(shown(w->shift1Grid, "fio").isEmpty());
        w->exitButton->click();
    });
    EXPECT_FALSE(desktop->dm().shift1MonthRows.isActive());
    EXPECT_FALSE(desktop->dm().shift3MonthRows.isActive());
}

TEST_F(ShiftTimesheetWindowTest, YearsRunToNextYearAndADateOutsideTakesTheNearestEnd)
{
    const QDate today = QDate::currentDate();
    openTimesheet(today, [&] {
        QComboBox* years = sheet()->yearBox;
        EXPECT_EQ(years->itemText(0), QStringLiteral("2007"));
        EXPECT_EQ(years->itemText(years->count() - 1), QString::number(today.year() + 1));
        EXPECT_EQ(years->currentText(), QString::number(today.year())) << "today's month can be shown";
        EXPECT_EQ(sheet()->monthBox->currentIndex(), today.month() - 1);
    });
    openTimesheet(QDate(2005, 6, 1), [&] { EXPECT_EQ(sheet()->yearBox->currentText(), QStringLiteral("2007")); });
    openTimesheet(QDate(today.year() + 5, 6, 1), [&] { EXPECT_EQ(sheet()->yearBox->currentText(), QString::number(today.year() + 1)); });
    EXPECT_TRUE(rec.shown.empty()) << rec.texts().toStdString();
}

TEST_F(ShiftTimesheetWindowTest, DaysOffOfTheCalendarAreRedTheNormShownAndDaysBeyondTheMonthUnseen)
{
    // February 2023: 28 days; the 4th and 5th a Saturday and Sunday
    record(QDate(2023, 2, 1), 1, a, 8);
    sheetRow(a, 1, 2, 2023, {{1, 8}, {29, 8}, {30, 0}}); // a day past the month, as an old row may hold
    openTimesheet(QDate(2023, 2, 10), [&] {
        for (ui::DataGrid* g : {sheet()->shift1Grid, sheet()->shift2Grid, sheet()->shift3Grid}) {
            EXPECT_EQ(title(g, 4, Qt::ForegroundRole).value<QColor>(), weekend);
            EXPECT_EQ(title(g, 5, Qt::ForegroundRole).value<QColor>(), weekend);
            EXPECT_FALSE(title(g, 6, Qt::ForegroundRole).isValid()) << "a working day: the standard colour";
            // 23 February 2023 a holiday (Thursday), the 24th the day off moved from 1 January
            EXPECT_EQ(title(g, 23, Qt::ForegroundRole).value<QColor>(), weekend);
            EXPECT_EQ(title(g, 24, Qt::ForegroundRole).value<QColor>(), weekend);
            EXPECT_FALSE(title(g, 22, Qt::ForegroundRole).isValid()) << "a shortened day is a working day";
            for (int d : {29, 30, 31}) {
                EXPECT_EQ(title(g, d, Qt::ForegroundRole).value<QColor>(), silver) << d;
                EXPECT_FALSE(g->column(g->columnIndex(QStringLiteral("d%1").arg(d))).editable) << d;
            }
            EXPECT_TRUE(g->column(g->columnIndex(QStringLiteral("d28"))).editable);
        }
        const QColor background = sheet()->shift1Grid->palette().color(QPalette::Base);
        EXPECT_EQ(look(0, "d30", Qt::ForegroundRole).value<QColor>(), background) << "a value past the month is unseen";
        EXPECT_EQ(look(0, "d31", Qt::ForegroundRole).value<QColor>(), background);
        EXPECT_EQ(look(0, "d4", Qt::ForegroundRole).value<QColor>(), weekend);
        EXPECT_EQ(sheet()->normLabel->text(), QStringLiteral("Норма: 18 дн., 143 ч"));

        // March: 31 ordinary days again
        sheet()->monthBox->setFocus();
        QTest::keyClick(sheet()->monthBox, Qt::Key_Down);
        ui::DataGrid* g = sheet()->shift1Grid;
        for (int d : {29, 30, 31}) {
            EXPECT_FALSE(title(g, d, Qt::ForegroundRole).isValid()) << d;
            EXPECT_TRUE(g->column(g->columnIndex(QStringLiteral("d%1").arg(d))).editable) << d;
        }
        EXPECT_EQ(title(g, 4, Qt::ForegroundRole).value<QColor>(), weekend) << "4 March 2023 is a Saturday";
        EXPECT_EQ(title(g, 5, Qt::ForegroundRole).value<QColor>(), weekend);
        EXPECT_FALSE(title(g, 6, Qt::ForegroundRole).isValid());
        EXPECT_EQ(title(g, 8, Qt::ForegroundRole).value<QColor>(), weekend) << "8 March";
        EXPECT_EQ(sheet()->normLabel->text(), QStringLiteral("Норма: 22 дн., 175 ч"));
    });
}

struct CellCase {
    int day; // February 2023: 4 and 5 are the weekend
    const char* value; // nullptr: empty
    bool bold;
    QColor text; // invalid: the standard colour
    QColor background;
};

TEST_F(ShiftTimesheetWindowTest, HoursAreDrawnByTheirAmount)
{
    record(QDate(2023, 2, 1), 1, a, 8);
    const QColor windowText = QApplication::palette().color(QPalette::Text);
    const CellCase cases[] = {
        {1, "0", false, silver, {}},      {2, nullptr, false, silver, {}},     {3, "8", true, windowText, {}},
        {6, "9", true, {}, overtime},     {7, "12", true, {}, overtime},       {8, "5", false, {}, {}},
        {4, nullptr, false, weekend, {}}, // an empty weekend day stays red
        {5, "8", true, weekend, {}},      {11, "10", true, weekend, overtime},
    };
    QString cols = QStringLiteral("w_id, smena, month, year"), vals = QStringLiteral("%1, 1, 2, 2023").arg(a);
    for (const CellCase& c : cases)
        if (c.value) {
            cols += QStringLiteral(", d%1").arg(c.day);
            vals += QStringLiteral(", ") + QString::fromLatin1(c.value);
        }
    exec(QStringLiteral("insert into accounts_dep.h_tabel(%1) values(%2)").arg(cols, vals));

    openTimesheet(QDate(2023, 2, 10), [&] {
        ASSERT_EQ(shown(sheet()->shift1Grid, "fio").size(), 1);
        for (const CellCase& c : cases) {
            SCOPED_TRACE(c.day);
            const QByteArray field = QStringLiteral("d%1").arg(c.day).toLatin1();
            EXPECT_EQ(look(0, field.constData(), Qt::FontRole).value<QFont>().bold(), c.bold);
            EXPECT_EQ(look(0, field.constData(), Qt::ForegroundRole).value<QColor>(), c.text);
            EXPECT_EQ(look(0, field.constData(), Qt::BackgroundRole).value<QColor>(), c.background);
        }
        // the month's total: bold on blue-grey
        EXPECT_TRUE(look(0, "summ", Qt::FontRole).value<QFont>().bold());
        EXPECT_EQ(look(0, "summ", Qt::BackgroundRole).value<QColor>(), total);
        EXPECT_FALSE(look(0, "fio", Qt::FontRole).value<QFont>().bold());
    });
}

TEST_F(ShiftTimesheetWindowTest, RebuildWritesTheMonthAndShowsIt)
{
    record(QDate(2024, 3, 5), 1, a, 8);
    record(QDate(2024, 3, 5), 1, a, 2);
    record(QDate(2024, 3, 8), 2, b, 6);
    openTimesheet(QDate(2024, 3, 20), [&] {
        ShiftTimesheetWindow* w = sheet();
        EXPECT_TRUE(shown(w->shift1Grid, "fio").isEmpty());
        QSignalSpy progress(w->progressBar, &QProgressBar::valueChanged);
        w->rebuildButton->click();
        EXPECT_FALSE(w->progressBar->isVisible());
        QList<int> steps;
        for (const QList<QVariant>& v : progress) steps << v[0].toInt();
        EXPECT_EQ(steps, (QList<int>{1, 2, 3})) << "shown, the old rows deleted, the new ones written";
        EXPECT_EQ(shown(w->shift1Grid, "d5"), QStringList{QStringLiteral("10")});
        EXPECT_EQ(shown(w->shift2Grid, "d8"), QStringList{QStringLiteral("6")});

        // a record saved afterwards shows after "Обновить"
        record(QDate(2024, 3, 9), 1, a, 7);
        sheetRow(b, 1, 3, 2024, {{9, 4}});
        w->refreshButton->click();
        EXPECT_EQ(shown(w->shift1Grid, "fio"), (QStringList{QStringLiteral("Антонов А. А."), QStringLiteral("Борисов Б. Б.")}));
    });
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.h_tabel where month=3 and year=2024")), 3);
    EXPECT_TRUE(rec.shown.empty()) << rec.texts().toStdString();
}

TEST_F(ShiftTimesheetWindowTest, AFailedRebuildShowsTheDatabasesMessageAndKeepsTheMonthInView)
{
    record(QDate(2024, 3, 5), 1, a, 8);
    rebuildShiftMonth(as(As::Admin), 3, 2024);
    // a day's hours past what a day cell holds make the writing fail after the deletion
    record(QDate(2024, 3, 6), 1, a, 2000000000);
    record(QDate(2024, 3, 6), 1, a, 2000000000);
    openTimesheet(QDate(2024, 3, 20), [&] {
        sheet()->rebuildButton->click();
        EXPECT_FALSE(sheet()->progressBar->isVisible());
        EXPECT_EQ(shown(sheet()->shift1Grid, "d5"), QStringList{QStringLiteral("8")}) << "the month as it was";
    });
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_TRUE(rec.texts().contains(QStringLiteral("out of range"))) << rec.texts().toStdString();
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.h_tabel where month=3 and year=2024 and d5=8")), 1);
}

TEST_F(ShiftTimesheetWindowTest, ExportThatCannotStartAWorkbookWritesNothing)
{
    QTemporaryDir dir;
    const QString notAFolder = dir.filePath(QStringLiteral("file"));
    QFile f(notAFolder);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    qputenv("ORBIS_EXPORT_DIR", notAFolder.toUtf8());
    QStringList opened;
    sheet::OpenerHook opener([&](const QString& path) {
        opened << path;
        return true;
    });
    sheetRow(a, 1, 3, 2024, {{1, 8}});
    openTimesheet(QDate(2024, 3, 20), [&] {
        sheet()->exportButton->click();
        EXPECT_EQ(sheet()->exportButton->text(), QStringLiteral("Excel"));
    });
    qunsetenv("ORBIS_EXPORT_DIR");
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(rec.texts().trimmed(), QStringLiteral("Ошибка открытия файла Microsoft Excel."));
    EXPECT_FALSE(desktop->window<PrintedTimesheet>()->monthSums.isActive());
}

TEST_F(ShiftTimesheetWindowTest, ExportWritesEveryWorkersDaySumsWithTheirTotal)
{
    QTemporaryDir dir;
    qputenv("ORBIS_EXPORT_DIR", dir.path().toUtf8());
    QStringList opened;
    sheet::OpenerHook opener([&](const QString& path) {
        opened << path;
        return true;
    });
    const qint64 twin = plant.worker(QStringLiteral("Антонов А. А.")); // another worker of the same name
    sheetRow(a, 1, 3, 2024, {{1, 8}, {3, 9}});
    sheetRow(a, 4, 3, 2024, {{1, 2}}); // overtime adds to the day
    sheetRow(a, 0, 3, 2024, {{2, 3}}); // so do hourly works
    sheetRow(twin, 2, 3, 2024, {{31, 12}});
    sheetRow(b, 3, 4, 2024, {{1, 8}}); // another month

    openTimesheet(QDate(2024, 3, 20), [&] {
        sheet()->exportButton->click();
        EXPECT_EQ(sheet()->exportButton->text(), QStringLiteral("Excel (2 из 2)"));
    });
    openTimesheet(QDate(2024, 3, 20), [&] { EXPECT_EQ(sheet()->exportButton->text(), QStringLiteral("Excel")) << "the next showing"; });
    qunsetenv("ORBIS_EXPORT_DIR");
    EXPECT_FALSE(desktop->window<PrintedTimesheet>()->monthSums.isActive());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(QFileInfo(opened[0]).fileName().startsWith(QStringLiteral("Табель по времени"))) << opened[0].toStdString();
    const XlsxReader book(opened[0]);
    ASSERT_TRUE(book.ok()) << book.error().toStdString();
    const auto text = [&](int col, int row) {
        const XlsxCell* c = book.cell(1, col, row);
        return c ? c->text : QStringLiteral("<none>");
    };

    const XlsxCell* heading = book.cell(1, 1, 1);
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->text, QStringLiteral("Март 2024"));
    EXPECT_TRUE(heading->bold && heading->textFormat);
    EXPECT_EQ(text(1, 2), QStringLiteral("Фамилия И.О."));
    EXPECT_TRUE(book.cell(1, 2, 2)->isNumber && book.cell(1, 2, 2)->bold);
    EXPECT_EQ(text(2, 2), QStringLiteral("1"));
    EXPECT_EQ(text(32, 2), QStringLiteral("31"));
    EXPECT_EQ(text(33, 2), QStringLiteral("Итого"));
    EXPECT_TRUE(book.cell(1, 33, 2)->bold);

    // two lines for the two workers of one name, each with their own hours
    int mine = 3, twins = 4;
    if (text(2, 3) == QStringLiteral("<none>")) std::swap(mine, twins);
    EXPECT_EQ(text(1, mine), QStringLiteral("Антонов А. А."));
    EXPECT_TRUE(book.cell(1, 1, mine)->textFormat);
    EXPECT_FALSE(book.cell(1, 1, mine)->bold);
    EXPECT_EQ(text(2, mine), QStringLiteral("10"));
    EXPECT_TRUE(book.cell(1, 2, mine)->isNumber);
    EXPECT_EQ(text(3, mine), QStringLiteral("3"));
    EXPECT_EQ(text(4, mine), QStringLiteral("9"));
    EXPECT_EQ(text(5, mine), QStringLiteral("<none>")) << "no hours: a blank cell";
    EXPECT_EQ(text(33, mine), QStringLiteral("22"));
    EXPECT_EQ(text(1, twins), QStringLiteral("Антонов А. А."));
    EXPECT_EQ(text(32, twins), QStringLiteral("12"));
    EXPECT_EQ(text(33, twins), QStringLiteral("12"));
    EXPECT_EQ(text(1, 5), QStringLiteral("<none>")) << "April's worker is not in March";
}

TEST_F(ShiftTimesheetWindowTest, PrintPreviewsTheMonthWithItsTitle)
{
    sheetRow(a, 1, 3, 2024, {{1, 8}, {3, 9}});
    sheetRow(a, 2, 3, 2024, {{1, 4}});
    sheetRow(b, 3, 3, 2024, {{15, 12}});
    bool previewed = false;
    openTimesheet(QDate(2024, 3, 20), [&] {
        inside([&](QDialog* preview) {
            previewed = true;
            EXPECT_TRUE(qobject_cast<report::PreviewWindow*>(preview));
            EXPECT_TRUE(preview->windowState() & Qt::WindowMaximized);
            EXPECT_EQ(preview->windowTitle(), QStringLiteral("Табель за Март 2024 г.")) << "titled after what it shows";
            const report::Document& doc = desktop->window<PrintedTimesheet>()->report.document();
            ASSERT_EQ(doc.pageCount(), 1);
            EXPECT_EQ(doc.paper, QSizeF(297, 210));
            const report::Page& p = doc.pages[0];
            EXPECT_EQ(p.texts().first(), QStringLiteral("Март 2024 г."));
            EXPECT_EQ(p.line(17, 22),
                      (QStringList{QStringLiteral("Антонов А. А."), QStringLiteral("12"), QStringLiteral("9"), QStringLiteral("21")}));
            EXPECT_EQ(p.line(22, 27), (QStringList{QStringLiteral("Борисов Б. Б."), QStringLiteral("12"), QStringLiteral("12")}));
        });
        sheet()->printButton->click();
    });
    EXPECT_TRUE(previewed);
    EXPECT_FALSE(desktop->window<PrintedTimesheet>()->monthSums.isActive()) << "the sums are closed after the preview";
    EXPECT_TRUE(rec.shown.empty()) << rec.texts().toStdString();
}

} // namespace
} // namespace testing_support
