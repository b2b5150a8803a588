// Operations with their norm rows and prices: the list, the card, the norm window, picking for the
// shift record dialog and the export.
#include "support/ProgramTest.h"
#include "support/XlsxReader.h"
#include "platform/db/Format.h"
#include "platform/sheet/Desktop.h"
#include "reference/OperationCard.h"
#include "reference/NormRowsWindow.h"
#include "reference/ItemsList.h"
#include "reference/OperationsList.h"
#include "reference/OperationKindsList.h"

#include <QTemporaryDir>

using namespace app;

namespace testing_support {
namespace {

// Drives the operations reference through the program's own windows and checks what they show and
// what ends up in the accounts_dep tables. SetUp puts two operations on the test plant before
// startProgram, so the first load sees them: КС-12 assembly with norm prices 12.5 and 10, and the
// lid welding with 4. Each test registers its nested inside blocks first and only then fires the
// menu action or button that opens the outer dialog, so every inner dialog is already scripted
// when it appears. Messages the program shows are collected in rec and checked after the windows
// close.
class OperationsTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        const qint64 g = plant.group(QStringLiteral("Корпуса"));
        ks12 = plant.item(QStringLiteral("КС-12"), g);
        lid = plant.item(QStringLiteral("Крышка Л'1 50%"), g);
        assembly = plant.kind(QStringLiteral("Сборка"));
        welding = plant.kind(QStringLiteral("Сварка"));
        // The third argument is the product kind: the tests read 0 as "Готовая продукция" and 1 as
        // "Заготовки". The list then shows the lowest norm price, 10, and the row count, 2.
        op = plant.operation(ks12, assembly, 0, {12.5, 10});
        plant.operation(lid, welding, 1, {4});
        startProgram();
    }
    OperationsList* list() { return desktop->window<OperationsList>(); }
    OperationCard* card() { return desktop->window<OperationCard>(); }
    NormRowsWindow* norms() { return desktop->window<NormRowsWindow>(); }
    qint64 count(const QString& sql) { return scalarInt(sql); }
    // The card, opened with "Добавить" or "Изменить", the item and kind picked from their lists.
    void pickInCard(qint64 item, qint64 kind)
    {
        // The item list is scripted before itemPickButton opens it. Locating the id moves that
        // list's query, so its change button hands this item back to the card. The kind is picked
        // the same way below.
        inside([&](QDialog*) {
            ASSERT_TRUE(desktop->dm().items.locate(QStringLiteral("id"), item));
            QTest::mouseClick(desktop->window<ItemsList>()->changeButton, Qt::LeftButton);
        });
        QTest::mouseClick(card()->itemPickButton, Qt::LeftButton);
        inside([&](QDialog*) {
            ASSERT_TRUE(desktop->dm().operationKinds.locate(QStringLiteral("id"), kind));
            QTest::mouseClick(desktop->window<OperationKindsList>()->changeButton, Qt::LeftButton);
        });
        QTest::mouseClick(card()->kindPickButton, Qt::LeftButton);
    }
    qint64 ks12 = 0, lid = 0, assembly = 0, welding = 0, op = 0;
};

TEST_F(OperationsTest, ListShowsLowestPricesAndSearchesMarksAnywhereAsTyped)
{
    inside([&](QDialog*) {
        // the reserved operations of the hourly works are listed like the others
        EXPECT_EQ(shown(list()->operationsGrid, "MARKA"), (QStringList{"Крышка Л'1 50%", "КС-12", "Ср. сдельная", "Хоз. работы"}));
        // "cena" holds the lowest norm price of each operation: 4 for the lid and 10, not 12.5,
        // for КС-12. "norma" counts norm rows, 1 and 2.
        EXPECT_EQ(shown(list()->operationsGrid, "cena").mid(0, 2), (QStringList{db::formatGeneral(4), db::formatGeneral(10)}));
        EXPECT_EQ(shown(list()->operationsGrid, "norma").mid(0, 2), (QStringList{"1", "2"}));
        struct Case {
            const char* typed;
            QStringList left;
        };
        // Matches are found anywhere in the mark, and %, * and _ are taken literally: "%" finds
        // only the lid, while "*" and "_" find nothing. Spaces alone count as an empty search and
        // bring back all four rows.
        for (const Case& c :
             {Case{"12", {"КС-12"}}, Case{"Л'1", {"Крышка Л'1 50%"}}, Case{"0%", {"Крышка Л'1 50%"}}, Case{"%", {"Крышка Л'1 50%"}},
              Case{"*", {}}, Case{"_", {}}, Case{"   ", {"Крышка Л'1 50%", "КС-12", "Ср. сдельная", "Хоз. работы"}}}) {
            list()->searchEdit->setText(QString::fromUtf8(c.typed));
            EXPECT_EQ(shown(list()->operationsGrid, "MARKA"), c.left) << c.typed;
        }
    });
    // Opening the list from the menu runs the block above, and no message may be shown during it.
    desktop->window<WorkWindow>()->pricesAction->trigger();
    EXPECT_TRUE(rec.shown.empty()) << rec.texts().toStdString();
}

TEST_F(OperationsTest, CardRefusesEmptyAndDuplicateOperationsAndANewOneGetsItsFirstNormRow)
{
    inside([&](QDialog*) {
        inside([&](QDialog*) {
            // With neither item nor kind picked, saving gives "Все поля должны быть заполнены!"
            // and the card stays open.
            QTest::mouseClick(card()->saveButton, Qt::LeftButton); // nothing picked
            pickInCard(ks12, assembly);
            QTest::mouseClick(card()->saveButton, Qt::LeftButton); // the same item, kind and product kind
            EXPECT_TRUE(card()->isVisible());
            card()->productKindBox->setCurrentIndex(1); // blanks: another operation
            inside([&](QDialog* d) {
                // the norm window opens on the new operation's first row, for the real figures
                EXPECT_EQ(d, norms());
                // The new operation's norm window starts with one row. Column 1 gets the price
                // typed with a comma, 8,75, which the database check below expects as 8.75, with
                // norma and prize at 0.
                EXPECT_EQ(norms()->normRows.recordCount(), 1);
                norms()->normsGrid->model().setData(norms()->normsGrid->model().index(0, 1), QStringLiteral("8,75"), Qt::EditRole);
                QTest::mouseClick(norms()->saveButton, Qt::LeftButton);
            });
            QTest::mouseClick(card()->saveButton, Qt::LeftButton);
        });
        QTest::mouseClick(list()->addButton, Qt::LeftButton);
        // The third row is the new КС-12 operation, whose product kind index 1 reads "Заготовки".
        EXPECT_EQ(shown(list()->operationsGrid, "nmn").mid(0, 3), (QStringList{"Заготовки", "Готовая продукция", "Заготовки"}));
    });
    desktop->window<WorkWindow>()->pricesAction->trigger();
    ASSERT_EQ(rec.shown.size(), 2u) << rec.texts().toStdString();
    EXPECT_EQ(rec.shown[0].text, QStringLiteral("Все поля должны быть заполнены!"));
    EXPECT_EQ(rec.shown[1].text, QStringLiteral("Операция с такими параметрами уже заведена!"));
    // Exactly one operation with the picked item and kind and naimen 1 carries the typed norm row,
    // and its own cena_new stays 0.
    EXPECT_EQ(
        count(QStringLiteral("select count(*) from accounts_dep.oper o join accounts_dep.norm n on n.o_id=o.id"
                             " where o.i_id=%1 and o.vid=%2 and o.naimen=1 and n.price=8.75 and n.norma=0 and n.prize=0 and o.cena_new=0")
                  .arg(ks12)
                  .arg(assembly)),
        1);
}

TEST_F(OperationsTest, ChangingAnOperationIntoItselfPassesAndIntoAnotherIsRefused)
{
    // A second КС-12 operation is added after the program started. Closing the operations query
    // makes the list reload and see it.
    const qint64 second = plant.operation(ks12, welding, 0, {3});
    desktop->dm().operations.close();
    inside([&](QDialog*) {
        ASSERT_TRUE(desktop->dm().operations.locate(QStringLiteral("id"), second));
        inside([&](QDialog*) {
            EXPECT_EQ(card()->windowTitle(), QStringLiteral("Изменение данных о цене за операцию"));
            EXPECT_EQ(card()->kindEdit->text(), QStringLiteral("Сварка"));
            pickInCard(ks12, assembly); // would repeat the first operation
            QTest::mouseClick(card()->saveButton, Qt::LeftButton);
            EXPECT_TRUE(card()->isVisible());
            pickInCard(ks12, welding); // itself
            card()->productKindBox->setCurrentIndex(1);
            // Back on its own item and kind, now with product kind 1, the save passes even though
            // the values match the row being changed. The final check sees naimen 1.
            QTest::mouseClick(card()->saveButton, Qt::LeftButton);
        });
        QTest::mouseClick(list()->changeButton, Qt::LeftButton);
    });
    desktop->window<WorkWindow>()->pricesAction->trigger();
    // Only the attempt that copied the first operation is refused.
    ASSERT_EQ(rec.shown.size(), 1u) << rec.texts().toStdString();
    EXPECT_EQ(rec.shown[0].text, QStringLiteral("Операция с такими параметрами уже заведена!"));
    EXPECT_EQ(count(QStringLiteral("select naimen from accounts_dep.oper where id=%1").arg(second)), 1);
}

TEST_F(OperationsTest, NormRowsAlwaysCarryTheirOperationAndTheLastOneStays)
{
    inside([&](QDialog*) {
        list()->pricesBox->setChecked(true);
        ASSERT_TRUE(desktop->dm().operations.locate(QStringLiteral("id"), op));
        inside([&](QDialog*) {
            // In this grid, column 1 is the price and column 2 the norm.
            auto& m = norms()->normsGrid->model();
            ASSERT_EQ(m.rowCount(), 2);
            EXPECT_EQ(m.displayText(0, 1), db::formatMask(12.5, QStringLiteral("#0.00#")));
            m.setData(m.index(1, 1), QStringLiteral("11.5"), Qt::EditRole); // typed price, written at once
            m.setData(m.index(1, 2), QStringLiteral("abc"), Qt::EditRole); // not a number: refused
            norms()->normsGrid->setFocus();
            norms()->normsGrid->setCurrentIndex(m.index(1, 0));
            // Down from the last row appends a row, and Insert adds one more, giving four.
            QTest::keyClick(norms()->normsGrid, Qt::Key_Down); // a new row below the last
            QTest::keyClick(norms()->normsGrid, Qt::Key_Insert);
            EXPECT_EQ(m.rowCount(), 4);
            for (int i = 0; i < 3; ++i) QTest::mouseClick(norms()->deleteButton, Qt::LeftButton);
            EXPECT_EQ(m.rowCount(), 1) << "the last norm row cannot be deleted";
            QTest::keyClick(norms(), Qt::Key_Escape); // Esc saves and closes as Enter does
            EXPECT_FALSE(norms()->isVisible());
        });
        // With pricesBox ticked, a double click on the row opens the norm window, which runs the
        // block above.
        desktop->window<OperationsList>()->rowDoubleClicked();
        EXPECT_EQ(desktop->dm().operations.fieldByName(QStringLiteral("norma")).asInteger(), 1) << "the list shows the change";
    });
    desktop->window<WorkWindow>()->pricesAction->trigger();
    // The whole session yields exactly one message, captioned "Ошибка".
    ASSERT_EQ(rec.shown.size(), 1u) << rec.texts().toStdString();
    EXPECT_EQ(rec.shown[0].caption, QStringLiteral("Ошибка"));
    // No norm row may be left without an existing operation. op keeps only the single row left
    // when the window closed.
    EXPECT_EQ(count(QStringLiteral(
                  "select count(*) from accounts_dep.norm where o_id is null or o_id not in (select id from accounts_dep.oper)")),
              0);
    EXPECT_EQ(count(QStringLiteral("select count(*) from accounts_dep.norm where o_id=%1").arg(op)), 1);
}

TEST_F(OperationsTest, DeletingRefusesAnOperationWithRecordsAndTakesTheNormRowsOfOneWithout)
{
    // used gets a shift record, while op has none, so only op can be deleted.
    const qint64 used = plant.operation(lid, assembly, 0, {2});
    plant.record(QDate(2024, 3, 5), 1, plant.worker(QStringLiteral("Иванов")), used, 1, 0, 2, 1);
    // Closing the query makes the list reload and include used.
    desktop->dm().operations.close();
    inside([&](QDialog*) {
        rec.answers = {ui::Answer::Yes, ui::Answer::Yes};
        ASSERT_TRUE(desktop->dm().operations.locate(QStringLiteral("id"), used));
        QTest::mouseClick(list()->deleteButton, Qt::LeftButton);
        ASSERT_TRUE(desktop->dm().operations.locate(QStringLiteral("id"), op));
        QTest::mouseClick(list()->deleteButton, Qt::LeftButton);
    });
    desktop->window<WorkWindow>()->pricesAction->trigger();
    ASSERT_EQ(rec.shown.size(), 2u) << rec.texts().toStdString();
    // used is refused without a question, so the only question asked is the one for op.
    EXPECT_EQ(rec.shown[0].text, QStringLiteral("Операцию нельзя удалить, по ней заведены: сдельные работы — 1."));
    EXPECT_EQ(rec.shown[1].text, QStringLiteral("Удалить операцию?"));
    // Of the two operations only used is left, and op's norm rows are gone with it.
    EXPECT_EQ(count(QStringLiteral("select count(*) from accounts_dep.oper where id in (%1, %2)").arg(used).arg(op)), 1);
    EXPECT_EQ(count(QStringLiteral("select count(*) from accounts_dep.norm where o_id=%1").arg(op)), 0);
}

TEST_F(OperationsTest, PickingHandsBackThePriceScaledForTheWorkWindowsDayOffAndShift)
{
    struct Case {
        int shift;
        bool dayOff;
        double price;
    };
    // With op's lowest norm price at 10, the expected prices are 30 for shift 4 on a day off, 12
    // for shift 3, 20 for shift 1 on a day off and 10 for shift 2 on a workday.
    for (const Case& c : {Case{4, true, 30}, Case{3, false, 12}, Case{1, true, 20}, Case{2, false, 10}}) {
        // The shift and the day-off box are set on the work window before each pick, because the
        // price handed back follows them.
        desktop->window<WorkWindow>()->shown.shift = c.shift;
        desktop->window<WorkWindow>()->dayOffBox->setChecked(c.dayOff);
        PickedOperation got;
        // In picking mode the change button reads "Выбрать", add is hidden and the list stands on
        // the given operation. Clicking the button picks it.
        inside([&](QDialog*) {
            EXPECT_EQ(list()->changeButton->text(), QStringLiteral("Выбрать"));
            EXPECT_FALSE(list()->addButton->isVisible());
            EXPECT_EQ(desktop->dm().operations.fieldByName(QStringLiteral("id")).asInteger(), op) << "positioned on the record's operation";
            QTest::mouseClick(list()->changeButton, Qt::LeftButton);
        });
        // The callback copies the pick into got for the checks below. Its description joins item,
        // kind and product kind with "; ".
        list()->openPicking(op, [&](const PickedOperation& p) { got = p; });
        EXPECT_DOUBLE_EQ(got.price, c.price) << c.shift << " " << c.dayOff;
        EXPECT_EQ(got.operationId, op);
        EXPECT_EQ(got.itemId, ks12);
        EXPECT_EQ(got.description, QStringLiteral("КС-12; Сборка; Готовая продукция"));
        EXPECT_FALSE(list()->searchEdit->isVisible());
    }
}

TEST_F(OperationsTest, ExportWritesEveryOperationWithItsPriceColumn)
{
    // The row goes straight into oper with no norm row and its own cena_new of 3.5. The export
    // must show that price.
    const qint64 bare =
        scalarInt(QStringLiteral("insert into accounts_dep.oper(vid, naimen, i_id, cena_new) values (%1, 1, %2, 3.5) returning id")
                      .arg(welding)
                      .arg(ks12));
    (void)bare;
    QTemporaryDir dir;
    // The export writes under this temporary directory. The variable is removed once the list has
    // closed.
    qputenv("ORBIS_EXPORT_DIR", dir.path().toUtf8());
    QString file;
    // The hook receives the path the export would open and reports success, so the file is left
    // for XlsxReader.
    sheet::OpenerHook opener([&](const QString& path) {
        file = path;
        return true;
    });
    inside([&](QDialog*) { QTest::mouseClick(list()->exportButton, Qt::LeftButton); });
    desktop->window<WorkWindow>()->pricesAction->trigger();
    qunsetenv("ORBIS_EXPORT_DIR");
    EXPECT_TRUE(rec.shown.empty()) << rec.texts().toStdString();
    ASSERT_FALSE(file.isEmpty());
    XlsxReader x(file);
    ASSERT_TRUE(x.ok()) << x.error().toStdString();
    // Reads sheet 1 by column and row, returning an empty string for a missing cell.
    auto text = [&](int col, int row) {
        const XlsxCell* c = x.cell(1, col, row);
        return c ? c->text : QString();
    };
    EXPECT_EQ((QStringList{text(1, 1), text(2, 1), text(3, 1), text(4, 1)}), (QStringList{"Марка", "Операция", "Цена", "Вид"}));
    EXPECT_EQ((QStringList{text(1, 2), text(2, 2), text(4, 2)}), (QStringList{"Крышка Л'1 50%", "Сварка", "Заготовки"}));
    // The КС-12 row expects 0 under "Цена", although its norm rows hold 12.5 and 10.
    EXPECT_EQ((QStringList{text(1, 3), text(2, 3), text(3, 3), text(4, 3)}), (QStringList{"КС-12", "Сборка", "0", "Готовая продукция"}));
    ASSERT_NE(x.cell(1, 3, 4), nullptr) << "an operation without norm rows is exported with its own price";
    EXPECT_TRUE(x.cell(1, 3, 4)->isNumber);
    EXPECT_DOUBLE_EQ(x.cell(1, 3, 4)->number, 3.5);
    // 24 cells are four columns times six rows: the header plus five operations. The button text
    // reports the same 5 of 5.
    EXPECT_EQ(x.cellCount(1), 24) << "the header and five operations, the two reserved ones among them";
    EXPECT_EQ(list()->exportButton->text(), QStringLiteral("Excel (5 из 5)"));
}

} // namespace
} // namespace testing_support
