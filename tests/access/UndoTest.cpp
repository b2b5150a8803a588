// "Вернуть": one change of the trail undone by the server through the same functions as a save.
// A change's values come back, an insertion goes, a deleted record or hourly work comes back with
// its id, its day cell and its trail; a later change of the same column, a closed month and any role
// but the administrator's are refused with nothing written; the undo is in the trail itself. Then
// the same from the windows: "История записи" and "Журнал изменений".
#include "access/ChangeLogWindow.h"
#include "core/ClosedMonths.h"
#include "core/HourlyWork.h"
#include "core/ShiftRecord.h"
#include "core/Undo.h"
#include "desktop/RecordHistoryWindow.h"
#include "platform/db/DbError.h"
#include "support/ProgramTest.h"

using namespace app;

namespace testing_support {
namespace {

class UndoTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        group = plant.group(QStringLiteral("Корпуса"));
        op = plant.operation(plant.item(QStringLiteral("КС-12"), group), plant.kind(QStringLiteral("Сборка")), 0, {10});
        w = plant.worker(QStringLiteral("Иванов И.И."));
    }
    db::Connection& admin() { return as(As::Admin); }
    qint64 save(const ShiftRecordEntry& e)
    {
        const SaveResult r = saveShiftRecord(admin(), e);
        EXPECT_EQ(r.outcome, SaveOutcome::Saved) << r.message.toStdString();
        return r.id;
    }
    ShiftRecordEntry entry(qint64 quantity, qint64 hours, qint64 id = 0) const
    {
        return {.id = id, .priceOf = id, .worker = w, .operation = op, .quantity = quantity, .hours = hours, .date = day, .shift = 1};
    }
    // the newest change of the row in the trail
    TrailRow lastChange(const char* table, qint64 row)
    {
        const std::vector<TrailRow> rows = recordHistory(conn, QStringLiteral("accounts_dep.") + QLatin1String(table), row);
        return rows.empty() ? TrailRow{} : rows.back();
    }
    QString record(qint64 id) { return scalarText(QStringLiteral("select s::text from accounts_dep.smena s where id = %1").arg(id)); }
    // the worker's shift-1 hours on the day, as the timesheet holds them
    QString dayCell()
    {
        return scalarText(
            QStringLiteral("select d3 from accounts_dep.h_tabel where w_id = %1 and year = 2026 and month = 11 and smena = 1").arg(w));
    }
    QString workCell()
    {
        return scalarText(
            QStringLiteral("select d3 from accounts_dep.h_tabel where w_id = %1 and year = 2026 and month = 11 and i_type = 7777").arg(w));
    }
    qint64 trailRows() { return scalarInt(QStringLiteral("select count(*) from accounts_dep.trail")); }

    const QDate day{2026, 11, 3};
    qint64 group = 0, op = 0, w = 0;
};

TEST_F(UndoTest, AChangeAnInsertionAndADeletionAreUndoneThroughTheSaves)
{
    // a change of the quantity and the hours: both back, the day cell with them, priced as before
    const qint64 id = save(entry(5, 4));
    save(entry(7, 6, id));
    ASSERT_EQ(dayCell(), QStringLiteral("6"));
    EXPECT_EQ(undoChange(admin(), lastChange("smena", id)).outcome, UndoOutcome::Done);
    EXPECT_EQ(scalarText(QStringLiteral("select kol_vo || '/' || time || '/' || cena from accounts_dep.smena where id = %1").arg(id)),
              QStringLiteral("5/4/10"));
    EXPECT_EQ(dayCell(), QStringLiteral("4"));
    // the undo is in the trail, saying what it undid
    EXPECT_TRUE(scalarText(QStringLiteral("select note from accounts_dep.trail where id = %1").arg(lastChange("smena", id).id))
                    .startsWith(QStringLiteral("возврат изменения от ")));

    // its deletion: the record back with its id and every value, its day cell, an insertion in the trail
    const QString beforeDeletion = record(id);
    ASSERT_TRUE(deleteRecord(admin(), id));
    ASSERT_TRUE(dayCell().isEmpty() || dayCell() == u"0") << dayCell().toStdString();
    EXPECT_EQ(undoChange(admin(), lastChange("smena", id)).outcome, UndoOutcome::Done);
    EXPECT_EQ(record(id), beforeDeletion);
    EXPECT_EQ(dayCell(), QStringLiteral("4"));
    EXPECT_EQ(lastChange("smena", id).action, 'I');
    // ... once: the deletion undone again finds it there
    const std::vector<TrailRow> history = recordHistory(conn, QStringLiteral("accounts_dep.smena"), id);
    const auto deletion = std::find_if(history.rbegin(), history.rend(), [](const TrailRow& t) { return t.action == 'D'; });
    ASSERT_NE(deletion, history.rend());
    const UndoResult again = undoChange(admin(), *deletion);
    EXPECT_NE(again.outcome, UndoOutcome::Done);
    EXPECT_EQ(record(id), beforeDeletion);

    // an acceptance withdrawn by undoing it
    ASSERT_TRUE(setAccepted(admin(), id, true));
    EXPECT_EQ(undoChange(admin(), lastChange("smena", id)).outcome, UndoOutcome::Done);
    EXPECT_EQ(scalarText(QStringLiteral("select trim(ok) from accounts_dep.smena where id = %1").arg(id)), QStringLiteral("no"));

    // an hourly work deleted by mistake comes back with its day cell
    const WorkSaveResult work = saveWork(admin(), {.worker = w, .group = group, .hours = 3, .date = day});
    ASSERT_TRUE(work.saved);
    const QString workRow = scalarText(QStringLiteral("select f::text from accounts_dep.fatigue f where id = %1").arg(work.id));
    ASSERT_TRUE(deleteWork(admin(), work.id));
    EXPECT_EQ(undoChange(admin(), lastChange("fatigue", work.id)).outcome, UndoOutcome::Done);
    EXPECT_EQ(scalarText(QStringLiteral("select f::text from accounts_dep.fatigue f where id = %1").arg(work.id)), workRow);
    EXPECT_EQ(workCell(), QStringLiteral("3"));

    // an insertion undone: the record goes, as its deletion takes it
    const qint64 other = save({.worker = w, .operation = op, .quantity = 1, .hours = 2, .date = day, .shift = 2});
    EXPECT_EQ(undoChange(admin(), lastChange("smena", other)).outcome, UndoOutcome::Done);
    EXPECT_TRUE(record(other).isEmpty());
}

TEST_F(UndoTest, ALaterChangeAClosedMonthAndOtherRolesAreRefusedWithNothingWritten)
{
    const qint64 id = save(entry(5, 4));
    save(entry(7, 4, id));
    const TrailRow quantityChange = lastChange("smena", id);
    // a later change of the hours overwrites nothing of the quantity's
    save(entry(7, 6, id));
    const TrailRow hoursChange = lastChange("smena", id);
    EXPECT_EQ(undoChange(admin(), quantityChange).outcome, UndoOutcome::Done);
    EXPECT_EQ(scalarText(QStringLiteral("select kol_vo || '/' || time from accounts_dep.smena where id = %1").arg(id)),
              QStringLiteral("5/6"));

    // a later change of the same column would be overwritten: refused, naming it, nothing written
    save(entry(9, 6, id));
    const qint64 rows = trailRows();
    const UndoResult refused = undoChange(admin(), quantityChange);
    EXPECT_EQ(refused.outcome, UndoOutcome::Later);
    EXPECT_TRUE(refused.message.startsWith(QStringLiteral("Вернуть нельзя: позже, "))) << refused.message.toStdString();
    EXPECT_TRUE(refused.message.contains(QStringLiteral(", orbis_word_admin1 изменил(а) то же."))) << refused.message.toStdString();
    // the quantity's own undo, with the server's note of it
    EXPECT_TRUE(refused.message.contains(QStringLiteral("\nкол-во: 7 → 5 (возврат изменения от "))) << refused.message.toStdString();
    EXPECT_EQ(trailRows(), rows);
    // the hours' change still comes undone: nothing later touched the hours
    EXPECT_EQ(undoChange(admin(), hoursChange).outcome, UndoOutcome::Done);
    EXPECT_EQ(scalarText(QStringLiteral("select kol_vo || '/' || time from accounts_dep.smena where id = %1").arg(id)),
              QStringLiteral("9/4"));

    // a closed month: the usual message, nothing written
    closeMonth(admin(), 2026, 11);
    const QString kept = record(id);
    try {
        undoChange(admin(), lastChange("smena", id));
        ADD_FAILURE() << "an undo in a closed month";
    } catch (const db::DbError& e) {
        EXPECT_EQ(e.message(), closedMonthMessage(2026, 11));
    }
    EXPECT_EQ(record(id), kept);
    reopenMonth(admin(), 2026, 11);

    // the administrator's alone, whatever a client sends
    for (const As role : {As::Analyst, As::Foreman, As::Warehouse})
        EXPECT_THROW(undoChange(as(role), lastChange("smena", id)), db::DbError);
    EXPECT_EQ(record(id), kept);
}

// From the windows, as the administrator: "Вернуть" in "История записи" brings back a deleted
// record's row from the record's history, and in "Журнал изменений" undoes a change; the question
// asked first, the lists read again; the others see no such button.
TEST_F(UndoTest, TheWindowsOfferItToTheAdministratorAlone)
{
    startProgram();
    const qint64 id = save(entry(5, 4));
    save(entry(8, 4, id));

    RecordHistoryWindow* history = desktop->window<RecordHistoryWindow>();
    history->fill(QStringLiteral("accounts_dep.smena"), id, QStringLiteral("Иванов И.И."));
    ASSERT_EQ(history->historyTable->rowCount(), 2);
    EXPECT_FALSE(history->undoButton->isHidden());
    ASSERT_TRUE(history->undoButton->isEnabled()); // the newest change chosen
    rec.answers.push_back(ui::Answer::Yes);
    QTest::mouseClick(history->undoButton, Qt::LeftButton);
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_TRUE(rec.shown[0].text.startsWith(QStringLiteral("Вернуть значения до этого изменения?")));
    EXPECT_EQ(scalarInt(QStringLiteral("select kol_vo from accounts_dep.smena where id = %1").arg(id)), 5);
    EXPECT_EQ(history->historyTable->rowCount(), 3) << "the undo in the history at once";

    // the same change undone again: the later undo would be overwritten, and the message says so
    history->historyTable->setCurrentCell(1, 0);
    rec.answers.push_back(ui::Answer::Yes);
    QTest::mouseClick(history->undoButton, Qt::LeftButton);
    ASSERT_EQ(rec.shown.size(), 3u);
    EXPECT_TRUE(rec.shown[2].text.startsWith(QStringLiteral("Вернуть нельзя: позже, "))) << rec.texts().toStdString();
    EXPECT_EQ(scalarInt(QStringLiteral("select kol_vo from accounts_dep.smena where id = %1").arg(id)), 5);

    // "Журнал изменений": the record deleted by mistake, brought back from the log
    ASSERT_TRUE(deleteRecord(admin(), id));
    ChangeLogWindow* log = desktop->window<ChangeLogWindow>();
    log->choose(QDate::currentDate()); // the log's period is when the changes were made
    log->showChanges();
    const auto lastOfTheRecords = [&] {
        for (int r = log->model().rowCount() - 1; r >= 0; --r)
            if (log->model().change(r).table == u"accounts_dep.smena") return r;
        return -1;
    };
    const int last = lastOfTheRecords();
    ASSERT_GE(last, 0);
    ASSERT_EQ(log->model().change(last).action, 'D');
    log->changesView->setCurrentIndex(log->model().index(last, 0));
    ASSERT_TRUE(log->undoButton->isEnabled());
    rec.answers.push_back(ui::Answer::Yes);
    QTest::mouseClick(log->undoButton, Qt::LeftButton);
    EXPECT_EQ(rec.shown.back().text, QStringLiteral("Вернуть удалённую запись?"));
    EXPECT_EQ(scalarInt(QStringLiteral("select kol_vo from accounts_dep.smena where id = %1").arg(id)), 5);
    EXPECT_EQ(log->model().change(lastOfTheRecords()).action, 'I');

    // a planner reads the same history and the same log without the button
    desktop->session().role = Role::Analyst;
    history->fill(QStringLiteral("accounts_dep.smena"), id, QStringLiteral("Иванов И.И."));
    EXPECT_TRUE(history->undoButton->isHidden());
    log->showChanges();
    EXPECT_TRUE(log->undoButton->isHidden());
}

} // namespace
} // namespace testing_support
