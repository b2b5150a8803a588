// Texts a user may type into the cards and search boxes: quotes, backslashes, the filter's
// wildcards, injection attempts, other scripts, very long texts, blanks. Each is stored exactly as
// typed (trimmed) or refused with a clear message; nothing else is written; the lists keep working.
#include "support/ProgramTest.h"
#include "reference/WorkerCard.h"
#include "reference/OperationCard.h"
#include "reference/NormRowsWindow.h"
#include "reference/GroupsList.h"
#include "reference/GroupCard.h"
#include "reference/ItemsList.h"
#include "reference/OperationsList.h"
#include "reference/WorkersList.h"
#include "reference/ItemCard.h"
#include "reference/OperationKindsList.h"
#include "reference/OperationKindCard.h"

using namespace app;

namespace testing_support {
namespace {

// Each text stresses a different way typed text can be misread: apostrophes and double quotes that
// close SQL literals, a backslash sequence, the LIKE wildcards % and _, bracket and star
// characters, SQL fragments, and mixed scripts. Tests that loop over them append one 300-character
// text of their own for length.
const QStringList kTexts = {
    QStringLiteral("Д'Артаньян"),  QStringLiteral("O\"Brien"),
    QStringLiteral("C:\\цех\\n2"), QStringLiteral("100%"),
    QStringLiteral("a_b"),         QStringLiteral("*звезда*"),
    QStringLiteral("[скобка]"),    QStringLiteral("'); delete from accounts_dep.smena; --"),
    QStringLiteral("' or '1'='1"), QStringLiteral("Smith Иван 李"),
};

// The fixture seeds one group, item, kind, operation, worker and shift record before the program
// starts, and the tests compare row counts against that seed.
class BadInputTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        // The group, the item and the kind are created first so that the operation can refer to
        // the item and kind ids; the record call below then needs both the worker and this
        // operation id.
        const qint64 op = plant.operation(plant.item(QStringLiteral("КС-12"), plant.group(QStringLiteral("Корпуса"))),
                                          plant.kind(QStringLiteral("Сборка")), 0, {10});
        // This single shift row is the only one in accounts_dep.smena, so a later check that smena
        // still holds exactly one row shows that no typed text deleted or added shifts.
        plant.record(QDate(2024, 3, 5), 1, plant.worker(QStringLiteral("Иванов")), op, 5, 0, 10, 8);
        // The program starts only after seeding, so its lists load the seeded rows when they first
        // open.
        startProgram();
    }
    // A worker through the workers list's "Добавить" and the card; then `search` typed into the
    // list's search box; what the list shows then.
    QStringList addWorkerAndFind(const QString& typed, const QString& search)
    {
        // Filled inside the list's dialog handler and read after the menu action returns, because
        // the list is no longer open by then.
        QStringList found;
        // inside() receives the code for the next dialog before the action that opens it; the
        // trigger at the end of this method opens the workers list, and the add click opens the
        // card.
        inside([&](QDialog*) {
            inside([&](QDialog*) {
                desktop->window<WorkerCard>()->nameEdit->setText(typed);
                QTest::mouseClick(desktop->window<WorkerCard>()->saveButton, Qt::LeftButton);
            });
            QTest::mouseClick(desktop->window<WorkersList>()->addButton, Qt::LeftButton);
            desktop->window<WorkersList>()->searchEdit->setText(search);
            // The values of the grid's fio column for the rows the search leaves visible.
            found = shown(desktop->window<WorkersList>()->workersGrid, "fio");
        });
        desktop->window<WorkWindow>()->workersAction->trigger();
        return found;
    }
    // Counts of every table a card could touch by mistake.
    QString fingerprint()
    {
        // The five counts are joined into one string, so a single comparison before and after
        // catches an insert or a delete in any of these tables.
        return scalarText(
            QStringLiteral("select concat_ws('/', (select count(*) from accounts_dep.smena), (select count(*) from accounts_dep.oper),"
                           " (select count(*) from accounts_dep.norm), (select count(*) from accounts_dep.h_tabel),"
                           " (select count(*) from cmn_gds_and_srv.gds_and_srv))"));
    }
    // Counts of the tables an item card or the norm window must leave alone.
    QString others()
    {
        // gds_and_srv is left out because the item tests add rows there on purpose and check that
        // count separately; the lookup tables person, vid_oper, item and fatigue are added
        // instead.
        return scalarText(
            QStringLiteral("select concat_ws('/', (select count(*) from accounts_dep.smena), (select count(*) from accounts_dep.oper),"
                           " (select count(*) from accounts_dep.norm), (select count(*) from accounts_dep.h_tabel),"
                           " (select count(*) from accounts_dep.person), (select count(*) from accounts_dep.vid_oper),"
                           " (select count(*) from cmn_classifier.item), (select count(*) from accounts_dep.fatigue))"));
    }
    qint64 items() { return scalarInt(QStringLiteral("select count(*) from cmn_gds_and_srv.gds_and_srv")); }
    // The items list from the menu, "Добавить" (or "Изменить" on `change`), and `inCard` in the card.
    void itemCard(qint64 change, const std::function<void()>& inCard, const std::function<void()>& inList = {})
    {
        // A nonzero change is an item id that is located in the items data set so that "Изменить"
        // opens that item; 0 means "Добавить". A failed ASSERT here returns only from this lambda.
        inside([&](QDialog*) {
            if (change) {
                ASSERT_TRUE(desktop->dm().items.locate(QStringLiteral("id"), change));
            }
            inside([&](QDialog*) { inCard(); });
            QTest::mouseClick(change ? desktop->window<ItemsList>()->changeButton : desktop->window<ItemsList>()->addButton,
                              Qt::LeftButton);
            // inList runs after the card has closed but while the list is still open, so searches
            // there see the saved row.
            if (inList) inList();
        });
        desktop->window<WorkWindow>()->itemsAction->trigger();
    }
    qint64 stored(const QString& table, const QString& column, const QString& value)
    {
        // Table and column are spliced in with arg(), while the value is bound as $1, so quotes
        // and backslashes in it are compared as text.
        return scalarInt(QStringLiteral("select count(*) from %1 where %2 = $1").arg(table, column), {value});
    }
};

TEST_F(BadInputTest, CardsStoreWhatWasTypedAndSearchBoxesFindIt)
{
    const QString before = fingerprint();
    QStringList texts = kTexts;
    texts << QString(300, QChar(u'Ж')); // longer than any name column
    for (const QString& typed : texts) {
        // the box holds what its column holds: a longer text is cut where the box cuts it
        const QString padded = QStringLiteral("  ") + typed + QStringLiteral(" ");
        // For the 300-character text, padded has 303 characters; left(254) keeps 2 blanks and 252
        // Ж, and trimming leaves 252 Ж for the worker. expected keeps 254 Ж for the group, whose
        // card is given the unpadded text. For short texts, both values equal typed.
        const QString worker = padded.left(254).trimmed(), expected = typed.left(254);
        // a worker, through the list's "Добавить" and the card
        EXPECT_EQ(addWorkerAndFind(padded, worker), QStringList{worker}) << typed.toStdString();
        EXPECT_EQ(stored(QStringLiteral("accounts_dep.person"), QStringLiteral("fio"), worker), 1) << typed.toStdString();
        // a kind of operation (its column holds 128)
        const QString kind = typed.left(128);
        inside([&](QDialog*) {
            inside([&](QDialog*) {
                desktop->window<OperationKindCard>()->nameEdit->setText(typed);
                QTest::mouseClick(desktop->window<OperationKindCard>()->saveButton, Qt::LeftButton);
            });
            QTest::mouseClick(desktop->window<OperationKindsList>()->addButton, Qt::LeftButton);
        });
        desktop->window<WorkWindow>()->operationKindsAction->trigger();
        // Trailing blanks in the stored vid are dropped before comparing, so the count depends
        // only on the visible characters.
        EXPECT_EQ(stored(QStringLiteral("accounts_dep.vid_oper"), QStringLiteral("rtrim(vid)"), kind), 1) << typed.toStdString();
        // a nomenclature group
        inside([&](QDialog*) {
            inside([&](QDialog*) {
                desktop->window<GroupCard>()->nameEdit->setText(typed);
                QTest::mouseClick(desktop->window<GroupCard>()->saveButton, Qt::LeftButton);
            });
            QTest::mouseClick(desktop->window<GroupsList>()->addButton, Qt::LeftButton);
            // The search uses the full stored text: 254 characters for the long text.
            desktop->window<GroupsList>()->searchEdit->setText(expected);
            EXPECT_EQ(shown(desktop->window<GroupsList>()->groupsGrid, "s_caption"), QStringList{expected}) << typed.toStdString();
        });
        desktop->window<WorkWindow>()->groupsAction->trigger();
        EXPECT_EQ(stored(QStringLiteral("cmn_classifier.item"), QStringLiteral("s_caption"), expected), 1) << typed.toStdString();
    }
    // rec collects every message box the program raised; an empty list means no text was refused
    // or caused an error.
    EXPECT_TRUE(rec.shown.empty()) << rec.texts().toStdString();
    EXPECT_EQ(fingerprint(), before) << "nothing else was written";
}

// A database set to read backslashes in quoted text as escapes: the program's own connection
// reads them as ordinary characters, so a backslash before an apostrophe ends nothing early.
TEST_F(BadInputTest, BackslashesStayTextWhereTheDatabaseSaysOtherwise)
{
    // The running program is closed first because a database-level setting applies only to
    // sessions opened after it, which here is the connection startProgram makes.
    desktop.reset();
    // The database name is read from the test's own connection so that the setting lands on the
    // database the program uses.
    exec(QStringLiteral("alter database \"%1\" set standard_conforming_strings = off")
             .arg(scalarText(QStringLiteral("select current_database()"))));
    startProgram();
    const QString before = fingerprint();
    for (const QString& typed :
         {QStringLiteral("C:\\цех\\'); delete from accounts_dep.smena; --"), QStringLiteral("Слеш \\"), QStringLiteral("\\' or '1'='1")}) {
        // The text is typed without padding, so the name, the search and the stored value should
        // all be identical.
        EXPECT_EQ(addWorkerAndFind(typed, typed), QStringList{typed}) << typed.toStdString();
        EXPECT_EQ(stored(QStringLiteral("accounts_dep.person"), QStringLiteral("fio"), typed), 1) << typed.toStdString();
    }
    EXPECT_TRUE(rec.shown.empty()) << rec.texts().toStdString();
    EXPECT_EQ(fingerprint(), before) << "nothing else was written";
}

TEST_F(BadInputTest, BlankNamesAreRefusedWithTheMessageAndNothingIsWritten)
{
    const qint64 workers = scalarInt(QStringLiteral("select count(*) from accounts_dep.person"));
    const qint64 kinds = scalarInt(QStringLiteral("select count(*) from accounts_dep.vid_oper"));
    // A null string, four spaces and a tab all trim to empty, so each one must be refused.
    for (const QString& blank : {QString(), QStringLiteral("    "), QStringLiteral("\t")}) {
        inside([&](QDialog*) {
            inside([&](QDialog* card) {
                desktop->window<WorkerCard>()->nameEdit->setText(blank);
                QTest::mouseClick(desktop->window<WorkerCard>()->saveButton, Qt::LeftButton);
                // Checked right after the save click, while the refusal has left the card on
                // screen.
                EXPECT_TRUE(card->isVisible()) << "the card stays open";
            });
            QTest::mouseClick(desktop->window<WorkersList>()->addButton, Qt::LeftButton);
        });
        desktop->window<WorkWindow>()->workersAction->trigger();
        inside([&](QDialog*) {
            inside([&](QDialog*) {
                desktop->window<OperationKindCard>()->nameEdit->setText(blank);
                QTest::mouseClick(desktop->window<OperationKindCard>()->saveButton, Qt::LeftButton);
            });
            QTest::mouseClick(desktop->window<OperationKindsList>()->addButton, Qt::LeftButton);
        });
        desktop->window<WorkWindow>()->operationKindsAction->trigger();
    }
    // Three blanks times two cards gives six refusals, one message each.
    ASSERT_EQ(rec.shown.size(), 6u) << rec.texts().toStdString();
    // Each round tries the worker card before the kind card, so the even positions hold the worker
    // card's message and the odd positions hold the kind card's.
    for (size_t i = 0; i < rec.shown.size(); ++i)
        EXPECT_EQ(rec.shown[i].text,
                  i % 2 == 0 ? QStringLiteral("ФИО нужно заполнить!") : QStringLiteral("Все поля должны быть заполнены!"));
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.person")), workers);
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.vid_oper")), kinds);
}

TEST_F(BadInputTest, ItemMarksAreStoredAsTypedAndTheSearchBoxesOfItemsAndOperationsFindThem)
{
    const QString before = others();
    const qint64 itemsBefore = items();
    QStringList texts = kTexts;
    texts << QString(300, QChar(u'Ж'));
    QStringList marks;
    for (const QString& typed : texts) {
        const QString padded = QStringLiteral("  ") + typed + QStringLiteral(" ");
        // Built the same way as the worker name in the first test: the padded long text is stored
        // as 252 Ж.
        const QString mark = padded.left(254).trimmed(); // the box holds what the column holds
        marks << mark;
        itemCard(
            0,
            [&] {
                ItemCard* card = desktop->window<ItemCard>();
                card->markEdit->setText(padded);
                // A comma as the decimal separator; the check below expects massa = 1.5.
                card->boxesEdit->setText(QStringLiteral("1,5"));
                // The first group in the card's list, because the card needs a group to save.
                card->groupList->setCurrentIndex(0);
                QTest::mouseClick(card->saveButton, Qt::LeftButton);
                // A closed card means the save was accepted.
                EXPECT_FALSE(card->isVisible()) << typed.toStdString();
            },
            [&] {
                desktop->window<ItemsList>()->searchEdit->setText(mark);
                EXPECT_EQ(shown(desktop->window<ItemsList>()->itemsGrid, "marka"), QStringList{mark}) << typed.toStdString();
            });
        EXPECT_EQ(
            scalarInt(QStringLiteral("select count(*) from cmn_gds_and_srv.gds_and_srv where s_caption = $1 and massa = 1.5"), {mark}), 1)
            << typed.toStdString();
    }
    EXPECT_TRUE(rec.shown.empty()) << rec.texts().toStdString();
    // One new item per text: the ten kTexts entries plus the long text give 11.
    EXPECT_EQ(items(), itemsBefore + texts.size());
    EXPECT_EQ(others(), before) << "nothing else was written";

    // the operations list searches the marks anywhere, as typed; an operation of each is made with
    // the card, which picks the item and the kind from their lists
    const qint64 welding = plant.kind(QStringLiteral("Сварка"));
    for (const QString& mark : marks) {
        // Each mark is unique among the items, so the lookup yields one id.
        const qint64 item = scalarInt(QStringLiteral("select id from cmn_gds_and_srv.gds_and_srv where s_caption = $1"), {mark});
        // The nesting mirrors the dialogs, outermost first: operations list, operation card, then
        // the items list opened to pick an item. Each handler is registered before the click that
        // opens its dialog.
        inside([&](QDialog*) {
            inside([&](QDialog*) {
                inside([&](QDialog*) {
                    // The search narrows the list to the mark first, so locate must still find the
                    // row among the filtered rows.
                    desktop->window<ItemsList>()->searchEdit->setText(mark);
                    ASSERT_TRUE(desktop->dm().items.locate(QStringLiteral("id"), item));
                    QTest::mouseClick(desktop->window<ItemsList>()->changeButton, Qt::LeftButton);
                });
                QTest::mouseClick(desktop->window<OperationCard>()->itemPickButton, Qt::LeftButton);
                EXPECT_EQ(desktop->window<OperationCard>()->itemEdit->text(), mark);
                inside([&](QDialog*) {
                    ASSERT_TRUE(desktop->dm().operationKinds.locate(QStringLiteral("id"), welding));
                    QTest::mouseClick(desktop->window<OperationKindsList>()->changeButton, Qt::LeftButton);
                });
                QTest::mouseClick(desktop->window<OperationCard>()->kindPickButton, Qt::LeftButton);
                // Saving the card opens the norm rows window; its save takes the first norm row,
                // and the card then closes.
                inside([&](QDialog*) {
                    QTest::mouseClick(desktop->window<NormRowsWindow>()->saveButton, Qt::LeftButton);
                }); // its first norm row
                QTest::mouseClick(desktop->window<OperationCard>()->saveButton, Qt::LeftButton);
            });
            QTest::mouseClick(desktop->window<OperationsList>()->addButton, Qt::LeftButton);
            desktop->window<OperationsList>()->searchEdit->setText(mark);
            EXPECT_EQ(shown(desktop->window<OperationsList>()->operationsGrid, "MARKA"), QStringList{mark}) << mark.toStdString();
            // Two blanks count as an empty search, so the grid must show as many rows as the
            // operations data set holds.
            desktop->window<OperationsList>()->searchEdit->setText(QStringLiteral("  "));
            EXPECT_EQ(int(shown(desktop->window<OperationsList>()->operationsGrid, "MARKA").size()), desktop->dm().operations.recordCount())
                << "blanks show every operation";
        });
        // Opens the operations list, which runs the handlers registered above.
        desktop->window<WorkWindow>()->pricesAction->trigger();
        // Both values are integers from the test, so splicing them into the SQL is exact; one row
        // means that each mark got exactly one welding operation.
        EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.oper where i_id=%1 and vid=%2").arg(item).arg(welding)), 1)
            << mark.toStdString();
    }
    EXPECT_TRUE(rec.shown.empty()) << rec.texts().toStdString();
    // The seeded shift is still the only one, so none of the SQL-looking marks changed
    // accounts_dep.smena.
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.smena")), 1);
}

TEST_F(BadInputTest, ItemBoxesAreReadAsANumberOrRefusedWithAMessage)
{
    const qint64 ks12 = scalarInt(QStringLiteral("select id from cmn_gds_and_srv.gds_and_srv where s_caption='КС-12'"));
    const char* fill = "Все поля должны быть заполнены!";
    const char* number = "Коробки: нужно число, до 9 цифр до точки и до 6 после!";
    // typed: keyed in (the box's rule applies); otherwise put into the box as a whole, past its rule
    struct Case {
        bool change;
        bool typed;
        const char* boxes;
        const char* stored;
        const char* message;
    };
    // The same text can give different results: "123456789012" keyed in is cut to 123456789 and
    // saved, but set as a whole it is refused with the number message; " 007 " is trimmed and read
    // as 7, and "." alone counts as empty.
    const Case cases[] = {
        {false, false, "1,5", "1.5", nullptr},
        {false, false, ".5", "0.5", nullptr},
        {false, false, "5.", "5", nullptr},
        {false, false, " 007 ", "7", nullptr},
        {false, false, "123456789.123456", "123456789.123456", nullptr},
        {false, true, "123456789012", "123456789", nullptr}, // the box takes 9 digits before the point
        {false, true, "1.1234567", "1.123456", nullptr}, // and 6 after it
        {false, false, "123456789012", nullptr, number},
        {false, false, "1.1234567", nullptr, number},
        {false, false, "", nullptr, fill},
        {false, false, "   ", nullptr, fill},
        {false, false, ".", nullptr, fill},
        {false, false, "1,5,", nullptr, number},
        {false, false, "-1", nullptr, number},
        {false, false, "1e5", nullptr, number},
        {false, false, "1 2", nullptr, number},
        {false, false, "1); delete from accounts_dep.smena; --", nullptr, number},
        {false, false, "0, 0); delete from accounts_dep.smena; --", nullptr, number},
        {true, false, "2,5", "2.5", nullptr},
        {true, false, "123456789012", nullptr, number},
        {true, false, "2 where false; --", nullptr, number},
        {true, false, "0, s_caption='x'", nullptr, number},
    };
    // Numbers the new marks Б-1, Б-2, and so on, so each added item has a mark of its own and the
    // massa check finds exactly that item.
    int n = 0;
    for (const Case& c : cases) {
        // Cleared for each case so that the message checks see only this case's message.
        rec.shown.clear();
        const QString before = others();
        const qint64 itemsBefore = items();
        const QString mark = c.change ? QStringLiteral("КС-12") : QStringLiteral("Б-%1").arg(++n);
        const QString boxes = QString::fromUtf8(c.boxes);
        itemCard(c.change ? ks12 : 0, [&] {
            ItemCard* card = desktop->window<ItemCard>();
            card->markEdit->setText(mark);
            // Cleared first, because type() adds keys to whatever the box already holds.
            card->boxesEdit->clear();
            if (c.typed) type(card->boxesEdit, boxes);
            else card->boxesEdit->setText(boxes);
            card->groupList->setCurrentIndex(0);
            QTest::mouseClick(card->saveButton, Qt::LeftButton);
            // The card stays open exactly when the case expects a refusal.
            EXPECT_EQ(card->isVisible(), c.message != nullptr) << "the card stays open on a refusal: " << c.boxes;
        });
        if (c.message) {
            ASSERT_EQ(rec.shown.size(), 1u) << c.boxes << ": " << rec.texts().toStdString();
            EXPECT_EQ(rec.shown[0].text, QString::fromUtf8(c.message)) << c.boxes;
            EXPECT_EQ(rec.shown[0].caption, QStringLiteral("Ошибка"));
            EXPECT_EQ(items(), itemsBefore) << c.boxes;
        } else {
            EXPECT_TRUE(rec.shown.empty()) << c.boxes << ": " << rec.texts().toStdString();
            // The mark is Б-n or КС-12 and stored is a plain number, so splicing both in is exact;
            // massa is compared as a number, so "5" matches a stored 5.
            EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from cmn_gds_and_srv.gds_and_srv where s_caption='%1' and massa=%2")
                                    .arg(mark, QString::fromUtf8(c.stored))),
                      1)
                << c.boxes;
            EXPECT_EQ(items(), itemsBefore + (c.change ? 0 : 1)) << c.boxes;
        }
        EXPECT_EQ(others(), before) << c.boxes;
    }
    // The last accepted change case wrote "2,5", and the two change cases after it were refused,
    // so the item reads as КС-12 with 2.5.
    EXPECT_EQ(scalarText(QStringLiteral("select s_caption || ' ' || massa::float8 from cmn_gds_and_srv.gds_and_srv where id=%1").arg(ks12)),
              QStringLiteral("КС-12 2.5"))
        << "the refused changes left the item as the last good one wrote it";
}

TEST_F(BadInputTest, AChangedItemsFractionOfBoxesIsStoredWhateverTheStoredDelimiter)
{
    const qint64 ks12 = scalarInt(QStringLiteral("select id from cmn_gds_and_srv.gds_and_srv where s_caption='КС-12'"));
    for (const char* delimiter : {".", ","}) {
        // The card is given "2,75" in both rounds, so the stored value must not depend on which
        // delimiter the data module holds.
        desktop->dm().decimalDelimiter = QString::fromLatin1(delimiter);
        itemCard(ks12, [&] {
            desktop->window<ItemCard>()->boxesEdit->setText(QStringLiteral("2,75"));
            QTest::mouseClick(desktop->window<ItemCard>()->saveButton, Qt::LeftButton);
        });
        EXPECT_TRUE(rec.shown.empty()) << delimiter << ": " << rec.texts().toStdString();
        EXPECT_EQ(scalarText(QStringLiteral("select massa::float8 from cmn_gds_and_srv.gds_and_srv where id=%1").arg(ks12)),
                  QStringLiteral("2.75"))
            << delimiter;
        // Resetting massa to 1 makes the next round's save a real change, so that round's 2.75
        // check cannot pass on this round's write.
        exec(QStringLiteral("update cmn_gds_and_srv.gds_and_srv set massa=1 where id=%1").arg(ks12));
    }
}

TEST_F(BadInputTest, NormCellsTakeNumbersOrSayWhyAndKeepTheRow)
{
    const QString whole = QStringLiteral("Здесь нужно целое число не меньше 0."),
                  price = QStringLiteral("Цена — число не меньше 0, например 12,50.");
    struct Case {
        int column;
        const char* typed;
        const char* row;
    }; // column: 0 norm, 1 price, 2 bonus; row: norma/price/prize after
    // Refused cases leave the row as it was; accepted ones move it step by step. From the seeded
    // 110/10/0, " 40 " gives 40/10/0, then "12,5" gives 40/12.5/0, ".75" gives 40/0.75/0, and "15"
    // as the bonus gives 40/0.75/15.
    const Case cases[] = {
        {0, "123456789012", nullptr},
        {0, "abc", nullptr},
        {0, "", nullptr},
        {0, "   ", nullptr},
        {0, "-1", nullptr},
        {0, "1,5", nullptr},
        {0, "1; delete from accounts_dep.smena", nullptr},
        {0, " 40 ", "40/10/0"},
        {1, "123456789012", nullptr},
        {1, "abc", nullptr},
        {1, "", nullptr},
        {1, "nan", nullptr},
        {1, "inf", nullptr},
        {1, "-0,5", nullptr},
        {1, "1' or '1'='1", nullptr},
        {1, "12,5", "40/12.5/0"},
        {1, ".75", "40/0.75/0"},
        {2, "123456789012", nullptr},
        {2, "%", nullptr},
        {2, "2147483648", nullptr},
        {2, "15", "40/0.75/15"},
    };
    // The id of the seeded operation, whose norm row the cases edit.
    const qint64 op = scalarInt(QStringLiteral("select id from accounts_dep.oper where vid<7777"));
    const QString before = fingerprint();
    QString row = scalarText(QStringLiteral("select concat_ws('/', norma, price, prize) from accounts_dep.norm where o_id=%1").arg(op));
    ASSERT_EQ(row, QStringLiteral("110/10/0"));
    QStringList expectedMessages;
    inside([&](QDialog*) {
        // With the box checked, the double click below opens the operation's norm rows instead of
        // its card.
        desktop->window<OperationsList>()->pricesBox->setChecked(true);
        ASSERT_TRUE(desktop->dm().operations.locate(QStringLiteral("id"), op));
        inside([&](QDialog*) {
            auto& m = desktop->window<NormRowsWindow>()->normsGrid->model();
            for (const Case& c : cases) {
                // setData commits the text as the grid's editor would, and each accepted value is
                // expected in the database immediately, before the window's save.
                m.setData(m.index(0, c.column), QString::fromUtf8(c.typed), Qt::EditRole);
                if (c.row) row = QString::fromUtf8(c.row);
                else expectedMessages << (c.column == 1 ? price : whole);
                EXPECT_EQ(
                    scalarText(QStringLiteral("select concat_ws('/', norma, price, prize) from accounts_dep.norm where o_id=%1").arg(op)),
                    row)
                    << c.typed;
                // A refused value must not add a row or drop the edited one.
                EXPECT_EQ(m.rowCount(), 1) << c.typed;
            }
            QTest::mouseClick(desktop->window<NormRowsWindow>()->saveButton, Qt::LeftButton);
        });
        desktop->window<OperationsList>()->rowDoubleClicked();
    });
    desktop->window<WorkWindow>()->pricesAction->trigger();
    // Every refusal shows exactly one message, in case order.
    EXPECT_EQ(rec.texts(), expectedMessages.join(u'\n'));
    EXPECT_EQ(fingerprint(), before) << "no row more or less";
}

} // namespace
} // namespace testing_support
