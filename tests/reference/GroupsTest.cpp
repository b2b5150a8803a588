// The nomenclature groups: list and card, guarded deletion, groups not in use kept out of the pickers.
#include "support/ProgramTest.h"
#include "reference/GroupsList.h"
#include "reference/GroupCard.h"
#include "reference/ItemsList.h"
#include "reference/ItemCard.h"

using namespace app;

namespace testing_support {
namespace {

class GroupsTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        bodies = plant.group(QStringLiteral("Корпуса"));
        lids = plant.group(QStringLiteral("Крышки"));
        // Seeds one item in "Корпуса", so that group is in use and its deletion is refused with
        // the items message; "Крышки" stays without items.
        plant.item(QStringLiteral("КС-12"), bodies);
        startProgram();
    }
    GroupsList* list() { return desktop->window<GroupsList>(); }
    GroupCard* card() { return desktop->window<GroupCard>(); }
    // The condition is pasted after "and" into raw SQL, so `where` must be a complete predicate,
    // e.g. groups("id=5") counts rows with id_level=2 and id=5.
    qint64 groups(const QString& where)
    {
        return scalarInt(QStringLiteral("select count(*) from cmn_classifier.item where id_level=2 and ") + where);
    }
    // Registers the handler for the next dialog first, because the menu action opens the groups
    // list and the handler must already be waiting for it. `id` is captured by value. gtest's
    // ASSERT_TRUE returns only from the lambda, so a failed locate skips `inList` but the list
    // still gets shown.
    void onGroup(qint64 id, const std::function<void()>& inList)
    {
        inside([&, id](QDialog*) {
            ASSERT_TRUE(list()->groups.locate(QStringLiteral("id"), id));
            inList();
        });
        desktop->window<WorkWindow>()->groupsAction->trigger();
    }
    // Database ids of the seeded groups, filled in by SetUp before each test.
    qint64 bodies = 0, lids = 0;
};

TEST_F(GroupsTest, NotInUseShowsVAndLeavesThePickers)
{
    // The card handler is registered before the change button is clicked, because that click opens
    // the card on the located group.
    onGroup(bodies, [&] {
        inside([&](QDialog*) {
            EXPECT_EQ(card()->mode, Card::Change);
            EXPECT_EQ(card()->nameEdit->text(), QStringLiteral("Корпуса"));
            EXPECT_FALSE(card()->notUsedBox->isChecked());
            card()->notUsedBox->setChecked(true);
            QTest::mouseClick(card()->saveButton, Qt::LeftButton);
        });
        QTest::mouseClick(list()->changeButton, Qt::LeftButton);
        // Both columns come from the same grid in row order, so an index found in `names`
        // addresses the matching mark in `marks`.
        const QStringList names = shown(list()->groupsGrid, "s_caption"), marks = shown(list()->groupsGrid, "s_excl");
        EXPECT_EQ(marks.at(names.indexOf(QStringLiteral("Корпуса"))), QStringLiteral("V"));
        EXPECT_EQ(marks.at(names.indexOf(QStringLiteral("Крышки"))), QString());
        // After the card is saved, the list's cursor still stands on the edited group.
        EXPECT_EQ(list()->groups.fieldByName(QStringLiteral("id")).asInteger(), bodies) << "back on its row";
    });
    EXPECT_EQ(groups(QStringLiteral("s_caption='Корпуса' and b_excluded=1")), 1);

    // the auxiliary work entry dialog's picker: neither listed nor found by typing
    QString caption;
    qint64 id = -1;
    struct Case {
        const char* typed;
        QStringList left;
    };
    // "К" would match both groups, but only "Крышки" is left, so the excluded group is filtered
    // out of the picker as well as hidden. After the loop the expected caption is the one from the
    // "К" case, so the empty "Кор" pick leaves `caption` and `id` as they were.
    const Case cases[] = {{"", {"Крышки", "Прочие работы"}}, {"К", {"Крышки"}}, {"Кор", {}}};
    for (const Case& c : cases) {
        inside([&](QDialog*) {
            // Picking mode is a narrow window (460) with column 1 hidden and a "Выбрать" button.
            // Maintenance later checks 585 and the visible column.
            EXPECT_EQ(list()->width(), 460);
            EXPECT_TRUE(list()->groupsGrid->isColumnHidden(1));
            EXPECT_EQ(list()->changeButton->text(), QStringLiteral("Выбрать"));
            EXPECT_FALSE(list()->deleteButton->isVisible());
            EXPECT_FALSE(list()->addButton->isVisible());
            type(list()->searchEdit, QString::fromUtf8(c.typed));
            EXPECT_EQ(shown(list()->groupsGrid, "s_caption"), c.left) << c.typed;
            QTest::mouseClick(list()->changeButton, Qt::LeftButton);
        });
        // openPicking runs after its dialog handler is registered. The callback receives the
        // picked caption and id.
        list()->openPicking([&](const QString& s, qint64 i) {
            caption = s;
            id = i;
        });
    }
    EXPECT_EQ(caption, QStringLiteral("Крышки"));
    EXPECT_EQ(id, lids);

    // the item card's group list
    inside([&](QDialog*) {
        // The item card is reached through the add button of the items list. Its group combo must
        // not offer the excluded group.
        inside([&](QDialog*) {
            EXPECT_EQ(desktop->window<ItemCard>()->groupList->findText(QStringLiteral("Корпуса")), -1);
            EXPECT_NE(desktop->window<ItemCard>()->groupList->findText(QStringLiteral("Крышки")), -1);
        });
        QTest::mouseClick(desktop->window<ItemsList>()->addButton, Qt::LeftButton);
    });
    desktop->window<WorkWindow>()->itemsAction->trigger();

    // maintenance afterwards: every group, both columns, the wide window, all buttons
    inside([&](QDialog*) {
        EXPECT_EQ(list()->width(), 585);
        EXPECT_FALSE(list()->groupsGrid->isColumnHidden(1));
        EXPECT_EQ(list()->changeButton->text(), QStringLiteral("Изменить"));
        EXPECT_TRUE(list()->deleteButton->isVisible());
        EXPECT_TRUE(list()->addButton->isVisible());
        EXPECT_EQ(shown(list()->groupsGrid, "s_caption").size(), 3);
    });
    desktop->window<WorkWindow>()->groupsAction->trigger();
    // No message box may appear anywhere in this test.
    EXPECT_TRUE(rec.shown.empty()) << rec.texts().toStdString();
}

TEST_F(GroupsTest, DeletionWithoutQuestionUnlessSomethingIsBookedToTheGroup)
{
    // A group with a work booked to it; it has no items, so its refusal comes from the booked work
    // alone.
    const qint64 withWork = plant.group(QStringLiteral("Хоз. нужды"));
    plant.work(QDate(2020, 5, 6), plant.worker(QStringLiteral("Антонов")), 7777, withWork, 8, 100);
    const qint64 empty = plant.group(QStringLiteral("Пустая"));
    struct Case {
        qint64 id;
        const char* message;
    };
    // A null message means the group is deleted with no message box at all.
    const Case cases[] = {
        {bodies, "В номенклатурной группе есть изделия."},
        {withWork, "В номенклатурной группе есть операции."},
        {empty, nullptr},
    };
    for (const Case& c : cases) {
        // Cleared per case so the size check sees only this case's messages.
        rec.shown.clear();
        onGroup(c.id, [&] { QTest::mouseClick(list()->deleteButton, Qt::LeftButton); });
        // The row survives (count 1) exactly when a refusal message is expected.
        EXPECT_EQ(groups(QStringLiteral("id=%1").arg(c.id)), c.message ? 1 : 0);
        if (!c.message) {
            EXPECT_TRUE(rec.shown.empty()) << "an empty group goes without a question";
            continue;
        }
        ASSERT_EQ(rec.shown.size(), 1u);
        EXPECT_EQ(rec.shown[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(rec.shown[0].caption, QStringLiteral("Удаление"));
        EXPECT_EQ(rec.shown[0].icon, ui::Icon::Stop);
    }
}

TEST_F(GroupsTest, NewGroupsAreSavedAsTypedEvenWithoutAName)
{
    struct Case {
        const char* typed;
        bool notInUse;
    };
    const Case cases[] = {{" Д'Артаньяна ", true}, {"", false}, {"Прокат", false}};
    for (const Case& c : cases) {
        // Locating "Крышки" only positions the list. Each case saves a new group through the add
        // button, and the card opens empty every time.
        onGroup(lids, [&] {
            inside([&](QDialog*) {
                EXPECT_EQ(card()->mode, Card::New);
                EXPECT_TRUE(card()->nameEdit->text().isEmpty());
                card()->nameEdit->setText(QString::fromUtf8(c.typed));
                if (c.notInUse) card()->notUsedBox->setChecked(true);
                QTest::mouseClick(card()->saveButton, Qt::LeftButton);
            });
            QTest::mouseClick(list()->addButton, Qt::LeftButton);
        });
    }
    // The SQL literal doubles the apostrophe, and the name is expected without the surrounding
    // spaces it was typed with.
    EXPECT_EQ(groups(QStringLiteral("s_caption='Д''Артаньяна' and b_excluded=1")), 1);
    EXPECT_EQ(groups(QStringLiteral("s_caption='' and b_excluded=1")), 1) << "the tick stays from the card's last use";
    // The third case also ticked nothing, yet it is expected to be stored as not in use.
    EXPECT_EQ(groups(QStringLiteral("s_caption='Прокат' and b_excluded=1")), 1);
    EXPECT_TRUE(rec.shown.empty()) << rec.texts().toStdString();
}

} // namespace
} // namespace testing_support
