// The items list and card: duplicates, the boxes field, guarded deletion, picking.
#include "support/ProgramTest.h"
#include "reference/ItemsList.h"
#include "reference/ItemCard.h"

using namespace app;

namespace testing_support {
namespace {

// Seeds three groups, one of them not in use, and three items with boxes values 2, 1.5 and 1. Only
// ks12 and the group ids are needed by later checks.
class ItemsTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        bodies = plant.group(QStringLiteral("Корпуса"));
        covers = plant.group(QStringLiteral("Крышки"));
        // The second argument marks "Старьё" as not in use; the card test expects it to be missing
        // from the group list.
        plant.group(QStringLiteral("Старьё"), true);
        ks12 = plant.item(QStringLiteral("КС-12"), bodies, 2);
        ks15 = plant.item(QStringLiteral("КС-15"), bodies, 1.5);
        lid = plant.item(QStringLiteral("Крышка Л'1"), covers, 1);
        startProgram();
    }
    ItemsList* list() { return desktop->window<ItemsList>(); }
    ItemCard* card() { return desktop->window<ItemCard>(); }
    // Both arguments are pasted into the SQL text; pass "true" as `where` to count every row of
    // the table.
    qint64 count(const QString& table, const QString& where)
    {
        return scalarInt(QStringLiteral("select count(*) from %1 where %2").arg(table, where));
    }
    // Opens the list from the menu on the item and runs `inList` there.
    void onItem(qint64 id, const std::function<void()>& inList)
    {
        // Locates through the program's shared `dm().items` query rather than the list widget, so
        // the list shows with that row current.
        inside([&, id](QDialog*) {
            ASSERT_TRUE(desktop->dm().items.locate(QStringLiteral("id"), id));
            inList();
        });
        desktop->window<WorkWindow>()->itemsAction->trigger();
    }
    // An item with one operation and one shift record of it.
    qint64 itemWithHistory(const QString& mark)
    {
        // The kind name carries the mark, so each call creates a distinct kind and repeated calls
        // do not collide.
        const qint64 item = plant.item(mark, bodies);
        const qint64 op = plant.operation(item, plant.kind(QStringLiteral("Сборка ") + mark), 0, {10});
        plant.record(QDate(2019, 3, 4), 1, plant.worker(QStringLiteral("Антонов")), op, 5, 0, 10, 8);
        // Closes the shared items query after seeding. The deletion test does the same before each
        // onItem.
        desktop->dm().items.close();
        return item;
    }
    qint64 bodies = 0, covers = 0, ks12 = 0, ks15 = 0, lid = 0;
};

TEST_F(ItemsTest, CardChecksFieldsAndDuplicateMarksWithoutRegardToCase)
{
    struct Case {
        bool change;
        const char* mark;
        const char* boxes;
        int group;
        const char* message;
    };
    // group: index in the card's list (Корпуса, Крышки, Прочие работы; Старьё is not in use), -1 none chosen
    const Case cases[] = {
        {false, "КС-20", "", 0, "Все поля должны быть заполнены!"},
        {false, "КС-20", ".", 0, "Все поля должны быть заполнены!"},
        {false, "  ", "1", 0, "Все поля должны быть заполнены!"},
        {false, "КС-21", "1", -1, nullptr}, // no group shown: the first group by name
        {false, "кс-12", "1", 0, "Такая марка изделия уже заведена!"},
        {true, "кс-15", "1", 0, "Такая марка изделия уже заведена!"}, // another item's mark
        {true, "КС-12", "2.5", 1, nullptr}, // its own mark passes
        {false, " Д'Арт-1 ", "0.25", 1, nullptr},
    };
    // Every case opens the list located on КС-12. Change cases edit КС-12; New cases add a new
    // item.
    for (const Case& c : cases) {
        rec.shown.clear();
        // Counts all goods rows; only a successful new save may raise this count by one.
        const qint64 before = count(QStringLiteral("cmn_gds_and_srv.gds_and_srv"), QStringLiteral("true"));
        onItem(ks12, [&] {
            inside([&](QDialog*) {
                EXPECT_EQ(card()->windowTitle(),
                          c.change ? QStringLiteral("Изменение данных изделия (7)") : QStringLiteral("Заведение нового изделия (7)"));
                EXPECT_EQ(card()->groupList->findText(QStringLiteral("Старьё")), -1) << "only the groups in use";
                EXPECT_EQ(card()->groupList->itemText(1), QStringLiteral("Крышки"));
                if (c.change) {
                    EXPECT_EQ(card()->markEdit->text(), QStringLiteral("КС-12"));
                    EXPECT_EQ(card()->boxesEdit->text(), QStringLiteral("2"));
                    EXPECT_EQ(card()->groupList->shownText(), QStringLiteral("Корпуса"));
                }
                card()->markEdit->setText(QString::fromUtf8(c.mark));
                card()->boxesEdit->setText(QString::fromUtf8(c.boxes));
                // An index of -1 plus a cleared key value leaves no group chosen. The "КС-21" case
                // then expects the item under "Корпуса", the first group by name.
                card()->groupList->setCurrentIndex(c.group);
                if (c.group < 0) card()->groupList->setKeyValue(QVariant());
                QTest::mouseClick(card()->saveButton, Qt::LeftButton);
                // The card stays open exactly when an error message was shown.
                EXPECT_EQ(card()->isVisible(), c.message != nullptr) << c.mark;
            });
            QTest::mouseClick(c.change ? list()->changeButton : list()->addButton, Qt::LeftButton);
        });
        if (c.message) {
            ASSERT_EQ(rec.shown.size(), 1u) << c.mark;
            EXPECT_EQ(rec.shown[0].text, QString::fromUtf8(c.message));
            EXPECT_EQ(rec.shown[0].caption, QStringLiteral("Ошибка"));
        } else {
            EXPECT_TRUE(rec.shown.empty()) << rec.texts().toStdString();
        }
        // Changes and refused saves leave the row count as it was.
        if (!c.message && !c.change) EXPECT_EQ(count(QStringLiteral("cmn_gds_and_srv.gds_and_srv"), QStringLiteral("true")), before + 1);
        else EXPECT_EQ(count(QStringLiteral("cmn_gds_and_srv.gds_and_srv"), QStringLiteral("true")), before);
    }
    // After the Change case, КС-12 carries boxes 2.5 and group "Крышки" when read back through
    // accounts_dep.izdel by mark and group name.
    EXPECT_EQ(count(QStringLiteral("accounts_dep.izdel"), QStringLiteral("marka='КС-12' and massa=2.5 and nom='Крышки'")), 1);
    EXPECT_EQ(count(QStringLiteral("accounts_dep.izdel"), QStringLiteral("marka='КС-21' and nom='Корпуса'")), 1);
    // The mark " Д'Арт-1 " is expected trimmed, with its apostrophe doubled in the literal, and
    // under the group chosen at index 1.
    EXPECT_EQ(
        count(QStringLiteral("cmn_gds_and_srv.gds_and_srv"),
              QStringLiteral("s_caption='Д''Арт-1' and massa=0.25 and id_msm_bs=6 and s_description='' and id_class_item=%1").arg(covers)),
        1);
}

// Works on the card widget directly, without opening it from the list.
TEST_F(ItemsTest, BoxesFieldTakesDigitsAndOnePoint)
{
    struct Case {
        const char* typed;
        const char* shown;
    };
    // Commas become points, a second point is dropped, and non-digits vanish. For example, "1.2.3"
    // keeps its first point and the digits 2 and 3, giving "1.23"; "a1 b2-" keeps only "12".
    const Case cases[] = {
        {"1,5", "1.5"}, {"1.2.3", "1.23"}, {"1,2,", "1.2"}, {"a1 b2-", "12"}, {",5", ".5"},
    };
    for (const Case& c : cases) {
        card()->boxesEdit->clear();
        type(card()->boxesEdit, QString::fromUtf8(c.typed));
        EXPECT_EQ(card()->boxesEdit->text(), QString::fromUtf8(c.shown)) << c.typed;
    }
    card()->boxesEdit->setText(QStringLiteral("12.5"));
    // In "12.5" this selects ".5". Typing a comma replaces the selection with a single point,
    // giving "12.".
    card()->boxesEdit->setSelection(2, 2); // the point is being typed over
    type(card()->boxesEdit, QStringLiteral(","));
    EXPECT_EQ(card()->boxesEdit->text(), QStringLiteral("12."));
}

TEST_F(ItemsTest, DeletionAsksInOrderAndNeverLeavesRecordsOrOperationsPointingAtWhatIsGone)
{
    const QString q1 = QStringLiteral("По изделию есть расценки они будут удалены!!!");
    const QString q2 =
        QStringLiteral("По изделию есть операции в текущем, предыдущем месяцах и ранее, они будут удалены. Удалить изделие? ");
    const QString q3 = QStringLiteral("Удалить изделие? ");
    // Operations gives the item an operation with norms; OperationsAndRecords adds a shift record
    // of that operation.
    enum History { Nothing, Operations, OperationsAndRecords };
    struct Case {
        // Answers are consumed in order: the first answers q1, the second answers q2 or q3.
        std::vector<ui::Answer> answers;
        History history;
        QStringList asked;
        QString refusal;
        bool opersLeft, recordsLeft, itemLeft;
    };
    const QString opersStay = QStringLiteral("Изделие не удалено, по нему остались: расценки — 1.");
    const Case cases[] = {
        // keeping the operations while the item would go: refused, nothing deleted
        {{ui::Answer::No, ui::Answer::Yes}, OperationsAndRecords, {q1, q2}, opersStay, true, true, true},
        {{ui::Answer::Yes, ui::Answer::Yes}, OperationsAndRecords, {q1, q2}, {}, false, false, false},
        // the operations go only with their records: kept when the records stay
        {{ui::Answer::Yes, ui::Answer::No},
         OperationsAndRecords,
         {q1, q2},
         QStringLiteral("Расценки изделия не удалены, по ним заведены: сдельные работы — 1."),
         true,
         true,
         true},
        {{ui::Answer::No, ui::Answer::Yes}, Operations, {q1, q3}, opersStay, true, false, true},
        {{ui::Answer::Yes, ui::Answer::No}, Operations, {q1, q3}, {}, false, false, true},
        {{ui::Answer::Yes, ui::Answer::Yes}, Operations, {q1, q3}, {}, false, false, false},
        {{ui::Answer::Yes}, Nothing, {q3}, {}, false, false, false},
        {{ui::Answer::No}, Nothing, {q3}, {}, false, false, true},
    };
    // Numbers the marks Д-1, Д-2 and so on, so each case's item and kinds are new.
    int n = 0;
    for (const Case& c : cases) {
        const QString mark = QStringLiteral("Д-%1").arg(++n);
        const qint64 id = c.history == OperationsAndRecords ? itemWithHistory(mark) : plant.item(mark, bodies);
        // The operation gets two norm values, 7 and 8, so it owns norm rows that the final orphan
        // check covers.
        if (c.history == Operations) plant.operation(id, plant.kind(QStringLiteral("Резка ") + mark), 0, {7, 8});
        desktop->dm().items.close();
        rec.shown.clear();
        // Queues this case's answers for the message boxes that ask questions.
        rec.answers.assign(c.answers.begin(), c.answers.end());
        onItem(id, [&] {
            QTest::mouseClick(list()->deleteButton, Qt::LeftButton);
            // Checked while the list is still open: the item's row is present exactly when the
            // item survived.
            EXPECT_EQ(shown(list()->itemsGrid, "marka").contains(mark), c.itemLeft);
        });
        QStringList asked, refused;
        // Question-icon messages are the questions; any other message is taken as a refusal. Every
        // message must carry the "Удаление" caption.
        for (const ui::Message& m : rec.shown) {
            EXPECT_EQ(m.caption, QStringLiteral("Удаление"));
            (m.icon == ui::Icon::Question ? asked : refused) << m.text;
        }
        EXPECT_EQ(asked, c.asked) << mark.toStdString();
        EXPECT_EQ(refused, c.refusal.isEmpty() ? QStringList() : QStringList{c.refusal}) << mark.toStdString();
        const QString byItem = QStringLiteral("i_id=%1").arg(id);
        EXPECT_EQ(count(QStringLiteral("accounts_dep.oper"), byItem) > 0, c.opersLeft) << mark.toStdString();
        EXPECT_EQ(count(QStringLiteral("accounts_dep.smena"), byItem) > 0, c.recordsLeft) << mark.toStdString();
        EXPECT_EQ(count(QStringLiteral("cmn_gds_and_srv.gds_and_srv"), QStringLiteral("id=%1").arg(id)) > 0, c.itemLeft);
    }
    // Across all cases, no norm row may be left without its operation.
    EXPECT_EQ(count(QStringLiteral("accounts_dep.norm"), QStringLiteral("o_id not in (select id from accounts_dep.oper)")), 0)
        << "norm rows go with their operations";
    // The three seeded items must survive every deletion case above.
    EXPECT_EQ(count(QStringLiteral("cmn_gds_and_srv.gds_and_srv"), QStringLiteral("id in (%1, %2, %3)").arg(ks12).arg(ks15).arg(lid)), 3);
}

TEST_F(ItemsTest, RefusedItemDeletionLeavesItsRecordsAndOperationsInPlace)
{
    const qint64 id = itemWithHistory(QStringLiteral("Д-1"));
    // A trigger that raises on every delete from the goods table, so the item delete fails after
    // both questions are answered Yes.
    exec(QStringLiteral("create function pg_temp_refuse() returns trigger language plpgsql as "
                        "$$ begin raise exception 'изделие занято'; end $$"));
    exec(QStringLiteral(
        "create trigger refuse before delete on cmn_gds_and_srv.gds_and_srv for each row execute function pg_temp_refuse()"));
    rec.answers = {ui::Answer::Yes, ui::Answer::Yes};
    onItem(id, [&] { QTest::mouseClick(list()->deleteButton, Qt::LeftButton); });
    // Two questions, then the error, whose text includes the exception raised by the trigger.
    ASSERT_EQ(rec.shown.size(), 3u);
    EXPECT_TRUE(rec.shown[2].text.contains(QStringLiteral("изделие занято"))) << rec.texts().toStdString();
    EXPECT_EQ(rec.shown[2].caption, QStringLiteral("Ошибка"));
    // The record and the operation are expected to remain although both questions were answered
    // Yes.
    EXPECT_EQ(count(QStringLiteral("accounts_dep.smena"), QStringLiteral("i_id=%1").arg(id)), 1) << "the records stay with their item";
    EXPECT_EQ(count(QStringLiteral("accounts_dep.oper"), QStringLiteral("i_id=%1").arg(id)), 1);
    EXPECT_EQ(count(QStringLiteral("cmn_gds_and_srv.gds_and_srv"), QStringLiteral("id=%1").arg(id)), 1);
}

TEST_F(ItemsTest, ReservedItemsOfTheHourlyWorksCannotBeDeleted)
{
    // Id 7777 is expected to be refused with one message and its row kept.
    onItem(7777, [&] { QTest::mouseClick(list()->deleteButton, Qt::LeftButton); });
    ASSERT_EQ(rec.shown.size(), 1u) << rec.texts().toStdString();
    EXPECT_TRUE(rec.shown[0].text.contains(QStringLiteral("служебная запись")));
    EXPECT_EQ(count(QStringLiteral("cmn_gds_and_srv.gds_and_srv"), QStringLiteral("id=7777")), 1);
}

TEST_F(ItemsTest, PickingHandsBackTheMarkAndLeavesTheSearchBoxHidden)
{
    // The non-empty starting value shows whether the callback overwrote it; the "Я" case expects
    // "" and id 0.
    QString marka = QStringLiteral("прежняя");
    qint64 id = -1;
    auto receive = [&](const QString& m, qint64 i) {
        marka = m;
        id = i;
    };
    struct Case {
        const char* typed;
        QStringList left;
        const char* picked;
    };
    const Case cases[] = {
        {"кс-1", {"КС-12", "КС-15"}, "КС-12"},
        {"Крышка Л'", {"Крышка Л'1"}, "Крышка Л'1"},
        {"Я", {}, ""}, // nothing left: an empty mark and 0
    };
    for (const Case& c : cases) {
        inside([&](QDialog*) {
            EXPECT_TRUE(list()->searchEdit->isVisible());
            EXPECT_FALSE(list()->addButton->isVisible());
            EXPECT_FALSE(list()->deleteButton->isVisible());
            type(list()->searchEdit, QString::fromUtf8(c.typed));
            EXPECT_EQ(shown(list()->itemsGrid, "marka"), c.left) << c.typed;
            // Return in the search box picks the current row, just as the choose button does.
            QTest::keyClick(list()->searchEdit, Qt::Key_Return);
        });
        list()->openPicking(receive);
        EXPECT_EQ(marka, QString::fromUtf8(c.picked));
        if (!*c.picked) EXPECT_EQ(id, 0);
        else EXPECT_EQ(id, scalarInt(QStringLiteral("select id from accounts_dep.izdel where marka = $1"), {marka}));
    }
    inside([&](QDialog*) {
        EXPECT_FALSE(list()->searchEdit->isVisible()) << "maintenance after picking keeps the box hidden";
        EXPECT_EQ(list()->changeButton->text(), QStringLiteral("Изменить"));
        // Maintenance after picking must not keep the choose button as the default.
        EXPECT_FALSE(list()->changeButton->isDefault());
        EXPECT_TRUE(list()->addButton->isVisible());
        // Maintenance shows every item, so the last search text does not carry over.
        EXPECT_EQ(shown(list()->itemsGrid, "marka").size(), scalarInt(QStringLiteral("select count(*) from accounts_dep.izdel")));
    });
    desktop->window<WorkWindow>()->itemsAction->trigger();
    // Four entries, as many as the dialogs this test opened: three pickings and one maintenance
    // list.
    EXPECT_EQ(script.shown.size(), 4u);
}

} // namespace
} // namespace testing_support
