// The kinds of operations: list and card, maintenance from the menu and picking for the operation card.
#include "support/ProgramTest.h"
#include "reference/OperationKindsList.h"
#include "reference/OperationKindCard.h"

using namespace app;

namespace testing_support {
namespace {

// Seeds three kinds and keeps the id of "Сборка", which every Change case edits.
class KindsTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        assembly = plant.kind(QStringLiteral("Сборка"));
        plant.kind(QStringLiteral("Покраска"));
        plant.kind(QStringLiteral("Сварка"));
        startProgram();
    }
    OperationKindsList* list() { return desktop->window<OperationKindsList>(); }
    OperationKindCard* card() { return desktop->window<OperationKindCard>(); }
    qint64 count(const QString& vid)
    {
        // The name is a bound parameter, so apostrophes need no doubling.
        return scalarInt(QStringLiteral("select count(*) from accounts_dep.vid_oper where vid = $1"), {vid});
    }
    qint64 assembly = 0;
};

TEST_F(KindsTest, CardRefusesEmptyAndDuplicateNamesWithoutRegardToCase)
{
    struct Case {
        bool change;
        const char* typed;
        const char* message;
        const char* stored;
    };
    const Case cases[] = {
        {false, "   ", "Все поля должны быть заполнены!", nullptr},
        {false, "сБОРКА", "Такая операция уже заведена!", nullptr},
        {false, " Сварка  ", "Такая операция уже заведена!", nullptr},
        {true, "покраска", "Такая операция уже заведена!", nullptr}, // the name of another kind
        {true, "Сборка", nullptr, "Сборка"}, // its own unchanged name passes
        {true, "СБОРКА узла", nullptr, "СБОРКА узла"},
        {false, " Д'Артаньяна сборка ", nullptr, "Д'Артаньяна сборка"}, // stored trimmed, apostrophe as typed
    };
    for (const Case& c : cases) {
        rec.shown.clear();
        // Total row count before the attempt; a refused save must leave it unchanged.
        const qint64 before = scalarInt(QStringLiteral("select count(*) from accounts_dep.vid_oper"));
        inside([&](QDialog*) {
            // Positions the shared kinds query on "Сборка" so the change button edits that row.
            ASSERT_TRUE(desktop->dm().operationKinds.locate(QStringLiteral("id"), assembly));
            inside([&](QDialog* d) {
                EXPECT_EQ(d, card());
                EXPECT_EQ(card()->mode, c.change ? Card::Change : Card::New);
                EXPECT_EQ(card()->windowTitle(),
                          c.change ? QStringLiteral("Изменение данных вида операции") : QStringLiteral("Заведение нового вида операций"));
                EXPECT_EQ(card()->nameEdit->text(), c.change ? QStringLiteral("Сборка") : QString());
                card()->nameEdit->setText(QString::fromUtf8(c.typed));
                QTest::mouseClick(card()->saveButton, Qt::LeftButton);
                // The card stays open exactly when an error message was shown.
                EXPECT_EQ(card()->isVisible(), c.message != nullptr) << c.typed;
            });
            QTest::mouseClick(c.change ? list()->changeButton : list()->addButton, Qt::LeftButton);
            // A stored name must show in the list once the card has closed.
            if (c.stored) {
                EXPECT_TRUE(shown(list()->kindsGrid, "VID").contains(QString::fromUtf8(c.stored)));
            }
        });
        desktop->window<WorkWindow>()->operationKindsAction->trigger();
        if (c.message) {
            ASSERT_EQ(rec.shown.size(), 1u) << c.typed;
            EXPECT_EQ(rec.shown[0].text, QString::fromUtf8(c.message));
            EXPECT_EQ(rec.shown[0].caption, QStringLiteral("Ошибка"));
            EXPECT_EQ(rec.shown[0].icon, ui::Icon::Stop);
            EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.vid_oper")), before);
        } else {
            EXPECT_TRUE(rec.shown.empty()) << rec.texts().toStdString();
            EXPECT_EQ(count(QString::fromUtf8(c.stored)), 1) << c.typed;
        }
        // Restores the name after a successful change, because the next Change case expects
        // "Сборка" in the name field.
        if (c.change && c.stored) exec(QStringLiteral("update accounts_dep.vid_oper set vid='Сборка' where id=%1").arg(assembly));
    }
    // The name is compared after trimming.
    EXPECT_EQ(scalarText(QStringLiteral("select vid from accounts_dep.vid_oper where id=%1").arg(assembly)).trimmed(),
              QStringLiteral("Сборка"));
}

TEST_F(KindsTest, DeleteAsksAndRemovesOnYesOnly)
{
    inside([&](QDialog*) {
        db::Query& kinds = desktop->dm().operationKinds;
        ASSERT_TRUE(kinds.locate(QStringLiteral("id"), assembly));
        // The first click is answered No and keeps the kind; the second is answered Yes and
        // deletes it.
        rec.answers = {ui::Answer::No, ui::Answer::Yes};
        QTest::mouseClick(list()->deleteButton, Qt::LeftButton);
        EXPECT_EQ(count(QStringLiteral("Сборка")), 1);
        QTest::mouseClick(list()->deleteButton, Qt::LeftButton);
        EXPECT_EQ(count(QStringLiteral("Сборка")), 0);
        EXPECT_FALSE(shown(list()->kindsGrid, "VID").contains(QStringLiteral("Сборка")));
        // The list stays open after a deletion.
        EXPECT_TRUE(list()->isVisible());
    });
    desktop->window<WorkWindow>()->operationKindsAction->trigger();
    ASSERT_EQ(rec.shown.size(), 2u);
    EXPECT_EQ(rec.shown[1].text, QStringLiteral("Удалить вид операции?"));
    EXPECT_EQ(rec.shown[1].caption, QStringLiteral("Удаление"));
    EXPECT_EQ(rec.shown[1].icon, ui::Icon::Question);
}

TEST_F(KindsTest, AKindInUseOrReservedIsNotDeleted)
{
    const qint64 welding = scalarInt(QStringLiteral("select id from accounts_dep.vid_oper where vid='Сварка'"));
    // Gives "Сварка" one operation, so its refusal counts one use.
    plant.operation(plant.item(QStringLiteral("КС-12"), plant.group(QStringLiteral("Корпуса"))), welding, 0, {10});
    struct Case {
        qint64 id;
        QString refusal;
    };
    const Case cases[] = {
        {welding, QStringLiteral("Вид операции нельзя удалить, его используют: расценки — 1.")},
        {7777, QStringLiteral("Вид операции «хоз. работы» — служебная запись хоз. работ и ср. сдельной, её нельзя удалить или изменить.")},
        {7778, QStringLiteral("Вид операции «ср. сдельная» — служебная запись хоз. работ и ср. сдельной, её нельзя удалить или изменить.")},
    };
    inside([&](QDialog*) {
        for (const Case& c : cases) {
            rec.shown.clear();
            // Queues a Yes, so any refusal comes from the guard rather than from a No answer.
            rec.answers = {ui::Answer::Yes};
            ASSERT_TRUE(desktop->dm().operationKinds.locate(QStringLiteral("id"), c.id));
            QTest::mouseClick(list()->deleteButton, Qt::LeftButton);
            ASSERT_EQ(rec.shown.size(), 1u) << rec.texts().toStdString();
            EXPECT_EQ(rec.shown[0].text, c.refusal);
            EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.vid_oper where id=%1").arg(c.id)), 1);
        }
    });
    desktop->window<WorkWindow>()->operationKindsAction->trigger();
}

TEST_F(KindsTest, PickingSearchesHandsBackAndLeavesMaintenanceWithoutSearchBox)
{
    QString vid = QStringLiteral("прежний");
    qint64 id = -1;
    auto receive = [&](const QString& v, qint64 i) {
        vid = v;
        id = i;
    };

    inside([&](QDialog*) {
        EXPECT_FALSE(list()->searchEdit->isVisible()) << "maintenance has no search box";
        EXPECT_EQ(list()->changeButton->text(), QStringLiteral("Изменить"));
        EXPECT_TRUE(list()->addButton->isVisible());
    });
    desktop->window<WorkWindow>()->operationKindsAction->trigger();

    struct Case {
        const char* typed;
        QStringList left;
        const char* picked;
    };
    const Case cases[] = {
        {"Св", {"Сварка"}, "Сварка"},
        {"с", {"Сборка", "Сварка", "ср. сдельная"}, "Сборка"},
        {"Я'", {}, ""}, // nothing left: the card gets an empty kind and 0
    };
    for (const Case& c : cases) {
        inside([&](QDialog*) {
            EXPECT_TRUE(list()->searchEdit->isVisible());
            EXPECT_TRUE(list()->searchEdit->text().isEmpty());
            EXPECT_FALSE(list()->addButton->isVisible());
            EXPECT_FALSE(list()->deleteButton->isVisible());
            EXPECT_EQ(list()->changeButton->text(), QStringLiteral("Выбрать"));
            type(list()->searchEdit, QString::fromUtf8(c.typed));
            // Both sides are sorted, so only the set of rows is compared, not their order.
            QStringList left = shown(list()->kindsGrid, "VID");
            left.sort();
            QStringList want = c.left;
            want.sort();
            EXPECT_EQ(left, want) << c.typed;
            QTest::mouseClick(list()->changeButton, Qt::LeftButton);
        });
        list()->openPicking(receive);
        EXPECT_EQ(vid, QString::fromUtf8(c.picked));
        if (!*c.picked) EXPECT_EQ(id, 0);
        else EXPECT_EQ(id, scalarInt(QStringLiteral("select id from accounts_dep.vid_oper where vid='%1'").arg(vid)));
        EXPECT_FALSE(list()->changeButton->isDefault());
        // After picking, the shared kinds query is left closed.
        EXPECT_FALSE(desktop->dm().operationKinds.isActive());
    }

    inside([&](QDialog*) {
        EXPECT_FALSE(list()->searchEdit->isVisible());
        EXPECT_EQ(list()->mode(), ListMode::Maintenance);
        // Five rows: the three seeded kinds plus the two reserved ones refused in the deletion
        // test.
        EXPECT_EQ(shown(list()->kindsGrid, "VID").size(), 5) << "the picker's search is gone in maintenance";
    });
    desktop->window<WorkWindow>()->operationKindsAction->trigger();
    // Five entries: the first maintenance list, three pickings and the final maintenance list.
    EXPECT_EQ(script.shown.size(), 5u);
}

} // namespace
} // namespace testing_support
