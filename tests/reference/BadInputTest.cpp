// Texts a user may type into the cards and search boxes: quotes, backslashes, the filter's
// wildcards, injection attempts, other scripts, very long texts, blanks. Each is stored exactly as
// typed (trimmed) or refused with a clear message; nothing else is written; the lists keep working.
#include "support/ProgramTest.h"
#include "reference/Unit2.h"
#include "reference/Unit26.h"
#include "reference/Unit29.h"
#include "reference/Unit5.h"
#include "reference/Unit8.h"
#include "reference/Unit9.h"

using namespace app;

namespace testing_support {
namespace {

const QStringList kTexts = {
    QStringLiteral("Д'Артаньян"),
    QStringLiteral("O\"Brien"),
    QStringLiteral("C:\\цех\\n2"),
    QStringLiteral("100%"),
    QStringLiteral("a_b"),
    QStringLiteral("*звезда*"),
    QStringLiteral("[скобка]"),
    QStringLiteral("'); delete from accounts_dep.smena; --"),
    QStringLiteral("' or '1'='1"),
    QStringLiteral("Smith Иван 李"),
};

class BadInputTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        const qint64 op = plant.operation(plant.item(QStringLiteral("КС-12"), plant.group(QStringLiteral("Корпуса"))),
                                          plant.kind(QStringLiteral("Сборка")), 0, {10});
        plant.record(QDate(2024, 3, 5), 1, plant.worker(QStringLiteral("Иванов")), op, 5, 0, 10, 8);
        startProgram();
    }
    // Counts of every table a card could touch by mistake.
    QString fingerprint()
    {
        return scalarText(QStringLiteral("select concat_ws('/', (select count(*) from accounts_dep.smena), (select count(*) from accounts_dep.oper),"
                                         " (select count(*) from accounts_dep.norm), (select count(*) from accounts_dep.h_tabel),"
                                         " (select count(*) from cmn_gds_and_srv.gds_and_srv))"));
    }
    qint64 stored(const QString& table, const QString& column, const QString& value)
    {
        return scalarInt(QStringLiteral("select count(*) from %1 where %2 = '%3'").arg(table, column, db::sqlQuote(value)));
    }
};

TEST_F(BadInputTest, CardsStoreWhatWasTypedAndSearchBoxesFindIt)
{
    const QString before = fingerprint();
    QStringList texts = kTexts;
    texts << QString(300, QChar(u'Ж'));   // longer than any name column
    for (const QString& typed : texts) {
        // the box holds what its column holds: a longer text is cut where the box cuts it
        const QString padded = QStringLiteral("  ") + typed + QStringLiteral(" ");
        const QString worker = padded.left(254).trimmed(), expected = typed.left(254);
        // a worker, through the list's "Добавить" and the card
        inside([&](QDialog*) {
            inside([&](QDialog*) {
                forms->form2()->Edit1->setText(padded);
                QTest::mouseClick(forms->form2()->Button1, Qt::LeftButton);
            });
            QTest::mouseClick(forms->form5()->Button1, Qt::LeftButton);
            forms->form5()->Edit1->setText(worker);
            EXPECT_EQ(shown(forms->form5()->DBGrid1, "fio"), QStringList{worker}) << typed.toStdString();
        });
        forms->form1()->N1->trigger();
        EXPECT_EQ(stored(QStringLiteral("accounts_dep.person"), QStringLiteral("fio"), worker), 1) << typed.toStdString();
        // a kind of operation (its column holds 128)
        const QString kind = typed.left(128);
        inside([&](QDialog*) {
            inside([&](QDialog*) {
                forms->form9()->Edit1->setText(typed);
                QTest::mouseClick(forms->form9()->Button1, Qt::LeftButton);
            });
            QTest::mouseClick(forms->form8()->Button1, Qt::LeftButton);
        });
        forms->form1()->N6->trigger();
        EXPECT_EQ(stored(QStringLiteral("accounts_dep.vid_oper"), QStringLiteral("rtrim(vid)"), kind), 1) << typed.toStdString();
        // a nomenclature group
        inside([&](QDialog*) {
            inside([&](QDialog*) {
                forms->form29()->Edit1->setText(typed);
                QTest::mouseClick(forms->form29()->Button1, Qt::LeftButton);
            });
            QTest::mouseClick(forms->form26()->Button2, Qt::LeftButton);
            forms->form26()->Edit1->setText(expected);
            EXPECT_EQ(shown(forms->form26()->DBGrid1, "s_caption"), QStringList{expected}) << typed.toStdString();
        });
        forms->form1()->N8->trigger();
        EXPECT_EQ(stored(QStringLiteral("cmn_classifier.item"), QStringLiteral("s_caption"), expected), 1) << typed.toStdString();
    }
    EXPECT_TRUE(rec.shown.empty()) << rec.texts().toStdString();
    EXPECT_EQ(fingerprint(), before) << "nothing else was written";
}

TEST_F(BadInputTest, BlankNamesAreRefusedWithTheMessageAndNothingIsWritten)
{
    const qint64 workers = scalarInt(QStringLiteral("select count(*) from accounts_dep.person"));
    const qint64 kinds = scalarInt(QStringLiteral("select count(*) from accounts_dep.vid_oper"));
    for (const QString& blank : {QString(), QStringLiteral("    "), QStringLiteral("\t")}) {
        inside([&](QDialog*) {
            inside([&](QDialog* card) {
                forms->form2()->Edit1->setText(blank);
                QTest::mouseClick(forms->form2()->Button1, Qt::LeftButton);
                EXPECT_TRUE(card->isVisible()) << "the card stays open";
            });
            QTest::mouseClick(forms->form5()->Button1, Qt::LeftButton);
        });
        forms->form1()->N1->trigger();
        inside([&](QDialog*) {
            inside([&](QDialog*) {
                forms->form9()->Edit1->setText(blank);
                QTest::mouseClick(forms->form9()->Button1, Qt::LeftButton);
            });
            QTest::mouseClick(forms->form8()->Button1, Qt::LeftButton);
        });
        forms->form1()->N6->trigger();
    }
    ASSERT_EQ(rec.shown.size(), 6u) << rec.texts().toStdString();
    for (size_t i = 0; i < rec.shown.size(); ++i)
        EXPECT_EQ(rec.shown[i].text, i % 2 == 0 ? QStringLiteral("ФИО нужно заполнить!") : QStringLiteral("Все поля должны быть заполнены!"));
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.person")), workers);
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.vid_oper")), kinds);
}

} // namespace
} // namespace testing_support
