// The production calendar window opened from "Справочники": a year's days and norms as shipped,
// a day cycled by a click and by Space, "Записать" seen by another workstation's calendar,
// "Отмена" and a change of year dropping or keeping the edits as the user says.
#include "core/Calendar.h"
#include "platform/db/Format.h"
#include "reference/ProductionCalendarWindow.h"
#include "support/ProgramTest.h"

#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

using namespace app;

namespace testing_support {
namespace {

class CalendarWindowTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        startProgram();
        // The calendar window opens on this date's year, as the year() check in the first test
        // shows.
        desktop->window<WorkWindow>()->datePicker->setDate(QDate(2026, 11, 20));
    }
    ProductionCalendarWindow* window() { return desktop->window<ProductionCalendarWindow>(); }
    QTableWidgetItem* cell(const QDate& d)
    {
        // The month picks the grid; rowOf and columnOf place the day inside that month's grid.
        return window()->monthGrid(d.month())->item(ProductionCalendarWindow::rowOf(d), ProductionCalendarWindow::columnOf(d));
    }
    // The tests compare row 10 with the figures a November edit changes and row 16 with the whole
    // year's figures.
    QStringList totalsRow(int row)
    {
        QStringList out;
        for (int c = 0; c < window()->totalsTable->columnCount(); ++c) out << window()->totalsTable->item(row, c)->text();
        return out;
    }
    void clickDay(const QDate& d)
    {
        QTableWidget* grid = window()->monthGrid(d.month());
        // The click lands on the centre of the day's cell in the viewport, so the grid's own mouse
        // handling does the cycling.
        const QRect r = grid->visualItemRect(cell(d));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, r.center());
    }
    QString stored(const QDate& d)
    {
        // The kind letter and the note, joined by a blank, such as "S сокращённый день".
        return scalarText(
            QStringLiteral("select kind || ' ' || note from accounts_dep.calendar_day where day = '%1'").arg(d.toString(Qt::ISODate)));
    }
};

TEST_F(CalendarWindowTest, ADayCycledAndSavedIsSeenByAnotherWorkstation)
{
    // Fractional totals are written with the system's decimal point, so the expected texts are
    // built with it.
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
        EXPECT_EQ(totalsRow(16),
                  (QStringList{"365", "247", "118", "1972", QStringLiteral("1774") + p + "4", QStringLiteral("1181") + p + "6"}));
        EXPECT_FALSE(window()->saveButton->isEnabled()) << "nothing to save yet";

        // One working day fewer: working days go from 20 to 19, days off from 10 to 11, and the
        // first hour total drops by 8, from 159 to 151.
        clickDay(thursday); // working → day off
        EXPECT_EQ(cell(thursday)->foreground().color(), QColor(255, 0, 0));
        EXPECT_EQ(totalsRow(10).mid(0, 4), (QStringList{"30", "19", "11", "151"}));
        QTableWidget* november = window()->monthGrid(11);
        november->setFocus();
        november->setCurrentCell(ProductionCalendarWindow::rowOf(thursday), ProductionCalendarWindow::columnOf(thursday));
        // As a shortened day it counts as working again, but with one hour less: 151 + 7 = 158,
        // one below the original 159.
        QTest::keyClick(november, Qt::Key_Space); // day off → shortened
        EXPECT_EQ(cell(thursday)->text(), QStringLiteral("5*"));
        EXPECT_EQ(totalsRow(10).mid(0, 4), (QStringList{"30", "20", "10", "158"}));
        EXPECT_TRUE(window()->saveButton->isEnabled());
        // Saving clears the edited state, so the button is disabled again.
        QTest::mouseClick(window()->saveButton, Qt::LeftButton); // "Записать"
        EXPECT_FALSE(window()->saveButton->isEnabled());
        EXPECT_EQ(cell(thursday)->text(), QStringLiteral("5*")) << "read back as saved";
    });
    desktop->window<WorkWindow>()->calendarAction->trigger();
    EXPECT_TRUE(rec.shown.empty()) << rec.texts().toStdString();
    EXPECT_EQ(stored(thursday), QStringLiteral("S сокращённый день"));
    EXPECT_EQ(stored(holiday), QStringLiteral("H День народного единства")) << "the rest of the year as it was";

    // A separate connection plays the other workstation, and the calendar built on it reads only
    // what was saved.
    db::Connection otherConn;
    otherConn.setConnectionString(conn.connectionString());
    otherConn.open();
    ProductionCalendar other(otherConn);
    EXPECT_TRUE(other.isShortened(thursday));
    // The hours for a 40-hour week match the 158 the window showed after the edits.
    EXPECT_EQ(other.norm(2026, 11).hours(40), 158);
    // this workstation's windows read it too
    desktop->window<WorkWindow>()->datePicker->setDate(thursday);
    // A shortened day is still a working day, so the work window does not mark it as a day off.
    desktop->window<WorkWindow>()->dateChosen();
    EXPECT_FALSE(desktop->window<WorkWindow>()->dayOffBox->isChecked());
}

TEST_F(CalendarWindowTest, CancelAndAnotherYearDropOrKeepTheEditsAsTheUserSays)
{
    const QDate monday(2026, 11, 9), saturday(2026, 11, 14);
    inside([&](QDialog*) {
        clickDay(monday);
        QTest::mouseClick(window()->cancelButton, Qt::LeftButton); // "Отмена"
    });
    desktop->window<WorkWindow>()->calendarAction->trigger();
    EXPECT_EQ(stored(monday), QString()) << "nothing saved";

    // These answers are used in order by the two questions about unsaved edits asked below: the
    // first switch drops the edits, the second saves them.
    rec.answers = {ui::Answer::No, ui::Answer::Yes};
    inside([&](QDialog*) {
        clickDay(monday);
        window()->yearBox->setCurrentIndex(window()->yearBox->findText(QStringLiteral("2025")));
        // setCurrentIndex does not emit activated, because Qt emits that signal only on user
        // choice; emitting it runs the window's year change as a user selection would.
        emit window()->yearBox->activated(window()->yearBox->currentIndex()); // "No": dropped
        EXPECT_EQ(window()->year(), 2025);
        window()->yearBox->setCurrentIndex(window()->yearBox->findText(QStringLiteral("2026")));
        // There are no edits after the drop, so this switch asks nothing, and only two questions
        // appear in rec.
        emit window()->yearBox->activated(window()->yearBox->currentIndex());
        EXPECT_FALSE(window()->edited());
        clickDay(saturday); // a Saturday made working
        window()->yearBox->setCurrentIndex(window()->yearBox->findText(QStringLiteral("2027")));
        emit window()->yearBox->activated(window()->yearBox->currentIndex()); // "Yes": saved first
        EXPECT_EQ(window()->sourceLabel->text(), QStringLiteral("2027: Постановление Правительства РФ от 17.09.2026 № 1187"));
        EXPECT_TRUE(window()->shownYear().isDayOff(QDate(2027, 11, 5))) << "the decree's move of 2 January";
        EXPECT_EQ(totalsRow(16).mid(0, 4), (QStringList{"365", "247", "118", "1972"}));
    });
    desktop->window<WorkWindow>()->calendarAction->trigger();
    // Both questions name the year being left, so the text is the same twice.
    EXPECT_EQ(rec.texts(), QStringLiteral("Записать изменения календаря за 2026 год?\nЗаписать изменения календаря за 2026 год?"));
    EXPECT_EQ(stored(monday), QString());
    // The Saturday was saved when "Yes" was answered before the switch, while the dropped Monday
    // left no row.
    EXPECT_EQ(stored(saturday), QStringLiteral("W рабочий день"));
}

// A year made up for the test, not the calendar of 2028: the Labour Code's days and a day off moved
// from 1 January to Monday 10 January.
const char* const k2028File = R"(<?xml version="1.0" encoding="UTF-8"?>
<calendar year="2028" lang="ru" date="2027.09.15" country="ru">
  <holidays>
    <holiday id="1" title="Новогодние каникулы"/><holiday id="2" title="Рождество Христово"/>
    <holiday id="3" title="День защитника Отечества"/><holiday id="4" title="Международный женский день"/>
    <holiday id="5" title="Праздник Весны и Труда"/><holiday id="6" title="День Победы"/>
    <holiday id="7" title="День России"/><holiday id="8" title="День народного единства"/>
  </holidays>
  <days>
    <day d="01.01" t="1" h="1"/><day d="01.02" t="1" h="1"/><day d="01.03" t="1" h="1"/><day d="01.04" t="1" h="1"/>
    <day d="01.05" t="1" h="1"/><day d="01.06" t="1" h="1"/><day d="01.07" t="1" h="2"/><day d="01.08" t="1" h="1"/>
    <day d="01.10" t="1" f="01.01"/>
    <day d="02.22" t="2"/><day d="02.23" t="1" h="3"/>
    <day d="03.07" t="2"/><day d="03.08" t="1" h="4"/>
    <day d="05.01" t="1" h="5"/><day d="05.08" t="2"/><day d="05.09" t="1" h="6"/>
    <day d="06.12" t="1" h="7"/>
    <day d="11.03" t="2"/><day d="11.04" t="1" h="8"/><day d="11.06" t="1" f="11.04"/>
  </days>
</calendar>
)";

TEST_F(CalendarWindowTest, AYearLoadedFromAFileIsShownWithWhatItChangesAndSavedWhole)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("calendar-2028.xml")), bad = dir.filePath(QStringLiteral("broken.xml"));
    // A failed ASSERT inside this lambda returns only from the lambda, not from the test.
    auto write = [](const QString& path, const QByteArray& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write(good, k2028File);
    // Only the broken day's text differs from the good file, so the refusal is about that day
    // alone.
    write(bad, QByteArray(k2028File).replace("<day d=\"05.08\" t=\"2\"/>", "<day d=\"05.32\" t=\"2\"/>"));

    // The one "Yes" answers the load confirmation that lists the changed days.
    rec.answers = {ui::Answer::Yes};
    QString shownSource;
    QStringList year2028, november;
    inside([&](QDialog*) {
        // a malformed file: nothing changes, the message says where
        EXPECT_FALSE(window()->loadFile(bad));
        // the file chosen in the dialog, as the user does it
        script.then([&](QDialog* d) {
            auto* files = qobject_cast<QFileDialog*>(d);
            ASSERT_TRUE(files);
            files->selectFile(good);
            d->accept(); // as "Открыть" does
        });
        QTest::mouseClick(window()->loadButton, Qt::LeftButton); // "Загрузить из файла…"
        EXPECT_EQ(window()->year(), 2028);
        shownSource = window()->sourceLabel->text();
        year2028 = totalsRow(16);
        november = totalsRow(10);
    });
    desktop->window<WorkWindow>()->calendarAction->trigger();
    // The refusal for the broken file comes first, then the confirmation for the good one.
    ASSERT_EQ(rec.shown.size(), 2u) << rec.texts().toStdString();
    EXPECT_EQ(rec.shown[0].text, QStringLiteral("Файл «broken.xml» не загружен, календарь не изменён.\n"
                                                "строка 15: день «05.32»: такой даты (ММ.ДД) в 2028 году нет"));
    EXPECT_EQ(rec.shown[1].text, QStringLiteral("Загрузить 2028 год из файла «calendar-2028.xml»?\nИзменится дней: 1.\n\n"
                                                "10 января, пн: рабочий → выходной — перенос с 1 января"));
    EXPECT_EQ(shownSource, QStringLiteral("2028: Файл «calendar-2028.xml» от 15.09.2027"));
    const QString p(db::systemDecimalPoint());
    // The loaded year is a leap year, hence the 366 days.
    EXPECT_EQ(year2028, (QStringList{"366", "248", "118", "1980", QStringLiteral("1781") + p + "6", QStringLiteral("1186") + p + "4"}));
    EXPECT_EQ(november.mid(0, 4), (QStringList{"30", "21", "9", "167"}));
    EXPECT_EQ(stored(QDate(2028, 1, 10)), QStringLiteral("O перенос с 1 января"));
    // Saved whole: the file holds 20 day entries, and each one becomes a row.
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.calendar_day where day >= '2028-01-01'")), 20);

    // the year stays in the list when the window opens again
    inside([&](QDialog*) { EXPECT_GE(window()->yearBox->findText(QStringLiteral("2028")), 0); });
    desktop->window<WorkWindow>()->calendarAction->trigger();
}

} // namespace
} // namespace testing_support
