// The kinds of operations: list and card, maintenance from the menu and picking for the operation card.
#include "support/ProgramTest.h"
#include "reference/Unit8.h"
#include "reference/Unit9.h"

using namespace app;

namespace testing_support {
namespace {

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
    TForm8* list() { return forms->form8(); }
    TForm9* card() { return forms->form9(); }
    qint64 count(const QString& vid)
    {
        return scalarInt(QStringLiteral("select count(*) from accounts_dep.vid_oper where vid='%1'").arg(db::sqlQuote(vid)));
    }
    qint64 assembly = 0;
};

TEST_F(KindsTest, CardRefusesEmptyAndDuplicateNamesWithoutRegardToCase)
{
    struct Case { bool change; const char* typed; const char* message; const char* stored; };
    const Case cases[] = {
        {false, "   ", "Все поля должны быть заполнены!", nullptr},
        {false, "сБОРКА", "Такая операция уже заведена!", nullptr},
        {false, " Сварка  ", "Такая операция уже заведена!", nullptr},
        {true, "покраска", "Такая операция уже заведена!", nullptr},       // the name of another kind
        {true, "Сборка", nullptr, "Сборка"},                               // its own unchanged name passes
        {true, "СБОРКА узла", nullptr, "СБОРКА узла"},
        {false, " Д'Артаньяна сборка ", nullptr, "Д'Артаньяна сборка"},     // stored trimmed, apostrophe as typed
    };
    for (const Case& c : cases) {
        rec.shown.clear();
        const qint64 before = scalarInt(QStringLiteral("select count(*) from accounts_dep.vid_oper"));
        inside([&](QDialog*) {
            ASSERT_TRUE(forms->dm().Vid_oper.locate(QStringLiteral("id"), assembly));
            inside([&](QDialog* d) {
                EXPECT_EQ(d, card());
                EXPECT_EQ(card()->Tag, c.change ? 2 : 1);
                EXPECT_EQ(card()->windowTitle(), c.change ? QStringLiteral("Изменение данных вида операции")
                                                          : QStringLiteral("Заведение нового вида операций"));
                EXPECT_EQ(card()->Edit1->text(), c.change ? QStringLiteral("Сборка") : QString());
                card()->Edit1->setText(QString::fromUtf8(c.typed));
                QTest::mouseClick(card()->Button1, Qt::LeftButton);
                EXPECT_EQ(card()->isVisible(), c.message != nullptr) << c.typed;
            });
            QTest::mouseClick(c.change ? list()->Button2 : list()->Button1, Qt::LeftButton);
            if (c.stored) {
                EXPECT_TRUE(shown(list()->DBGrid1, "VID").contains(QString::fromUtf8(c.stored)));
            }
        });
        forms->form1()->N6->trigger();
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
        if (c.change && c.stored) exec(QStringLiteral("update accounts_dep.vid_oper set vid='Сборка' where id=%1").arg(assembly));
    }
    EXPECT_EQ(scalarText(QStringLiteral("select vid from accounts_dep.vid_oper where id=%1").arg(assembly)).trimmed(), QStringLiteral("Сборка"));
}

TEST_F(KindsTest, DeleteAsksAndRemovesOnYesOnly)
{
    inside([&](QDialog*) {
        db::Query& kinds = forms->dm().Vid_oper;
        ASSERT_TRUE(kinds.locate(QStringLiteral("id"), assembly));
        rec.answers = {ui::Answer::No, ui::Answer::Yes};
        QTest::mouseClick(list()->Button3, Qt::LeftButton);
        EXPECT_EQ(count(QStringLiteral("Сборка")), 1);
        QTest::mouseClick(list()->Button3, Qt::LeftButton);
        EXPECT_EQ(count(QStringLiteral("Сборка")), 0);
        EXPECT_FALSE(shown(list()->DBGrid1, "VID").contains(QStringLiteral("Сборка")));
        EXPECT_TRUE(list()->isVisible());
    });
    forms->form1()->N6->trigger();
    ASSERT_EQ(rec.shown.size(), 2u);
    EXPECT_EQ(rec.shown[1].text, QStringLiteral("Удалить вид операции?"));
    EXPECT_EQ(rec.shown[1].caption, QStringLiteral("Удаление"));
    EXPECT_EQ(rec.shown[1].icon, ui::Icon::Question);
}

TEST_F(KindsTest, AKindInUseOrReservedIsNotDeleted)
{
    const qint64 welding = scalarInt(QStringLiteral("select id from accounts_dep.vid_oper where vid='Сварка'"));
    plant.operation(plant.item(QStringLiteral("КС-12"), plant.group(QStringLiteral("Корпуса"))), welding, 0, {10});
    struct Case { qint64 id; QString refusal; };
    const Case cases[] = {
        {welding, QStringLiteral("Вид операции нельзя удалить, его используют: расценки — 1.")},
        {7777, QStringLiteral("Вид операции «хоз. работы» — служебная запись хоз. работ и ср. сдельной, её нельзя удалить или изменить.")},
        {7778, QStringLiteral("Вид операции «ср. сдельная» — служебная запись хоз. работ и ср. сдельной, её нельзя удалить или изменить.")},
    };
    inside([&](QDialog*) {
        for (const Case& c : cases) {
            rec.shown.clear();
            rec.answers = {ui::Answer::Yes};
            ASSERT_TRUE(forms->dm().Vid_oper.locate(QStringLiteral("id"), c.id));
            QTest::mouseClick(list()->Button3, Qt::LeftButton);
            ASSERT_EQ(rec.shown.size(), 1u) << rec.texts().toStdString();
            EXPECT_EQ(rec.shown[0].text, c.refusal);
            EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.vid_oper where id=%1").arg(c.id)), 1);
        }
    });
    forms->form1()->N6->trigger();
}

TEST_F(KindsTest, PickingSearchesHandsBackAndLeavesMaintenanceWithoutSearchBox)
{
    QString vid = QStringLiteral("прежний");
    qint64 id = -1;
    auto receive = [&](const QString& v, qint64 i) { vid = v; id = i; };

    inside([&](QDialog*) {
        EXPECT_FALSE(list()->Edit1->isVisible()) << "maintenance has no search box";
        EXPECT_EQ(list()->Button2->text(), QStringLiteral("Изменить"));
        EXPECT_TRUE(list()->Button1->isVisible());
    });
    forms->form1()->N6->trigger();

    struct Case { const char* typed; QStringList left; const char* picked; };
    const Case cases[] = {
        {"Св", {"Сварка"}, "Сварка"},
        {"с", {"Сборка", "Сварка", "ср. сдельная"}, "Сборка"},
        {"Я'", {}, ""},                                         // nothing left: the card gets an empty kind and 0
    };
    for (const Case& c : cases) {
        inside([&](QDialog*) {
            EXPECT_TRUE(list()->Edit1->isVisible());
            EXPECT_TRUE(list()->Edit1->text().isEmpty());
            EXPECT_FALSE(list()->Button1->isVisible());
            EXPECT_FALSE(list()->Button3->isVisible());
            EXPECT_EQ(list()->Button2->text(), QStringLiteral("Выбрать"));
            type(list()->Edit1, QString::fromUtf8(c.typed));
            QStringList left = shown(list()->DBGrid1, "VID");
            left.sort();
            QStringList want = c.left;
            want.sort();
            EXPECT_EQ(left, want) << c.typed;
            QTest::mouseClick(list()->Button2, Qt::LeftButton);
        });
        list()->OpenPicking(1, receive);
        EXPECT_EQ(vid, QString::fromUtf8(c.picked));
        if (!*c.picked) EXPECT_EQ(id, 0);
        else EXPECT_EQ(id, scalarInt(QStringLiteral("select id from accounts_dep.vid_oper where vid='%1'").arg(vid)));
        EXPECT_FALSE(list()->Button2->isDefault());
        EXPECT_FALSE(forms->dm().Vid_oper.isActive());
    }

    inside([&](QDialog*) {
        EXPECT_FALSE(list()->Edit1->isVisible());
        EXPECT_EQ(list()->Tag, 0);
        EXPECT_EQ(shown(list()->DBGrid1, "VID").size(), 5) << "the picker's search is gone in maintenance";
    });
    forms->form1()->N6->trigger();
    EXPECT_EQ(script.shown.size(), 5u);
}

} // namespace
} // namespace testing_support
