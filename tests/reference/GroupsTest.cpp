// The nomenclature groups: list and card, guarded deletion, groups not in use kept out of the pickers.
#include "support/ProgramTest.h"
#include "reference/Unit26.h"
#include "reference/Unit29.h"
#include "reference/Unit3.h"
#include "reference/Unit7.h"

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
        plant.item(QStringLiteral("КС-12"), bodies);
        startProgram();
    }
    TForm26* list() { return forms->form26(); }
    TForm29* card() { return forms->form29(); }
    qint64 groups(const QString& where) { return scalarInt(QStringLiteral("select count(*) from cmn_classifier.item where id_level=2 and ") + where); }
    void onGroup(qint64 id, const std::function<void()>& inList)
    {
        inside([&, id](QDialog*) {
            ASSERT_TRUE(list()->item.locate(QStringLiteral("id"), id));
            inList();
        });
        forms->form1()->N8->trigger();
    }
    qint64 bodies = 0, lids = 0;
};

TEST_F(GroupsTest, NotInUseShowsVAndLeavesThePickers)
{
    onGroup(bodies, [&] {
        inside([&](QDialog*) {
            EXPECT_EQ(card()->Tag, 2);
            EXPECT_EQ(card()->Edit1->text(), QStringLiteral("Корпуса"));
            EXPECT_FALSE(card()->CheckBox1->isChecked());
            card()->CheckBox1->setChecked(true);
            QTest::mouseClick(card()->Button1, Qt::LeftButton);
        });
        QTest::mouseClick(list()->Button3, Qt::LeftButton);
        const QStringList names = shown(list()->DBGrid1, "s_caption"), marks = shown(list()->DBGrid1, "s_excl");
        EXPECT_EQ(marks.at(names.indexOf(QStringLiteral("Корпуса"))), QStringLiteral("V"));
        EXPECT_EQ(marks.at(names.indexOf(QStringLiteral("Крышки"))), QString());
        EXPECT_EQ(list()->item.fieldByName(QStringLiteral("id")).asInteger(), bodies) << "back on its row";
    });
    EXPECT_EQ(groups(QStringLiteral("s_caption='Корпуса' and b_excluded=1")), 1);

    // the auxiliary work entry dialog's picker: neither listed nor found by typing
    QString caption;
    qint64 id = -1;
    struct Case { const char* typed; QStringList left; };
    const Case cases[] = {{"", {"Крышки", "Прочие работы"}}, {"К", {"Крышки"}}, {"Кор", {}}};
    for (const Case& c : cases) {
        inside([&](QDialog*) {
            EXPECT_EQ(list()->width(), 460);
            EXPECT_TRUE(list()->DBGrid1->isColumnHidden(1));
            EXPECT_EQ(list()->Button3->text(), QStringLiteral("Выбрать"));
            EXPECT_FALSE(list()->Button1->isVisible());
            EXPECT_FALSE(list()->Button2->isVisible());
            type(list()->Edit1, QString::fromUtf8(c.typed));
            EXPECT_EQ(shown(list()->DBGrid1, "s_caption"), c.left) << c.typed;
            QTest::mouseClick(list()->Button3, Qt::LeftButton);
        });
        list()->OpenPicking(24, [&](const QString& s, qint64 i) { caption = s; id = i; });
    }
    EXPECT_EQ(caption, QStringLiteral("Крышки"));
    EXPECT_EQ(id, lids);

    // the item card's group list
    inside([&](QDialog*) {
        inside([&](QDialog*) {
            EXPECT_EQ(forms->form7()->cb_item->findText(QStringLiteral("Корпуса")), -1);
            EXPECT_NE(forms->form7()->cb_item->findText(QStringLiteral("Крышки")), -1);
        });
        QTest::mouseClick(forms->form3()->Button1, Qt::LeftButton);
    });
    forms->form1()->N3->trigger();

    // maintenance afterwards: every group, both columns, the wide window, all buttons
    inside([&](QDialog*) {
        EXPECT_EQ(list()->width(), 585);
        EXPECT_FALSE(list()->DBGrid1->isColumnHidden(1));
        EXPECT_EQ(list()->Button3->text(), QStringLiteral("Изменить"));
        EXPECT_TRUE(list()->Button1->isVisible());
        EXPECT_TRUE(list()->Button2->isVisible());
        EXPECT_EQ(shown(list()->DBGrid1, "s_caption").size(), 3);
    });
    forms->form1()->N8->trigger();
    EXPECT_TRUE(rec.shown.empty()) << rec.texts().toStdString();
}

TEST_F(GroupsTest, DeletionWithoutQuestionUnlessSomethingIsBookedToTheGroup)
{
    const qint64 withWork = plant.group(QStringLiteral("Хоз. нужды"));
    plant.work(QDate(2020, 5, 6), plant.worker(QStringLiteral("Антонов")), 7777, withWork, 8, 100);
    const qint64 empty = plant.group(QStringLiteral("Пустая"));
    struct Case { qint64 id; const char* message; };
    const Case cases[] = {
        {bodies, "В номенклатурной группе есть изделия."},
        {withWork, "В номенклатурной группе есть операции."},
        {empty, nullptr},
    };
    for (const Case& c : cases) {
        rec.shown.clear();
        onGroup(c.id, [&] { QTest::mouseClick(list()->Button1, Qt::LeftButton); });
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
    struct Case { const char* typed; bool notInUse; };
    const Case cases[] = {{" Д'Артаньяна ", true}, {"", false}, {"Прокат", false}};
    for (const Case& c : cases) {
        onGroup(lids, [&] {
            inside([&](QDialog*) {
                EXPECT_EQ(card()->Tag, 1);
                EXPECT_TRUE(card()->Edit1->text().isEmpty());
                card()->Edit1->setText(QString::fromUtf8(c.typed));
                if (c.notInUse) card()->CheckBox1->setChecked(true);
                QTest::mouseClick(card()->Button1, Qt::LeftButton);
            });
            QTest::mouseClick(list()->Button2, Qt::LeftButton);
        });
    }
    EXPECT_EQ(groups(QStringLiteral("s_caption='Д''Артаньяна' and b_excluded=1")), 1);
    EXPECT_EQ(groups(QStringLiteral("s_caption='' and b_excluded=1")), 1) << "the tick stays from the card's last use";
    EXPECT_EQ(groups(QStringLiteral("s_caption='Прокат' and b_excluded=1")), 1);
    EXPECT_TRUE(rec.shown.empty()) << rec.texts().toStdString();
}

} // namespace
} // namespace testing_support
