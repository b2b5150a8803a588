// The stand-ins for the old window library: the grid over a query, the edits, the date picker,
// and the error display of handlers.
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Widgets.h"
#include "support/TestDb.h"

#include <QCalendarWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using testing_support::DbTest;

namespace {

// Twenty generated rows: id 1..20, fio "Работник n", cena n × 1.5, and d as 1 March 2024 plus n
// days.
class GridTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        q.setConnection(&conn);
        q.setSql(QStringLiteral("select g as id, 'Работник ' || g as fio, g * 1.5 as cena, date '2024-03-01' + g as d"
                                " from generate_series(1, 20) g order by g"));
        grid.setQuery(&q);
        // The grid matches "FIO" to the query's lowercase fio field, since column 0 shows the
        // names. The last column, id, is hidden.
        grid.setColumns({{QStringLiteral("FIO"), QStringLiteral("ФИО")},
                         {QStringLiteral("cena"), QStringLiteral("Цена"), Qt::AlignRight | Qt::AlignVCenter},
                         {QStringLiteral("d"), QStringLiteral("Дата")},
                         {QStringLiteral("id"), QStringLiteral("id"), Qt::AlignLeft, false}});
        grid.resize(400, 300);
        grid.show();
    }
    // The grid row is 0-based while the query's record number is 1-based: record 7 is row 6.
    int selectedRow() const { return grid.currentIndex().row(); }
    db::Query q;
    ui::DataGrid grid;
};

TEST_F(GridTest, CurrentRowAndRecordNumberFollowEachOther)
{
    q.open();
    EXPECT_EQ(grid.model().rowCount(), 20);
    EXPECT_EQ(selectedRow(), 0);
    q.setRecNo(7); // the query moves the grid
    EXPECT_EQ(selectedRow(), 6);
    const QRect cell = grid.visualRect(grid.model().index(2, 0));
    // Clicking row 2 makes record 3 current.
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center()); // the grid moves the query
    EXPECT_EQ(q.recNo(), 3);
    q.close();
    EXPECT_EQ(grid.model().rowCount(), 0);
    // After reopening, moving to record 12 puts the selection back on row 11.
    q.open(); // reopen + setRecNo puts the selection back
    q.setRecNo(12);
    EXPECT_EQ(selectedRow(), 11);
    EXPECT_TRUE(grid.selectionModel()->isRowSelected(11, {}));
    q.setFilter(QStringLiteral("fio like 'Работник 1%'"));
    q.setFiltered(true);
    // 'Работник 1%' keeps rows 1 and 10 to 19, which is 11 rows. The selection returns to the
    // first row.
    EXPECT_EQ(grid.model().rowCount(), 11); // 1, 10..19
    EXPECT_EQ(selectedRow(), 0);
}

TEST_F(GridTest, CellsShowTheirValuesAndTheHookRestylesOne)
{
    q.open();
    auto& m = grid.model();
    EXPECT_EQ(m.displayText(1, 0), QStringLiteral("Работник 2"));
    // Row 1 is g = 2, so d is 3 March 2024, shown as dd.MM.yyyy.
    EXPECT_EQ(m.displayText(1, 2), QStringLiteral("03.03.2024"));
    EXPECT_TRUE(grid.isColumnHidden(3));
    EXPECT_EQ(m.data(m.index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>(), Qt::AlignRight | Qt::AlignVCenter);
    // The hook's record index is 0-based like the row, so record 4 restyles row 4. Row 3 gets no
    // font role at all.
    grid.setDrawCellHook([](int record, const ui::GridColumn& c, ui::CellStyle& s) {
        if (record == 4 && c.field == u"cena") {
            s.bold = true;
            s.background = QColor(192, 220, 192);
        }
    });
    EXPECT_TRUE(m.data(m.index(4, 1), Qt::FontRole).value<QFont>().bold());
    EXPECT_EQ(m.data(m.index(4, 1), Qt::BackgroundRole).value<QColor>(), QColor(192, 220, 192));
    EXPECT_FALSE(m.data(m.index(3, 1), Qt::FontRole).isValid());
    QSignalSpy dbl(&grid, &ui::DataGrid::recordDoubleClicked);
    const QPoint at = grid.visualRect(m.index(5, 0)).center();
    QTest::mousePress(grid.viewport(), Qt::LeftButton, {}, at); // a double click: press, release, press
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(dbl.count(), 1);
    // The double click on row 5 raises one signal and also makes record 6 current.
    EXPECT_EQ(q.recNo(), 6);
}

TEST(Widgets, DigitsEditTakesDigitsAndBackspaceOnly)
{
    ui::DigitsEdit e;
    e.show();
    // Only the digits survive. Letters, the comma, the dot, the minus and the space are all
    // dropped, leaving "12345".
    QTest::keyClicks(&e, QStringLiteral("1a2,3.-4 5"));
    EXPECT_EQ(e.text(), QStringLiteral("12345"));
    QTest::keyClick(&e, Qt::Key_Backspace);
    EXPECT_EQ(e.text(), QStringLiteral("1234"));
    // The 9 is a digit yet is not added: inserted text that holds any other character is refused
    // whole.
    e.insert(QStringLiteral("x9")); // pasted text is refused too
    EXPECT_EQ(e.text(), QStringLiteral("1234"));
}

TEST(Widgets, DatePickerReportsKeysAndCalendarChoicesOnly)
{
    ui::DatePicker p;
    p.show();
    p.setFocus();
    QSignalSpy closeUp(&p, &ui::DatePicker::closeUp);
    QSignalSpy keys(&p, &ui::DatePicker::keyPress);
    p.setDate(QDate(2024, 3, 1));
    QTest::keyClick(&p, Qt::Key_Up); // typing changes the date only
    EXPECT_EQ(closeUp.count(), 0);
    QTest::keyClick(&p, Qt::Key_Return);
    // keyPress fires for both Up and Return, and the last one reported is Return.
    ASSERT_EQ(keys.count(), 2);
    EXPECT_EQ(keys.last().at(0).toInt(), int(Qt::Key_Return));
    QWidget* calendar = p.calendarWidget()->window();
    calendar->show();
    // Picking a day in the calendar and hiding it counts as one closeUp and sets the text to
    // 09.03.2024.
    emit p.calendarWidget()->clicked(QDate(2024, 3, 9)); // a day picked in the calendar closes it
    calendar->hide();
    EXPECT_EQ(closeUp.count(), 1);
    EXPECT_EQ(p.text(), QStringLiteral("09.03.2024"));
    // Hiding the calendar without a pick is a second closeUp.
    calendar->show(); // closed by Esc or a click outside
    calendar->hide();
    EXPECT_EQ(closeUp.count(), 2) << "every closing of the calendar takes effect";
}

TEST(Handlers, AnExceptionLeavingAHandlerIsShownAndTheProgramGoesOn)
{
    ui::Dialogs::Recorder rec;
    QPushButton b;
    int after = 0;
    // Two handlers hang on the same signal, and the first one throws a DbError. Each click shows
    // the error's message, not its code, under "Ошибка" with the stop icon. The second handler
    // still runs each time, so `after` reaches 2.
    ui::on(&b, &QPushButton::clicked, &b,
           [] { throw db::DbError(QStringLiteral("отношение \"x\" не существует"), QStringLiteral("42P01")); });
    ui::on(&b, &QPushButton::clicked, &b, [&] { ++after; });
    b.click();
    b.click();
    ASSERT_EQ(rec.shown.size(), 2u);
    EXPECT_EQ(rec.shown[0].text, QStringLiteral("отношение \"x\" не существует"));
    EXPECT_EQ(rec.shown[0].caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(rec.shown[0].icon, ui::Icon::Stop);
    EXPECT_EQ(after, 2);
}

} // namespace
