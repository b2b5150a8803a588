// The production calendar window opened from "Справочники": a year's days and norms as shipped,
// a day cycled by a click and by Space, "Записать" seen by another workstation's calendar,
// "Отмена" and a change of year dropping or keeping the edits as the user says.
#include "core/Calendar.h"
#include "platform/db/Format.h"
#include "reference/ProductionCalendarWindow.h"
#include "support/ProgramTest.h"


using namespace app;

namespace testing_support {
namespace {

class CalendarWindowTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        startProgram();
        desktop->window<WorkWindow>()->datePicker->setDate(QDate(2026, 11, 20));
    }
    ProductionCalendarWindow* window() { return desktop->window<ProductionCalendarWindow>(); }
    QTableWidgetItem* cell(const QDate& d)
    {
        return window()->monthGrid(d.month())->item(ProductionCalendarWindow::rowOf(d), ProductionCalendarWindow::columnOf(d));
    }
    QStringList totalsRow(int row)
    {
        QStringList out;
        for (int c = 0; c < window()->totalsTable->columnCount(); ++c) out << window()->totalsTable->item(row, c)->text();
        return out;
    }
    void clickDay(const QDate& d)
    {
        QTableWidget* grid = window()->monthGrid(d.month());
        const QRect r = grid->visualItemRect(cell(d));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    }
    QString stored(const QDate& d)
    {
        return scalarText(QStringLiteral("select kind || ' ' || note from accounts_dep.calendar_day where day = '%1'").arg(d.toString(Qt::ISODate)));
    }
};

TEST_F(CalendarWindowTest, ADayCycledAndSavedIsSeenByAnotherWorkstation)
{
    const QString p(db::systemDecimalPoint());
    const QDate holiday(2026, 11, 4), thursday(2026, 11, 5);
    inside([&](QDialog*) {
        EXPECT_EQ(window()->year(), 2026);
        EXPECT_EQ(window()->sourceLabel->text(), QStringLiteral("2026: Постановление Правительства РФ от 24.09.2025 № 1466"));
        EXPECT_EQ(cell(holiday)->text(), QStringLiteral("4"));
        EXPECT_EQ(cell(holiday)->foreground().color(), QColor(255, 0, 0));
        EXPECT_TRUE(cell(holiday)->toolTip().endsWith(QStringLiteral("нерабочий праздничный день: День народного единства")))
            << cell(holiday)->toolTip().toStdString();
        EXPECT_EQ(cell(QDate(2026, 11, 3))->text(), QStringLiteral("3*")) << "shortened";
        EXPECT_EQ(totalsRow(10), (QStringList{"30", "20", "10", "159", "143", "95"}));
        EXPECT_EQ(totalsRow(16), (QStringList{"365", "247", "118", "1972", QStringLiteral("1774") + p + "4", QStringLiteral("1181") + p + "6"}));
        EXPECT_FALSE(window()->saveButton->isEnabled()) << "nothing to save yet";

        clickDay(thursday);                                                   // working → day off
        EXPECT_EQ(cell(thursday)->foreground().color(), QColor(255, 0, 0));
        EXPECT_EQ(totalsRow(10).mid(0, 4), (QStringList{"30", "19", "11", "151"}));
        QTableWidget* november = window()->monthGrid(11);
        november->setFocus();
        november->setCurrentCell(ProductionCalendarWindow::rowOf(thursday), ProductionCalendarWindow::columnOf(thursday));
        QTest::keyClick(november, Qt::Key_Space);                             // day off → shortened
        EXPECT_EQ(cell(thursday)->text(), QStringLiteral("5*"));
        EXPECT_EQ(totalsRow(10).mid(0, 4), (QStringList{"30", "20", "10", "158"}));
        EXPECT_TRUE(window()->saveButton->isEnabled());
        QTest::mouseClick(window()->saveButton, Qt::LeftButton);                  // "Записать"
        EXPECT_FALSE(window()->saveButton->isEnabled());
        EXPECT_EQ(cell(thursday)->text(), QStringLiteral("5*")) << "read back as saved";
    });
    desktop->window<WorkWindow>()->calendarAction->trigger();
    EXPECT_TRUE(rec.shown.empty()) << rec.texts().toStdString();
    EXPECT_EQ(stored(thursday), QStringLiteral("S сокращённый день"));
    EXPECT_EQ(stored(holiday), QStringLiteral("H День народного единства")) << "the rest of the year as it was";

    db::Connection otherConn;
    otherConn.setConnectionString(conn.connectionString());
    otherConn.open();
    ProductionCalendar other(otherConn);
    EXPECT_TRUE(other.isShortened(thursday));
    EXPECT_EQ(other.norm(2026, 11).hours(40), 158);
    // this workstation's windows read it too
    desktop->window<WorkWindow>()->datePicker->setDate(thursday);
    desktop->window<WorkWindow>()->dateChosen();
    EXPECT_FALSE(desktop->window<WorkWindow>()->dayOffBox->isChecked());
}

TEST_F(CalendarWindowTest, CancelAndAnotherYearDropOrKeepTheEditsAsTheUserSays)
{
    const QDate monday(2026, 11, 9), saturday(2026, 11, 14);
    inside([&](QDialog*) {
        clickDay(monday);
        QTest::mouseClick(window()->cancelButton, Qt::LeftButton);                  // "Отмена"
    });
    desktop->window<WorkWindow>()->calendarAction->trigger();
    EXPECT_EQ(stored(monday), QString()) << "nothing saved";

    rec.answers = {ui::Answer::No, ui::Answer::Yes};
    inside([&](QDialog*) {
        clickDay(monday);
        window()->yearBox->setCurrentIndex(window()->yearBox->findText(QStringLiteral("2025")));
        emit window()->yearBox->activated(window()->yearBox->currentIndex());   // "No": dropped
        EXPECT_EQ(window()->year(), 2025);
        window()->yearBox->setCurrentIndex(window()->yearBox->findText(QStringLiteral("2026")));
        emit window()->yearBox->activated(window()->yearBox->currentIndex());
        EXPECT_FALSE(window()->edited());
        clickDay(saturday);                                                   // a Saturday made working
        window()->yearBox->setCurrentIndex(window()->yearBox->findText(QStringLiteral("2027")));
        emit window()->yearBox->activated(window()->yearBox->currentIndex());   // "Yes": saved first
        EXPECT_EQ(window()->sourceLabel->text(), QStringLiteral("2027: Постановление Правительства РФ от 17.09.2026 № 1187"));
        EXPECT_TRUE(window()->shownYear().isDayOff(QDate(2027, 11, 5))) << "the decree's move of 2 January";
        EXPECT_EQ(totalsRow(16).mid(0, 4), (QStringList{"365", "247", "118", "1972"}));
    });
    desktop->window<WorkWindow>()->calendarAction->trigger();
    EXPECT_EQ(rec.texts(), QStringLiteral("Записать изменения календаря за 2026 год?\nЗаписать изменения календаря за 2026 год?"));
    EXPECT_EQ(stored(monday), QString());
    EXPECT_EQ(stored(saturday), QStringLiteral("W рабочий день"));
}

} // namespace
} // namespace testing_support
