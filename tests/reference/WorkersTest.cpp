// The workers list and card, driven through the menu like an administrator would.
#include "support/ProgramTest.h"
#include "reference/WorkerCard.h"
#include "reference/WorkersList.h"

#include <QWheelEvent>

using namespace app;

namespace testing_support {
namespace {

// Drives the workers list and card through the work window's menu and checks the
// accounts_dep.person rows they leave behind. SetUp puts the same three department names into both
// accounts_dep.department and cmn_department.department, then adds four workers, one of them in a
// department found in neither table. Each test scripts its dialogs with inside blocks before the
// menu action or button that opens them. Afterwards it counts dialogs in script.shown and messages
// in rec.shown. A worker's department is read back as the text the card stored in s_staffpos_hl.
class WorkersTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // the departments the administrator keeps; a worker's department text finds his
        exec(QStringLiteral("delete from accounts_dep.department"));
        exec(QStringLiteral("insert into accounts_dep.department(name) values ('Цех 1'), ('Склад'), ('Цех 2')"));
        ivanov = plant.worker(QStringLiteral("Иванов И.И."), QStringLiteral("Цех 1"));
        plant.worker(QStringLiteral("Ивлев П.П."), QStringLiteral("Склад"));
        plant.worker(QStringLiteral("Д'Артаньян Ш."), QStringLiteral("Цех 1"));
        plant.worker(QStringLiteral("Петров А.А."), QStringLiteral("Старый участок")); // no such department
        exec(QStringLiteral("delete from cmn_department.department"));
        exec(QStringLiteral("insert into cmn_department.department(s_caption) values ('Цех 1'), ('Склад'), ('Цех 2')"));
        startProgram();
    }
    WorkersList* list() { return desktop->window<WorkersList>(); }
    WorkerCard* card() { return desktop->window<WorkerCard>(); }
    // Returns the department text stored for the worker with exactly this fio. Tests use it after
    // saving to see what the card wrote.
    QString staffpos(const QString& fio)
    {
        return scalarText(QStringLiteral("select s_staffpos_hl from accounts_dep.person where fio = $1"), {fio});
    }
    // Opens the list from the menu, moves to the worker and opens his card with "Изменить".
    void changeWorker(const QString& fio, const std::function<void(WorkerCard*)>& inCard)
    {
        // The card's block is nested in the list's block and registered before "Изменить" is
        // clicked. The list's block is registered before the menu action below, so each block runs
        // in the dialog its click opens.
        inside([&](QDialog*) {
            ASSERT_TRUE(desktop->dm().workers.locate(QStringLiteral("fio"), fio));
            inside([&](QDialog*) { inCard(card()); });
            QTest::mouseClick(list()->changeButton, Qt::LeftButton);
        });
        desktop->window<WorkWindow>()->workersAction->trigger();
    }
    qint64 ivanov = 0;
};

TEST_F(WorkersTest, SearchNarrowsByFirstLettersAndClearingRestoresAll)
{
    struct Case {
        const char* typed;
        QStringList left;
    };
    // Search matches from the first letter and ignores case. A lone apostrophe finds nothing
    // because no name starts with one.
    const Case cases[] = {
        {"Ив", {"Иванов И.И.", "Ивлев П.П."}},
        {"ив", {"Иванов И.И.", "Ивлев П.П."}},
        {"Ивл", {"Ивлев П.П."}},
        {"Д'Ар", {"Д'Артаньян Ш."}}, // an apostrophe filters like any other letter
        {"'", {}},
        {"Я", {}},
    };
    const QStringList all = {"Д'Артаньян Ш.", "Иванов И.И.", "Ивлев П.П.", "Петров А.А."};
    inside([&](QDialog*) {
        EXPECT_EQ(shown(list()->workersGrid, "fio"), all);
        for (const Case& c : cases) {
            list()->searchEdit->clear();
            type(list()->searchEdit, QString::fromUtf8(c.typed));
            EXPECT_EQ(shown(list()->workersGrid, "fio"), c.left) << c.typed;
        }
        list()->searchEdit->setText(QStringLiteral("Ив"));
        // Down in the search box moves the grid from Иванов to Ивлев, the second filtered row.
        QTest::keyClick(list()->searchEdit, Qt::Key_Down);
        EXPECT_EQ(desktop->dm().workers.fieldByName(QStringLiteral("fio")).asString(), QStringLiteral("Ивлев П.П."));
        QTest::keyClick(list()->searchEdit, Qt::Key_Home); // swallowed: the cursor stays
        EXPECT_EQ(list()->searchEdit->cursorPosition(), 2);
        list()->searchEdit->setCursorPosition(0);
        QTest::keyClick(list()->searchEdit, Qt::Key_Delete); // swallowed: nothing is deleted
        EXPECT_EQ(list()->searchEdit->text(), QStringLiteral("Ив"));
        list()->searchEdit->setCursorPosition(2);
        // Two backspaces empty the box, and an empty search shows all four workers again.
        QTest::keyClick(list()->searchEdit, Qt::Key_Backspace);
        QTest::keyClick(list()->searchEdit, Qt::Key_Backspace);
        EXPECT_EQ(shown(list()->workersGrid, "fio"), all);
    });
    desktop->window<WorkWindow>()->workersAction->trigger();
    // Only the list was opened, once.
    EXPECT_EQ(script.shown.size(), 1u);
    EXPECT_TRUE(rec.shown.empty()) << rec.texts().toStdString();
}

TEST_F(WorkersTest, ChangeClosesCardAndListAndKeepsTheDepartment)
{
    struct Case {
        const char* fio;
        const char* newName;
        int pickDepartment;
        const char* shownFirst;
        const char* saved;
    };
    const Case cases[] = {
        {"Иванов И.И.", "Иванов И.И.", -1, "Цех 1", "Цех 1"}, // untouched: his own department
        {"Петров А.А.", "Петров А.А.", -1, "", "Старый участок"}, // none matches: the old text stays
        {"Ивлев П.П.", "О'Нил П.П.", 2, "Склад", "Цех 2"}, // a new choice and an apostrophe
    };
    for (const Case& c : cases) {
        changeWorker(QString::fromUtf8(c.fio), [&](WorkerCard* w) {
            EXPECT_EQ(w->windowTitle(), QStringLiteral("Изменение данных работника"));
            EXPECT_EQ(w->mode, Card::Change);
            EXPECT_EQ(w->nameEdit->text(), QString::fromUtf8(c.fio));
            EXPECT_EQ(w->departmentList->shownText(), QString::fromUtf8(c.shownFirst));
            EXPECT_EQ(w->departmentList->count(), 3);
            // The departments appear as Склад, Цех 1, Цех 2, so index 2 stores Цех 2.
            if (c.pickDepartment >= 0) w->departmentList->setCurrentIndex(c.pickDepartment);
            w->nameEdit->setText(QString::fromUtf8(c.newName));
            QTest::mouseClick(w->saveButton, Qt::LeftButton);
            EXPECT_FALSE(w->isVisible());
        });
        EXPECT_FALSE(list()->isVisible()) << "the list closes after a change";
        EXPECT_EQ(staffpos(QString::fromUtf8(c.newName)), QString::fromUtf8(c.saved)) << c.fio;
    }
    // Three lists and three cards were opened.
    EXPECT_EQ(script.shown.size(), 6u);
    EXPECT_TRUE(rec.shown.empty()) << rec.texts().toStdString();
}

TEST_F(WorkersTest, AddAndDeleteKeepTheListOnItsRow)
{
    inside([&](QDialog*) {
        db::Query& workers = desktop->dm().workers;
        // The list must still stand on record 3 after the add and after the delete.
        workers.setRecNo(3);
        // an empty name is refused and the card stays; then a name with an apostrophe is stored as typed
        inside([&](QDialog*) {
            EXPECT_EQ(card()->windowTitle(), QStringLiteral("Заведение данных нового работника"));
            EXPECT_TRUE(card()->nameEdit->text().isEmpty());
            // Spaces alone count as an empty name, which gives the first message below.
            card()->nameEdit->setText(QStringLiteral("   "));
            QTest::mouseClick(card()->saveButton, Qt::LeftButton);
            EXPECT_TRUE(card()->isVisible());
            card()->departmentList->setCurrentIndex(1);
            // The name is stored trimmed, as "Б'Ёрн С.". Index 1 is Цех 1, which the final check
            // expects.
            card()->nameEdit->setText(QStringLiteral("  Б'Ёрн С. "));
            QTest::mouseClick(card()->saveButton, Qt::LeftButton);
        });
        QTest::mouseClick(list()->addButton, Qt::LeftButton);
        EXPECT_TRUE(list()->isVisible());
        EXPECT_EQ(workers.recordCount(), 5);
        EXPECT_EQ(workers.recNo(), 3);

        // The first delete is answered No and the second Yes.
        rec.answers = {ui::Answer::No, ui::Answer::Yes};
        const QString third = workers.fieldByName(QStringLiteral("fio")).asString();
        QTest::mouseClick(list()->deleteButton, Qt::LeftButton); // No: nothing goes
        EXPECT_EQ(workers.recordCount(), 5);
        QTest::mouseClick(list()->deleteButton, Qt::LeftButton);
        EXPECT_TRUE(list()->isVisible());
        EXPECT_EQ(workers.recordCount(), 4);
        EXPECT_EQ(workers.recNo(), 3);
        EXPECT_FALSE(shown(list()->workersGrid, "fio").contains(third));
    });
    desktop->window<WorkWindow>()->workersAction->trigger();
    // One refusal of the empty name and two delete questions are expected.
    ASSERT_EQ(rec.shown.size(), 3u);
    EXPECT_EQ(rec.shown[0].text, QStringLiteral("ФИО нужно заполнить!"));
    EXPECT_EQ(rec.shown[0].caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(rec.shown[0].icon, ui::Icon::Stop);
    for (int i : {1, 2}) {
        EXPECT_EQ(rec.shown[i].text, QStringLiteral("Удалить работника?"));
        EXPECT_EQ(rec.shown[i].caption, QStringLiteral("Удаление"));
        EXPECT_EQ(rec.shown[i].buttons, ui::Buttons::YesNo);
    }
    EXPECT_EQ(staffpos(QStringLiteral("Б'Ёрн С.")), QStringLiteral("Цех 1"));
}

TEST_F(WorkersTest, AWorkerWithRecordsOrWorksIsNotDeleted)
{
    // records find a worker by id or by the number in the enterprise code; works by id
    const qint64 op = plant.operation(plant.item(QStringLiteral("КС-12"), plant.group(QStringLiteral("Корпуса"))),
                                      plant.kind(QStringLiteral("Сборка")), 0, {10});
    // Кодов is found through the enterprise code 9001, which his record carries in place of an id.
    const qint64 byCode = plant.worker(QStringLiteral("Кодов К.К."));
    plant.setWorkerCode(byCode, QStringLiteral("9001"));
    plant.record(QDate(2024, 3, 4), 1, 9001, op, 5, 0, 10, 8);
    plant.record(QDate(2024, 3, 4), 2, ivanov, op, 5, 0, 10, 8);
    // Часов has only a work, not a record, which gives the second wording of the refusal.
    const qint64 hourly = plant.worker(QStringLiteral("Часов Ч.Ч."));
    plant.work(QDate(2024, 3, 4), hourly, 7777, plant.group(QStringLiteral("Прочее")), 4, 150);
    // Closing the query makes the list reload with the new workers.
    desktop->dm().workers.close();
    struct Case {
        qint64 id;
        QString refusal;
    };
    const Case cases[] = {
        {ivanov, QStringLiteral("Работника нельзя удалить, на него заведены: сдельные работы — 1.")},
        {byCode, QStringLiteral("Работника нельзя удалить, на него заведены: сдельные работы — 1.")},
        {hourly, QStringLiteral("Работника нельзя удалить, на него заведены: хоз. работы и ср. сдельная — 1.")},
    };
    inside([&](QDialog*) {
        for (const Case& c : cases) {
            // Messages are cleared for each case. Although a Yes is loaded, the refusal comes
            // without a question and is the only message.
            rec.shown.clear();
            rec.answers = {ui::Answer::Yes};
            ASSERT_TRUE(desktop->dm().workers.locate(QStringLiteral("id"), c.id));
            QTest::mouseClick(list()->deleteButton, Qt::LeftButton);
            ASSERT_EQ(rec.shown.size(), 1u) << rec.texts().toStdString();
            EXPECT_EQ(rec.shown[0].text, c.refusal);
            EXPECT_EQ(rec.shown[0].icon, ui::Icon::Stop);
            // The person row is still there after the refused delete.
            EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.person where id=%1").arg(c.id)), 1);
        }
    });
    desktop->window<WorkWindow>()->workersAction->trigger();
}

TEST_F(WorkersTest, PickingHandsBackTheChosenWorkerAndMaintenanceRestoresTheButtons)
{
    QString fio = QStringLiteral("прежний");
    qint64 id = -1;
    // receive overwrites both values, so values left unchanged prove it was never called.
    auto receive = [&](const QString& f, qint64 i) {
        fio = f;
        id = i;
    };

    // with an empty list the caller keeps what it had
    inside([&](QDialog*) {
        list()->searchEdit->setText(QStringLiteral("Я"));
        QTest::keyClick(list()->searchEdit, Qt::Key_Return);
    });
    // openPicking shows the list in picking mode, and the block above runs inside it.
    list()->openPicking(receive);
    EXPECT_EQ(fio, QStringLiteral("прежний"));
    EXPECT_EQ(id, -1);

    inside([&](QDialog*) {
        EXPECT_EQ(list()->changeButton->text(), QStringLiteral("Выбрать"));
        EXPECT_TRUE(list()->changeButton->isDefault());
        EXPECT_FALSE(list()->addButton->isVisible());
        EXPECT_FALSE(list()->deleteButton->isVisible());
        EXPECT_TRUE(list()->searchEdit->text().isEmpty()) << "the picker starts with a cleared search box";
        type(list()->searchEdit, QStringLiteral("Ива"));
        QTest::keyClick(list()->searchEdit, Qt::Key_Return); // Enter picks
    });
    list()->openPicking(receive);
    EXPECT_EQ(fio, QStringLiteral("Иванов И.И."));
    EXPECT_EQ(id, ivanov);
    // The list keeps picking mode after it closes. Only opening it from the menu below shows
    // Maintenance again.
    EXPECT_EQ(list()->mode(), ListMode::Picking);

    // Escape closes the list without calling receive, so fio stays empty and the workers query
    // ends inactive.
    inside([&](QDialog*) { QTest::keyClick(list(), Qt::Key_Escape); }); // "Выход" hands back nothing
    fio.clear();
    list()->openPicking(receive);
    EXPECT_TRUE(fio.isEmpty());
    EXPECT_FALSE(desktop->dm().workers.isActive());

    inside([&](QDialog*) {
        EXPECT_EQ(list()->mode(), ListMode::Maintenance);
        EXPECT_EQ(list()->changeButton->text(), QStringLiteral("Изменить"));
        EXPECT_FALSE(list()->changeButton->isDefault());
        EXPECT_TRUE(list()->addButton->isVisible());
        EXPECT_TRUE(list()->deleteButton->isVisible());
        EXPECT_TRUE(list()->addButton->isDefault());
    });
    desktop->window<WorkWindow>()->workersAction->trigger();
    // Three pickers and the maintenance list make four dialogs.
    EXPECT_EQ(script.shown.size(), 4u);
    EXPECT_TRUE(rec.shown.empty()) << rec.texts().toStdString();
}

TEST_F(WorkersTest, WheelOnTheCardMovesTheFocusedPickList)
{
    // The card is shown on its own, with its lists loaded by openLists, outside any list window.
    card()->openLists();
    card()->show();
    auto wheel = [&](int dy) {
        QWheelEvent e(QPointF(5, 5), card()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, dy), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(card(), &e);
    };
    // Both lists start with no value, so the first step down lands on the first department.
    card()->departmentList->setKeyValue(QVariant());
    card()->positionList->setKeyValue(QVariant());
    card()->departmentList->setFocus();
    // A negative dy moves down: from nothing to Склад, then to Цех 1, then back up to Склад.
    wheel(-120); // down: the first department
    wheel(-120);
    wheel(120); // up again
    EXPECT_EQ(card()->departmentList->shownText(), QStringLiteral("Склад"));
    EXPECT_EQ(card()->positionList->currentIndex(), -1) << "only the focused list moves";
    // With focus on the name field, the wheel moves no list.
    card()->nameEdit->setFocus();
    wheel(-120);
    EXPECT_EQ(card()->departmentList->shownText(), QStringLiteral("Склад"));
    card()->hide();
}

} // namespace
} // namespace testing_support
