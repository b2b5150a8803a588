// The journal of hourly-paid works and its entry dialog, driven as a foreman does from the work
// window: works added, changed and deleted with the timesheet cells following, the refusals, the
// hour's price, the day off, average-piecework prices, and nothing half-written.
#include "auxwork/HourlyWorkDialog.h"
#include "auxwork/HourlyWorksJournal.h"
#include "platform/db/Format.h"
#include "reference/GroupsList.h"
#include "reference/WorkersList.h"
#include "support/ProgramTest.h"

using namespace app;

namespace testing_support {
namespace {

// Fixture with two workers and two groups. Each helper queues its `inside` handler before the
// click that opens a modal window, because the handler is what runs while that window is up.
class JournalTest : public ProgramTest {
protected:
    void SetUp() override
    {
        // The plant rows are written only after the base setup and before `startProgram`, so they
        // are already in the database when the program starts.
        ProgramTest::SetUp();
        a = plant.worker(QStringLiteral("Антонов"));
        b = plant.worker(QStringLiteral("Борисов"));
        bodies = plant.group(QStringLiteral("Корпуса"));
        lids = plant.group(QStringLiteral("Крышки"));
        startProgram();
    }
    // Both look the window up through `desktop` at each call instead of keeping a pointer, so each
    // helper reaches whichever journal or dialog is current.
    HourlyWorksJournal* journal() { return desktop->window<HourlyWorksJournal>(); }
    HourlyWorkDialog* dialog() { return desktop->window<HourlyWorkDialog>(); }

    // "Ср.сд./хоз. работы" in the work window showing the date.
    void openJournal(const QDate& date, const std::function<void()>& inJournal)
    {
        // The date is set in the work window before the click; the journal opens on it, as the
        // first test checks against `tuesday`.
        desktop->window<WorkWindow>()->datePicker->setDate(date);
        inside([&](QDialog*) { inJournal(); });
        desktop->window<WorkWindow>()->hourlyWorksButton->click();
    }
    void pickWorker(qint64 id)
    {
        inside([&, id](QDialog*) {
            // A failed ASSERT returns from this lambda only, not from the test, so the failure is
            // reported and the Enter is skipped.
            ASSERT_TRUE(desktop->dm().workers.locate(QStringLiteral("id"), id));
            QTest::keyClick(desktop->window<WorkersList>()->searchEdit, Qt::Key_Return); // Enter picks
        });
        QTest::mouseClick(dialog()->workerPickButton, Qt::LeftButton);
    }
    void pickGroup(qint64 id)
    {
        inside([&, id](QDialog*) {
            // The groups list is picked from with its change button, while the workers list is
            // picked from with Enter.
            ASSERT_TRUE(desktop->window<GroupsList>()->groups.locate(QStringLiteral("id"), id));
            QTest::mouseClick(desktop->window<GroupsList>()->changeButton, Qt::LeftButton);
        });
        QTest::mouseClick(dialog()->groupPickButton, Qt::LeftButton);
    }
    // If `kind` is not among the list's data, `findData` gives -1 and `setCurrentIndex(-1)` leaves
    // no kind chosen.
    void chooseKind(qint64 kind) { dialog()->kindList->setCurrentIndex(dialog()->kindList->findData(QVariant(kind))); }
    void typeHours(const QString& hours)
    {
        // The box is cleared first so it holds only the typed value, e.g. the shown "3" becomes
        // "5" when changing a work.
        dialog()->hoursEdit->clear();
        type(dialog()->hoursEdit, hours);
    }
    // "Добавить" in the journal, the dialog filled in and saved.
    void addWork(qint64 worker, qint64 group, int hours, qint64 kind = 7777, bool night = false)
    {
        inside([&](QDialog*) {
            pickWorker(worker);
            pickGroup(group);
            chooseKind(kind);
            dialog()->nightBox->setChecked(night);
            typeHours(QString::number(hours));
            QTest::mouseClick(dialog()->saveButton, Qt::LeftButton);
            // A hidden dialog means the save was accepted; the recorded message texts are printed
            // to explain a refusal.
            EXPECT_FALSE(dialog()->isVisible()) << rec.texts().toStdString();
        });
        // The handler above was queued first, so it fills the dialog this click opens.
        QTest::mouseClick(journal()->addButton, Qt::LeftButton);
    }
    // The day cell of a worker's monthly row; "none" without a row.
    QString cell(qint64 worker, qint64 group, qint64 kind = 7777, int night = 0, int day = 5)
    {
        // Only March 2024 is read. The arguments fill %1 day, %2 worker, %3 kind, %4 night and %5
        // group, so `cell(a, bodies)` reads `d5` of Антонов's day row for kind 7777 in Корпуса.
        // The coalesce turns a null cell into the text "null".
        const QString sql = QStringLiteral("select coalesce(d%1::text, 'null') from accounts_dep.h_tabel where w_id=%2 and i_type=%3"
                                           " and i_night=%4 and id_nom=%5 and month=3 and year=2024")
                                .arg(day)
                                .arg(worker)
                                .arg(kind)
                                .arg(night)
                                .arg(group);
        // Counting first tells a missing row ("none") from a row whose cell is null ("null").
        return scalarInt(QStringLiteral("select count(*) from (") + sql + QStringLiteral(") r")) ? scalarText(sql) : QStringLiteral("none");
    }
    // Works are found by their hours, so a test keeps the hours of the works on screen distinct,
    // e.g. 8, 3, 4 and 6 below.
    void onWork(qint64 hours) { ASSERT_TRUE(journal()->works.locate(QStringLiteral("cnt"), hours)) << hours; }

    // Tuesday 5 March 2024 matches the default `day` 5 and the fixed month 3 of `cell`.
    const QDate tuesday{2024, 3, 5};
    // Ids of the two workers and two groups, filled in `SetUp`.
    qint64 a = 0, b = 0, bodies = 0, lids = 0;
};

TEST_F(JournalTest, WorksAddedChangedAndDeletedKeepTheTimesheetCells)
{
    const qint64 op = plant.operation(plant.item(QStringLiteral("КС-12"), bodies), plant.kind(QStringLiteral("Сборка")), 0, {10});
    plant.record(QDate(2024, 3, 1), 1, a, op, 10, 0, 12.5, 5); // 125 for 5 hours: 25 an hour
    openJournal(tuesday, [&] {
        EXPECT_EQ(journal()->datePicker->date(), tuesday);
        addWork(a, bodies, 8);
        addWork(a, bodies, 3);
        addWork(a, lids, 4, 7778);
        addWork(a, bodies, 6, 7777, true);
        EXPECT_EQ(shown(journal()->worksGrid, "cnt"), (QStringList{"8", "3", "4", "6"}));
        EXPECT_EQ(shown(journal()->worksGrid, "vid"), (QStringList{"хоз. работы", "хоз. работы", "ср. сдельная", "хоз. работы"}));
        EXPECT_EQ(shown(journal()->worksGrid, "s_caption"), (QStringList{"Корпуса", "Корпуса", "Крышки", "Корпуса"}));
        // 150 is the hour's price of kind 7777, 200 that of 7778, and 180 is 150 × 1.2 for the
        // night work.
        EXPECT_EQ(shown(journal()->worksGrid, "price"), (QStringList{"150", "150", "200", "180"}));
        EXPECT_EQ(shown(journal()->worksGrid, "s_night"), (QStringList{"", "", "", "+"}));
        // 8 + 3 = 11: both day works of Антонов in Корпуса land on day 5 of the same row.
        EXPECT_EQ(cell(a, bodies), QStringLiteral("11")) << "a second work adds its hours to the same cell";
        EXPECT_EQ(cell(a, lids, 7778), QStringLiteral("4")) << "another group and kind: a row of its own";
        EXPECT_EQ(cell(a, bodies, 7777, 1), QStringLiteral("6")) << "night works: a row of their own";

        // the 3-hour work goes to Борисов with 5 hours (double click opens it)
        onWork(3);
        // Queued before the double click emitted below, so it runs inside the change dialog that
        // signal opens.
        inside([&](QDialog*) {
            EXPECT_EQ(dialog()->mode, Card::Change);
            EXPECT_EQ(dialog()->workerEdit->text(), QStringLiteral("Антонов"));
            EXPECT_EQ(dialog()->groupEdit->text(), QStringLiteral("Корпуса"));
            EXPECT_EQ(dialog()->hoursEdit->text(), QStringLiteral("3"));
            EXPECT_EQ(dialog()->kindList->currentText(), QStringLiteral("хоз. работы"));
            EXPECT_FALSE(dialog()->nightBox->isEnabled()) << "a day work stays a day work";
            pickWorker(b);
            typeHours(QStringLiteral("5"));
            QTest::keyClick(dialog()->hoursEdit, Qt::Key_Return); // Enter saves
            EXPECT_FALSE(dialog()->isVisible()) << rec.texts().toStdString();
        });
        emit journal()->worksGrid->recordDoubleClicked();
        // 11 − 3 = 8 after the 3-hour work moved to Борисов.
        EXPECT_EQ(cell(a, bodies), QStringLiteral("8")) << "the cell the work left";
        EXPECT_EQ(cell(b, bodies), QStringLiteral("5"));

        // deleting Антонов's last day work of the group
        onWork(8);
        // The queued Yes answers the confirmation the next click raises.
        rec.answers.push_back(ui::Answer::Yes);
        QTest::mouseClick(journal()->deleteButton, Qt::LeftButton);
        ASSERT_FALSE(rec.shown.empty());
        EXPECT_EQ(rec.shown.back().text, QStringLiteral("Удалить позицию из списка?"));
        EXPECT_EQ(rec.shown.back().caption, QStringLiteral("Удаление"));
        // The row stays and its cell is set to 0; the row is not removed, which would give "none".
        EXPECT_EQ(cell(a, bodies), QStringLiteral("0")) << "the day falls to 0";
        EXPECT_EQ(cell(a, lids, 7778), QStringLiteral("4")) << "other groups stay";
        EXPECT_EQ(cell(b, bodies), QStringLiteral("5"));
        EXPECT_EQ(journal()->works.recordCount(), 3);

        // a "No" deletes nothing; the last row deleted leaves the selection on the new last row
        journal()->works.last();
        // No answer is queued here, so the confirmation gets no Yes and nothing goes.
        QTest::mouseClick(journal()->deleteButton, Qt::LeftButton);
        EXPECT_EQ(journal()->works.recordCount(), 3);
        rec.answers.push_back(ui::Answer::Yes);
        QTest::mouseClick(journal()->deleteButton, Qt::LeftButton);
        EXPECT_EQ(journal()->works.recordCount(), 2);
        // Two rows left and the current one is the second, the new last.
        EXPECT_EQ(journal()->works.recNo(), 2);

        // the month's average-piecework prices: Антонов's piece earnings per hour
        QTest::mouseClick(journal()->averagePricesButton, Qt::LeftButton);
        EXPECT_EQ(scalarText(QStringLiteral("select price::text from accounts_dep.fatigue where id_o=7778")), QStringLiteral("25.00"));
        EXPECT_TRUE(shown(journal()->worksGrid, "price").contains(QStringLiteral("25")));
    });
    // Three confirmations, one per press of Удалить, and no other message.
    EXPECT_EQ(rec.shown.size(), 3u) << rec.texts().toStdString();
}

TEST_F(JournalTest, RefusalsTheDayOffAndTheHoursPrice)
{
    // Amounts in the dialog use the system's decimal point, so the expected texts are built with
    // it.
    const QString point(db::systemDecimalPoint());
    openJournal(tuesday, [&] {
        EXPECT_FALSE(journal()->dayOffBox->isChecked());
        // 9 March 2024 is a Saturday, so the box turns on by itself.
        journal()->datePicker->setDate(QDate(2024, 3, 9)); // a Saturday
        EXPECT_TRUE(journal()->dayOffBox->isChecked());
        EXPECT_TRUE(journal()->dayOffBox->font().bold());
        EXPECT_EQ(journal()->dayOffBox->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        inside([&](QDialog*) {
            // A new entry starts at 0 hours, day shift, kind 7777 and its price of 150.
            EXPECT_EQ(dialog()->hoursEdit->text(), QStringLiteral("0"));
            EXPECT_FALSE(dialog()->nightBox->isChecked());
            EXPECT_TRUE(dialog()->nightBox->isEnabled());
            EXPECT_EQ(dialog()->kindList->currentText(), QStringLiteral("хоз. работы"));
            EXPECT_EQ(dialog()->priceEdit->text(), QStringLiteral("150"));
            // Nothing is picked yet, which gives the first "Все поля должны быть заполнены!".
            QTest::mouseClick(dialog()->saveButton, Qt::LeftButton); // unchanged
            pickWorker(a);
            pickGroup(lids);
            dialog()->hoursEdit->clear();
            QTest::mouseClick(dialog()->saveButton, Qt::LeftButton); // no hours at all
            type(dialog()->hoursEdit, QStringLiteral("0"));
            // "0" is refused with the same message as the empty box, and the dialog stays open.
            QTest::mouseClick(dialog()->saveButton, Qt::LeftButton);
            EXPECT_TRUE(dialog()->isVisible());
            chooseKind(7778);
            // Choosing 7778 shows its price of 200; 7777 is then chosen back.
            EXPECT_EQ(dialog()->priceEdit->text(), QStringLiteral("200"));
            chooseKind(7777);
            typeHours(QStringLiteral("8"));
            EXPECT_EQ(dialog()->amountEdit->text(), QStringLiteral("2400") + point + QStringLiteral("00")) << "8 x 150 x 2 on a day off";
            dialog()->nightBox->setChecked(true);
            EXPECT_EQ(dialog()->amountEdit->text(), QStringLiteral("2880") + point + QStringLiteral("00")) << "and x1.2 at night";
            QTest::mouseClick(dialog()->saveButton, Qt::LeftButton);
        });
        QTest::mouseClick(journal()->addButton, Qt::LeftButton);
        // The saved work keeps 2880, the amount the dialog showed.
        EXPECT_EQ(shown(journal()->worksGrid, "summ"), QStringList{QStringLiteral("2880")});
        EXPECT_EQ(shown(journal()->worksGrid, "s_holiday"), QStringList{QStringLiteral("+")});

        // "Изменить" on an empty date: empty fields, and the save refused
        journal()->datePicker->setDate(QDate(2024, 3, 11));
        EXPECT_FALSE(journal()->dayOffBox->isChecked());
        inside([&](QDialog*) {
            EXPECT_TRUE(dialog()->workerEdit->text().isEmpty());
            EXPECT_TRUE(dialog()->hoursEdit->text().isEmpty());
            QTest::mouseClick(dialog()->saveButton, Qt::LeftButton);
        });
        // The handler above sees empty fields, and its save gives the second "Все поля должны быть
        // заполнены!".
        QTest::mouseClick(journal()->changeButton, Qt::LeftButton);
        // Set by hand; the last step shows it stays checked when the journal is reopened on a
        // weekday.
        journal()->dayOffBox->setChecked(true);
    });
    const QString fill = QStringLiteral("Все поля должны быть заполнены!"), hours = QStringLiteral("Нужно завести количество!");
    // One message per refused save, in order: nothing picked, empty hours, zero hours, empty
    // change dialog.
    EXPECT_EQ(rec.texts(), QStringList({fill, hours, hours, fill}).join(u'\n'));
    for (const ui::Message& m : rec.shown) {
        EXPECT_EQ(m.caption, QStringLiteral("Ошибка"));
        EXPECT_EQ(m.icon, ui::Icon::Stop);
    }
    // 360 is 150 × 2 for the day off × 1.2 for the night. The work is written for 9 March with
    // month 3, year 2024 and 8 hours in Крышки.
    EXPECT_EQ(
        scalarText(
            QStringLiteral(
                "select concat_ws(' ', price, i_holiday, i_night, i_smena, d_date, i_mnth, i_year, cnt, id_nom=%1) from accounts_dep.fatigue")
                .arg(lids)),
        QStringLiteral("360 1 1 1 2024-03-09 3 2024 8 t"));
    // The hours land in `d9` of the night row of Крышки.
    EXPECT_EQ(cell(a, lids, 7777, 1, 9), QStringLiteral("8"));

    // from the work window on a weekday "Выходной" stays as it was left
    openJournal(tuesday, [&] { EXPECT_TRUE(journal()->dayOffBox->isChecked()); });
}

TEST_F(JournalTest, TheDayOffFollowsTheProductionCalendar)
{
    openJournal(tuesday, [&] {
        // 1 November 2025 and 27 April 2024 are Saturdays expected as working days, and 4 November
        // 2026 is a Wednesday expected off, so the box follows the calendar rather than the
        // weekday.
        for (const auto& [day, off] : {std::pair{QDate(2026, 11, 4), true}, std::pair{QDate(2025, 11, 1), false},
                                       std::pair{QDate(2024, 4, 27), false}, std::pair{QDate(2026, 11, 5), false}}) {
            journal()->datePicker->setDate(day);
            EXPECT_EQ(journal()->dayOffBox->isChecked(), off) << day.toString(Qt::ISODate).toStdString();
        }
        // The work is saved on the calendar day off, so its price doubles: 150 × 2 = 300.
        journal()->datePicker->setDate(QDate(2026, 11, 4));
        addWork(a, bodies, 8);
    });
    EXPECT_EQ(scalarText(QStringLiteral("select concat_ws(' ', price, i_holiday, d_date) from accounts_dep.fatigue")),
              QStringLiteral("300 1 2026-11-04"));
}

// Keys go where the user's keys go: to the widget that has the focus in the window.
void press(QWidget* window, int key)
{
    // With nothing focused the key goes to the window itself.
    QWidget* target = window->focusWidget() ? window->focusWidget() : window;
    QTest::keyClick(target, Qt::Key(key));
}

TEST_F(JournalTest, TheKeyboardWalksTheEntryDialogAndEnterOnARowChangesIt)
{
    // 12.37 is chosen so the night price, 12.37 × 1.2 = 14.844, has three decimals.
    exec(QStringLiteral("update accounts_dep.norm set price=12.37 where o_id=7777"));
    const QString point(db::systemDecimalPoint());
    QStringList focusTrail;
    QString amount;
    // "-" stands for no focused widget.
    auto focused = [&] { return dialog()->focusWidget() ? dialog()->focusWidget()->objectName() : QStringLiteral("-"); };
    openJournal(tuesday, [&] {
        // Enter on an empty journal opens nothing
        journal()->worksGrid->setFocus();
        press(journal(), Qt::Key_Return);
        EXPECT_TRUE(script.shown.size() == 1u) << "no dialog opened";
        inside([&](QDialog* d) {
            // The trail's first entry is where the focus lands when the dialog opens.
            focusTrail << focused();
            inside([&](QDialog*) {
                ASSERT_TRUE(desktop->dm().workers.locate(QStringLiteral("id"), a));
                QTest::keyClick(desktop->window<WorkersList>()->searchEdit, Qt::Key_Return);
            });
            press(d, Qt::Key_Return); // Enter on the worker's "..." opens the workers list
            focusTrail << focused();
            inside([&](QDialog*) {
                ASSERT_TRUE(desktop->window<GroupsList>()->groups.locate(QStringLiteral("id"), bodies));
                QTest::mouseClick(desktop->window<GroupsList>()->changeButton, Qt::LeftButton);
            });
            press(d, Qt::Key_Space); // Space on the group's "..." opens the groups list
            focusTrail << focused();
            dialog()->nightBox->setChecked(true); // at night: 12.37 x 1.2 = 14.844 an hour
            // The digit goes to whatever has the focus, which the trail expects to be `hoursEdit`.
            QTest::keyClicks(d->focusWidget(), QStringLiteral("8"));
            amount = dialog()->amountEdit->text();
            press(d, Qt::Key_Return); // saved
        });
        QTest::mouseClick(journal()->addButton, Qt::LeftButton);
        // 8 × 14.844 = 118.752 in full, while the dialog rounds to kopecks.
        EXPECT_EQ(shown(journal()->worksGrid, "summ"), QStringList{QStringLiteral("118") + point + QStringLiteral("752")})
            << "the journal's total stays exact";

        // Enter on the row opens it for a change, as a double click does
        QDialog* changed = nullptr;
        // Queued before the Enter below, which should open the current row in change mode.
        inside([&](QDialog* d) {
            changed = d;
            EXPECT_EQ(dialog()->mode, Card::Change);
            EXPECT_EQ(dialog()->hoursEdit->text(), QStringLiteral("8"));
        });
        journal()->worksGrid->setFocus();
        press(journal(), Qt::Key_Return);
        // The dialog the handler saw is the one now current.
        EXPECT_EQ(changed, dialog());
    });
    EXPECT_EQ(focusTrail, (QStringList{"workerPickButton", "groupPickButton", "hoursEdit"}));
    EXPECT_EQ(amount, QStringLiteral("118") + point + QStringLiteral("75")) << "8 x 14.844 shown to the kopeck";
    EXPECT_TRUE(rec.shown.empty()) << rec.texts().toStdString();
    // The price is stored unrounded as 14.844.
    EXPECT_EQ(scalarText(QStringLiteral("select concat_ws(' ', price, cnt, i_night) from accounts_dep.fatigue")),
              QStringLiteral("14.844 8 1"));
}

// Hours put into the box past its digits-only rule are refused; names with quotes and signs are
// shown and written by their keys; 29 February of a leap year gets its own day cell.
TEST_F(JournalTest, HoursPastTheBoxesRuleAreRefusedAndALeapDayHasItsCell)
{
    // The names mix a quote, a backslash, brackets, percent and underscore, and text shaped like
    // an SQL condition.
    const qint64 dart = plant.worker(QStringLiteral("Д'Артаньян \\ 李"));
    const qint64 store = plant.group(QStringLiteral("[Склад] 100%_' or '1'='1"));
    const QDate leap(2024, 2, 29);
    // Each entry must keep the dialog open and add one "Нужно завести количество!".
    const char* refused[] = {"1,5", "1.5", "abc", "", "   ", "-3", "0x10", "1e2", "8 8", "');--"};
    openJournal(leap, [&] {
        EXPECT_EQ(journal()->datePicker->date(), leap);
        inside([&](QDialog*) {
            pickWorker(dart);
            pickGroup(store);
            EXPECT_EQ(dialog()->workerEdit->text(), QStringLiteral("Д'Артаньян \\ 李"));
            EXPECT_EQ(dialog()->groupEdit->text(), QStringLiteral("[Склад] 100%_' or '1'='1"));
            chooseKind(7777);
            for (const char* hours : refused) {
                // `setText` goes around the box's typing rule, so the save's own check must refuse
                // each value.
                dialog()->hoursEdit->setText(QString::fromUtf8(hours));
                QTest::mouseClick(dialog()->saveButton, Qt::LeftButton);
                EXPECT_TRUE(dialog()->isVisible()) << hours;
            }
            // Typed keys do meet the box's rule, which keeps the first four digits.
            typeHours(QStringLiteral("123456789012"));
            EXPECT_EQ(dialog()->hoursEdit->text(), QStringLiteral("1234")) << "the box takes four digits";
            typeHours(QStringLiteral("8"));
            QTest::mouseClick(dialog()->saveButton, Qt::LeftButton);
            EXPECT_FALSE(dialog()->isVisible());
        });
        QTest::mouseClick(journal()->addButton, Qt::LeftButton);
        EXPECT_EQ(shown(journal()->worksGrid, "fio"), QStringList{QStringLiteral("Д'Артаньян \\ 李")});
        EXPECT_EQ(shown(journal()->worksGrid, "s_caption"), QStringList{QStringLiteral("[Склад] 100%_' or '1'='1")});
    });
    EXPECT_EQ(rec.texts(), QStringList(std::size(refused), QStringLiteral("Нужно завести количество!")).join(u'\n'));
    EXPECT_EQ(
        scalarText(QStringLiteral(
                       "select concat_ws(' ', d_date, i_mnth, i_year, cnt, price) from accounts_dep.fatigue where id_p=%1 and id_nom=%2")
                       .arg(dart)
                       .arg(store)),
        QStringLiteral("2024-02-29 2 2024 8 150"));
    // concat_ws skips nulls, so a lone "8" means `d28` and `d30` are null and `d29` holds 8.
    EXPECT_EQ(
        scalarText(
            QStringLiteral(
                "select concat_ws(' ', d28, d29, d30) from accounts_dep.h_tabel where w_id=%1 and id_nom=%2 and month=2 and year=2024")
                .arg(dart)
                .arg(store)),
        QStringLiteral("8"));
    // The refused saves wrote nothing, so there is one work and one timesheet row.
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.fatigue")), 1) << "nothing else was written";
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.h_tabel")), 1);
}

// A statement failing halfway through a save or a deletion leaves neither the work nor its cell.
TEST_F(JournalTest, AFailingStatementLeavesNothingHalfWritten)
{
    // Антонов's 8-hour work on day 5, and the matching cell written straight into `h_tabel`.
    plant.work(tuesday, a, 7777, bodies, 8, 150);
    exec(QStringLiteral(
             "insert into accounts_dep.h_tabel(w_id, month, year, i_type, i_night, id_nom, d5) values(%1, 3, 2024, 7777, 0, %2, 8)")
             .arg(a)
             .arg(bodies));
    // The trigger fails every insert or update of `h_tabel`, so both the save and the deletion
    // fail at the timesheet step.
    exec(QStringLiteral(
        "create function refuse_timesheet() returns trigger language plpgsql as $$ begin raise exception 'табель занят'; end $$;"
        "create trigger h_tabel_fail before insert or update on accounts_dep.h_tabel for each row execute function refuse_timesheet()"));
    openJournal(tuesday, [&] {
        inside([&](QDialog*) {
            pickWorker(b);
            pickGroup(bodies);
            typeHours(QStringLiteral("5"));
            QTest::mouseClick(dialog()->saveButton, Qt::LeftButton);
            EXPECT_TRUE(dialog()->isVisible()) << "the dialog stays, the entry is not lost";
        });
        // The handler queued above fills this new entry, whose save the trigger refuses.
        QTest::mouseClick(journal()->addButton, Qt::LeftButton);
        rec.answers.push_back(ui::Answer::Yes);
        QTest::mouseClick(journal()->deleteButton, Qt::LeftButton);
        // The deletion fails too, so Антонов's work stays on the list.
        EXPECT_EQ(journal()->works.recordCount(), 1);
    });
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.fatigue where id_p=%1").arg(b)), 0);
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.fatigue where id_p=%1").arg(a)), 1);
    // One message carries the trigger's text for the failed save and one for the failed deletion.
    EXPECT_EQ(rec.texts().count(QStringLiteral("табель занят")), 2) << rec.texts().toStdString();
    // Антонов's cell keeps its 8 hours after the failed deletion.
    EXPECT_EQ(cell(a, bodies), QStringLiteral("8"));
}

} // namespace
} // namespace testing_support
