// "Табель → Неявки": absences added, changed and deleted through the window and the card, the
// refusals that name the day with hours and the absence in the way; "Сервис → Смены": the plant's
// shift clock kept for every workstation and the night hours of the time sheet following it; the
// worker card keeping the chosen position.
#include "core/Absences.h"
#include "core/DataModule.h"
#include "core/ShiftClock.h"
#include "core/ShiftRows.h"
#include "reference/WorkerCard.h"
#include "reference/WorkersList.h"
#include "support/ProgramTest.h"
#include "timesheets/AbsenceCard.h"
#include "timesheets/AbsencesWindow.h"
#include "timesheets/ShiftClockWindow.h"
#include "core/T13.h"

using namespace app;

namespace testing_support {
namespace {

// Each test starts from the worker Иванов with one work record on 3 November 2026, the month's
// shift rows rebuilt, and the program started with its date set to 20 November 2026.
class AbsencesTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        const qint64 op = plant.operation(plant.item(QStringLiteral("КС-12"), plant.group(QStringLiteral("Корпуса"))),
                                          plant.kind(QStringLiteral("Сборка")), 0, {10});
        ivanov = plant.worker(QStringLiteral("Иванов И. И."));
        plant.record(QDate(2026, 11, 3), 1, ivanov, op, 5, 0, 10, 8); // hours on the 3rd
        // Rebuilt as the administrator after the record and before startProgram, so the program
        // starts with the 3rd's hours in the month's rows.
        rebuildShiftMonth(as(As::Admin), 11, 2026);
        startProgram();
        // 20 November puts the work window in November 2026, the month the absences window is
        // expected to open on.
        desktop->window<WorkWindow>()->datePicker->setDate(QDate(2026, 11, 20));
    }
    AbsencesWindow* list() { return desktop->window<AbsencesWindow>(); }
    AbsenceCard* card() { return desktop->window<AbsenceCard>(); }
    // Inside the card: the worker picked from the workers list, a code, the days, "Записать".
    void fill(const char* letter, const QDate& from, const QDate& to, bool pickWorker = true)
    {
        // With pickWorker false, the card keeps the worker it already has, as when a refused card
        // is corrected.
        if (pickWorker) {
            // The handler for the workers list is registered before the pick button below is
            // clicked.
            inside([&](QDialog* workers) {
                auto* w = qobject_cast<WorkersList*>(workers);
                ASSERT_TRUE(w);
                // Puts the workers dataset on Иванов before "Выбрать", so that he is the worker
                // the card receives.
                desktop->dm().workers.locate(QStringLiteral("fio"), QStringLiteral("Иванов И. И."));
                QTest::mouseClick(w->changeButton, Qt::LeftButton); // "Выбрать"
            });
            QTest::mouseClick(card()->workerPickButton, Qt::LeftButton);
        }
        // A code is matched by its letters followed by a space, so "Б" picks the item starting "Б
        // " and not one whose letters merely begin with Б.
        for (int i = 0; i < card()->kindBox->count(); ++i)
            if (card()->kindBox->itemText(i).startsWith(QString::fromUtf8(letter) + u' ')) card()->kindBox->setCurrentIndex(i);
        card()->fromPicker->setDate(from);
        card()->toPicker->setDate(to);
        QTest::mouseClick(card()->saveButton, Qt::LeftButton);
    }
    QString stored()
    {
        // All of Иванов's absences as "letter from..to note" in start order; with none, the
        // aggregate is null and the test reads it as an empty string.
        return scalarText(
            QStringLiteral(
                "select string_agg(k.letter || ' ' || a.date_from || '..' || a.date_to || ' ' || a.note, ', ' order by a.date_from)"
                " from accounts_dep.absence a join accounts_dep.absence_kind k on k.id = a.kind where a.w_id = %1")
                .arg(ivanov));
    }
    qint64 ivanov = 0;
};

TEST_F(AbsencesTest, AddedChangedAndDeletedAndNeverOverADayWithHours)
{
    QStringList codes, shown;
    // The only question asked is the delete confirmation, answered Yes; the three messages shown
    // are checked in order after the window closes.
    rec.answers = {ui::Answer::Yes};
    // The handlers nest: each inside is registered before the action that opens its dialog, so the
    // card handlers run on the clicks below, and this one when absencesAction triggers at the end.
    inside([&](QDialog*) {
        EXPECT_EQ(list()->month(), 11);
        EXPECT_EQ(list()->summaryLabel->text(), QStringLiteral("Неявок за ноябрь 2026 г. нет."));
        // an absence over the 3rd, which has hours: refused, the card stays open for a correction
        inside([&](QDialog*) {
            for (int i = 0; i < card()->kindBox->count(); ++i) codes << card()->kindBox->itemText(i);
            // 2 to 6 November covers the 3rd, which has hours: refused with the first message, and
            // the card stays open.
            fill("Б", QDate(2026, 11, 2), QDate(2026, 11, 6));
            EXPECT_TRUE(card()->isVisible());
            // 4 to 6 November avoids the 3rd and is written, which closes the card.
            fill("Б", QDate(2026, 11, 4), QDate(2026, 11, 6), false);
            EXPECT_FALSE(card()->isVisible());
        });
        QTest::mouseClick(list()->addButton, Qt::LeftButton); // "Добавить"
        // another over it is refused too; then a note changed by Enter on the line
        inside([&](QDialog*) {
            // 6 to 9 November overlaps the Б just written, which gives the second message; reject
            // then closes the card unsaved.
            fill("К", QDate(2026, 11, 6), QDate(2026, 11, 9));
            EXPECT_TRUE(card()->isVisible());
            card()->reject();
        });
        QTest::mouseClick(list()->addButton, Qt::LeftButton);
        // This handler runs on the Enter below, which opens the written absence in the card: its
        // end moves to 10 November and it gets a note.
        inside([&](QDialog*) {
            EXPECT_EQ(card()->workerEdit->text(), QStringLiteral("Иванов И. И."));
            card()->noteEdit->setText(QStringLiteral("лист № 17"));
            card()->toPicker->setDate(QDate(2026, 11, 10));
            QTest::mouseClick(card()->saveButton, Qt::LeftButton);
        });
        list()->absencesTable->setFocus();
        list()->absencesTable->setCurrentCell(0, 0);
        QTest::keyClick(list()->absencesTable, Qt::Key_Return);
        // The edited line: worker, code, dates, 7 days for 4 to 10 November, and the note.
        for (int c = 0; c < list()->absencesTable->columnCount(); ++c) shown << list()->absencesTable->item(0, c)->text();
        // Deleting asks the third message's question, answered Yes from rec.answers, and empties
        // the table.
        QTest::mouseClick(list()->deleteButton, Qt::LeftButton); // "Yes"
        EXPECT_EQ(list()->absencesTable->rowCount(), 0);
    });
    // Opening the absences window runs the outer handler; the checks after it read what the
    // handlers gathered.
    desktop->window<WorkWindow>()->absencesAction->trigger();
    EXPECT_EQ(codes.size(), 27);
    EXPECT_TRUE(codes.contains(QStringLiteral("ОТ 09 — Ежегодный основной оплачиваемый отпуск")));
    EXPECT_TRUE(codes.contains(QStringLiteral("НН 30 — Неявки по невыясненным причинам (до выяснения обстоятельств)")));
    ASSERT_EQ(rec.shown.size(), 3u) << rec.texts().toStdString();
    EXPECT_EQ(rec.shown[0].text, QStringLiteral("Неявка не записана: у рабочего есть часы в табеле за 3 ноября (8 ч)."));
    EXPECT_EQ(rec.shown[1].text, QStringLiteral("Неявка не записана: в эти дни у рабочего уже есть неявка Б с 04.11.2026 по 06.11.2026."));
    EXPECT_EQ(rec.shown[2].text, QStringLiteral("Удалить неявку Б (Иванов И. И.) с 04.11.2026 по 10.11.2026?"));
    EXPECT_EQ(shown, (QStringList{"Иванов И. И.", "Б", "04.11.2026", "10.11.2026", "7", "лист № 17"}));
    EXPECT_EQ(stored(), QString()) << "deleted";
}

TEST_F(AbsencesTest, DatesTheWrongWayRoundAreRefusedAndAMonthListsWhatReachesIntoIt)
{
    Absence a;
    a.worker = ivanov;
    a.kind = 9;
    a.from = QDate(2026, 11, 20);
    a.to = QDate(2026, 11, 10);
    // saveAbsence returns a message on refusal and nothing on success; an end before the start is
    // refused with both dates named.
    EXPECT_EQ(saveAbsence(as(As::Admin), a).value_or(QString()),
              QStringLiteral("Неявка кончается раньше, чем начинается: с 20.11.2026 по 10.11.2026."));
    a.to = QDate(2026, 12, 4);
    // 20 November to 4 December is saved and gets an id; it reaches into November and December, so
    // each of those months lists it and January 2027 lists nothing.
    EXPECT_FALSE(saveAbsence(as(As::Admin), a));
    EXPECT_GT(a.id, 0);
    EXPECT_EQ(monthAbsences(as(As::Admin), 12, 2026).size(), 1u);
    EXPECT_EQ(monthAbsences(as(As::Admin), 11, 2026).size(), 1u);
    EXPECT_TRUE(monthAbsences(as(As::Admin), 1, 2027).empty());
    // The note is empty, so the stored text ends with the space after the dates.
    EXPECT_EQ(stored(), QStringLiteral("ОТ 2026-11-20..2026-12-04 "));
}

TEST_F(AbsencesTest, TheShiftClockIsKeptForEveryoneAndTheNightFollowsIt)
{
    // Day 3 of the first T13 row, read afresh on each call so that it follows the saved clock.
    auto dayThree = [&] { return readT13(as(As::Admin), desktop->dm().calendar, 11, 2026)[0].days[2]; };
    EXPECT_EQ(dayThree().codes, QStringLiteral("Я")) << "08:00–16:00 as shipped";
    QStringList nights;
    rec.answers = {};
    inside([&](QDialog*) {
        ShiftClockWindow* w = desktop->window<ShiftClockWindow>();
        EXPECT_EQ(w->shift1StartEdit->text(), QStringLiteral("08:00"));
        EXPECT_EQ(w->shift2EndEdit->text(), QStringLiteral("24:00"));
        EXPECT_FALSE(w->overtimeClockBox->isChecked());
        EXPECT_FALSE(w->overtimeStartEdit->isEnabled());
        // The night labels before any edit; with the expected list below, shift 1 has 0 night
        // hours, shift 2 has 2, shift 3 has 6, and overtime none while its clock is off.
        nights << w->shift1NightLabel->text() << w->shift2NightLabel->text() << w->shift3NightLabel->text()
               << w->overtimeNightLabel->text();
        // 25:00 is past the allowed 24:00, so saving is refused with the message checked below and
        // the window stays open.
        w->shift1StartEdit->setText(QStringLiteral("25:00"));
        QTest::mouseClick(w->saveButton, Qt::LeftButton); // refused
        EXPECT_TRUE(w->isVisible());
        w->shift1StartEdit->setText(QStringLiteral("20:00")); // a plant that starts shift 1 at 20:00
        w->shift1EndEdit->setText(QStringLiteral("04:00"));
        // setText does not emit textEdited, so the signal is emitted by hand for the label to
        // follow: 20:00 to 04:00 then shows 6 night hours of 8.
        emit w->shift1EndEdit->textEdited(w->shift1EndEdit->text());
        nights << w->shift1NightLabel->text();
        QTest::mouseClick(w->saveButton, Qt::LeftButton);
    });
    desktop->window<WorkWindow>()->shiftClockAction->trigger();
    // Four labels as shipped, then shift 1's label after the edit.
    EXPECT_EQ(nights, (QStringList{"0 ч из 8 ч", "2 ч из 8 ч", "6 ч из 8 ч", "без часов: не ночная", "6 ч из 8 ч"}));
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].text, QStringLiteral("Время смены 1 не похоже на часы и минуты (ЧЧ:ММ, от 00:00 до 24:00)."));
    // another workstation reads the clock; the 3rd's 8 hours of shift 1 now run 20:00–04:00: 2 day
    // and 2 night hours on the 3rd, the 4 after midnight on the 4th
    db::Connection other;
    // A second connection with the same connection string stands for another workstation; the
    // clock it reads is in minutes from midnight, 20:00 being 1200 and 04:00 being 240.
    other.setConnectionString(conn.connectionString());
    other.open();
    EXPECT_EQ(readShiftClock(other).of(1), (ShiftTimes{20 * 60, 4 * 60}));
    EXPECT_EQ(dayThree().codes, QStringLiteral("Я/Н"));
    EXPECT_EQ(dayThree().hours, QStringLiteral("2/2"));
}

TEST_F(AbsencesTest, TheWorkerCardKeepsTheChosenPosition)
{
    WorkerCard* w = desktop->window<WorkerCard>();
    auto position = [&] { return scalarText(QStringLiteral("select staff_position from accounts_dep.person where id = %1").arg(ivanov)); };
    // Before the first save, Иванов has no position stored.
    EXPECT_EQ(position(), QString()) << "saved before: none";
    inside([&](QDialog*) {
        desktop->dm().workers.locate(QStringLiteral("fio"), QStringLiteral("Иванов И. И."));
        inside([&](QDialog*) {
            // A worker without a position shows none chosen: index -1.
            EXPECT_EQ(w->positionList->currentIndex(), -1);
            w->positionList->setCurrentIndex(w->positionList->findText(QStringLiteral("Токарь")));
            QTest::mouseClick(w->saveButton, Qt::LeftButton);
        });
        // Opens the card for the located worker, which runs the handler above.
        QTest::mouseClick(desktop->window<WorkersList>()->changeButton, Qt::LeftButton);
    });
    desktop->window<WorkWindow>()->workersAction->trigger();
    EXPECT_EQ(position(), QStringLiteral("Токарь"));
    // opened again: the list stands on it, and saving without a touch keeps it
    inside([&](QDialog*) {
        desktop->dm().workers.locate(QStringLiteral("fio"), QStringLiteral("Иванов И. И."));
        inside([&](QDialog*) {
            EXPECT_EQ(w->positionList->shownText(), QStringLiteral("Токарь"));
            QTest::mouseClick(w->saveButton, Qt::LeftButton);
        });
        QTest::mouseClick(desktop->window<WorkersList>()->changeButton, Qt::LeftButton);
    });
    desktop->window<WorkWindow>()->workersAction->trigger();
    EXPECT_EQ(position(), QStringLiteral("Токарь"));
    // The saved position also appears on the worker's T13 row.
    EXPECT_EQ(readT13(as(As::Admin), desktop->dm().calendar, 11, 2026)[0].position, QStringLiteral("Токарь"));
    // No refusal or question came up along the way.
    EXPECT_TRUE(rec.shown.empty()) << rec.texts().toStdString();
}

} // namespace
} // namespace testing_support
