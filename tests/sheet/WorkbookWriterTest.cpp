// The three spreadsheet operations as the export buttons use them, with the workbook read back
// from the file the spreadsheet program was given.
#include "export/WorkbookWriter.h"
#include "platform/sheet/Desktop.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Dialogs.h"
#include "support/XlsxReader.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using testing_support::XlsxCell;
using testing_support::XlsxReader;

namespace {

// the texts the user reads, written out here as the user reads them
const QString kCannotStart = QStringLiteral("Невозможно открыть Microsoft Excel.");
const QString kCannotOpenFile = QStringLiteral("Ошибка открытия файла Microsoft Excel.");
const QString kBadCell = QStringLiteral("Ошибка Microsoft Excel");

class WorkbookWriterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        exports = dir.filePath(QStringLiteral("Табель"));
        qputenv("ORBIS_EXPORT_DIR", exports.toUtf8());
    }
    void TearDown() override { qunsetenv("ORBIS_EXPORT_DIR"); }

    QStringList exported() const { return QDir(exports).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name); }

    QTemporaryDir dir;
    QString exports;
    ui::Dialogs::Recorder boxes;
    QStringList opened;
    bool openerWorks = true;
    sheet::OpenerHook opener{[this](const QString& path) {
        opened << path;
        return openerWorks;
    }};
};

struct WriteCase {
    const char* what;
    bool open;
    int column, row;
    const char* text;
    bool written;
    const char* caption; // nullptr: no message
};

TEST_F(WorkbookWriterTest, WriteCellAnswersAndMessages)
{
    const WriteCase cases[] = {
        {"a cell", true, 3, 2, "5", true, nullptr},
        {"the last cell of the sheet", true, 16384, 1048576, "x", true, nullptr},
        {"empty text on a good cell", true, 1, 1, "", true, nullptr},
        {"empty text before open", false, 1, 1, "", true, nullptr},
        {"a writer not opened", false, 2, 3, "x", false, "Ошибочный номер листа Microsoft Excel"},
        {"column 0", true, 0, 1, "x", false, "Ошибка Microsoft Excel"},
        {"row 0", true, 1, 0, "x", false, "Ошибка Microsoft Excel"},
        {"column past the sheet", true, 16385, 4, "x", false, "Ошибка Microsoft Excel"},
        {"row past the sheet", true, 3, 1048577, "x", false, "Ошибка Microsoft Excel"},
    };
    for (const WriteCase& c : cases)
        for (const bool plain : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (plain ? " (plain form)" : ""));
            boxes.shown.clear();
            app::WorkbookWriter h;
            if (c.open) {
                ASSERT_TRUE(h.open());
            }
            const QString text = QString::fromUtf8(c.text);
            const bool written =
                plain ? h.write(c.column, c.row, text) : h.write(c.column, c.row, text, {.asText = true, .autoFit = true, .bold = true});
            EXPECT_EQ(written, c.written);
            if (!c.caption) {
                EXPECT_TRUE(boxes.shown.empty()) << boxes.texts().toStdString();
                continue;
            }
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].text, QStringLiteral("Ошибка при записи: лист 1, столбец %1, строка %2").arg(c.column).arg(c.row));
            EXPECT_EQ(boxes.shown[0].caption, QString::fromUtf8(c.caption));
            EXPECT_EQ(boxes.shown[0].icon, ui::Icon::Stop);
            EXPECT_EQ(boxes.shown[0].buttons, ui::Buttons::Ok);
        }
    // a text longer than a cell holds
    boxes.shown.clear();
    app::WorkbookWriter h;
    ASSERT_TRUE(h.open());
    EXPECT_FALSE(h.write(1, 1, QString(40000, u'ж')));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, kBadCell);
}

TEST_F(WorkbookWriterTest, ShowingAWriterNotOpenedDoesNothing)
{
    app::WorkbookWriter h;
    EXPECT_TRUE(h.show());
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(h.isOpen());
}

// A timesheet export as the windows write it: hidden, header, rows, progress, shown.
TEST_F(WorkbookWriterTest, AnExportIsSavedAsANewWorkbookAndHandedToTheSpreadsheetProgram)
{
    app::WorkbookWriter h;
    h.setName(QStringLiteral("Табель по времени"));
    ASSERT_TRUE(h.open());
    EXPECT_TRUE(opened.isEmpty());
    // the rows first, the header last: any order
    h.write(1, 3, QStringLiteral("Ёлкин П.С."), {.asText = true, .autoFit = true});
    h.write(2, 3, QStringLiteral("7,5"), {.autoFit = true});
    h.write(3, 3, QString(), {.autoFit = true});
    h.write(33, 3, QStringLiteral("8"), {.autoFit = true});
    h.write(1, 1, QStringLiteral("Март 2024"), {.asText = true, .autoFit = true, .bold = true});
    h.write(1, 2, QStringLiteral("Фамилия И.О."), {.asText = true, .autoFit = true, .bold = true});
    h.write(2, 2, QStringLiteral("1"), {.autoFit = true, .bold = true});
    h.write(33, 2, QStringLiteral("Итого"), {.asText = true, .autoFit = true, .bold = true});
    h.write(2, 3, QStringLiteral("7")); // rewritten by the plain form
    EXPECT_TRUE(boxes.shown.empty()) << boxes.texts().toStdString();
    EXPECT_TRUE(exported().isEmpty()) << "nothing is saved while the workbook is filled";

    EXPECT_TRUE(h.show());
    EXPECT_TRUE(boxes.shown.empty()) << boxes.texts().toStdString();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0], h.shownFile());
    EXPECT_EQ(QFileInfo(opened[0]).absolutePath(), QDir(exports).absolutePath());
    EXPECT_TRUE(QFileInfo(opened[0]).fileName().startsWith(QStringLiteral("Табель по времени 20")));
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral(".xlsx")));
    EXPECT_EQ(exported().size(), 1) << exported().join(u',').toStdString();

    const XlsxReader r(opened[0]);
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    EXPECT_EQ(r.cellCount(1), 7);
    const XlsxCell* title = r.cell(1, 1, 1);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text, QStringLiteral("Март 2024"));
    EXPECT_TRUE(title->textFormat && title->bold);
    const XlsxCell* day = r.cell(1, 2, 2);
    ASSERT_TRUE(day);
    EXPECT_TRUE(day->isNumber);
    EXPECT_TRUE(day->bold);
    EXPECT_FALSE(day->textFormat);
    const XlsxCell* fio = r.cell(1, 1, 3);
    ASSERT_TRUE(fio);
    EXPECT_EQ(fio->text, QStringLiteral("Ёлкин П.С."));
    EXPECT_FALSE(fio->bold);
    const XlsxCell* hours = r.cell(1, 2, 3);
    ASSERT_TRUE(hours);
    EXPECT_TRUE(hours->isNumber);
    EXPECT_DOUBLE_EQ(hours->number, 7);
    EXPECT_FALSE(r.cell(1, 3, 3)) << "an empty text writes nothing";
    const XlsxCell* total = r.cell(1, 33, 3);
    ASSERT_TRUE(total);
    EXPECT_TRUE(total->isNumber);
    // widths with the spreadsheet's padding of a few pixels
    EXPECT_GE(r.columnWidth(1, 1), sheet::textWidth(QStringLiteral("Фамилия И.О."), true));
    EXPECT_LT(r.columnWidth(1, 1), sheet::textWidth(QStringLiteral("Фамилия И.О."), true) + 1);
    EXPECT_GE(r.columnWidth(1, 33), sheet::textWidth(QStringLiteral("Итого"), true));
    EXPECT_LT(r.columnWidth(1, 33), sheet::textWidth(QStringLiteral("Итого"), true) + 1);
    EXPECT_EQ(r.columnWidth(1, 4), 0);

    // shown again without new cells: nothing more
    EXPECT_TRUE(h.show());
    EXPECT_EQ(opened.size(), 1);

    // the next export on the same handle starts from an empty workbook and never replaces the first file
    ASSERT_TRUE(h.open());
    h.write(1, 1, QStringLiteral("Марка"));
    EXPECT_TRUE(h.show());
    ASSERT_EQ(opened.size(), 2);
    EXPECT_NE(opened[1], opened[0]);
    EXPECT_EQ(exported().size(), 2);
    const XlsxReader second(opened[1]);
    ASSERT_TRUE(second.ok()) << second.error().toStdString();
    EXPECT_EQ(second.cellCount(1), 1);
    EXPECT_EQ(XlsxReader(opened[0]).cellCount(1), 7);
}

TEST_F(WorkbookWriterTest, AWorkbookWithoutANameTakesTheActiveWindowsTitle)
{
    QWidget window;
    window.setWindowTitle(QStringLiteral("Отчёт: продукция/март"));
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) GTEST_SKIP() << "not on this machine: the platform does not activate windows";

    app::WorkbookWriter h;
    ASSERT_TRUE(h.open());
    h.write(1, 1, QStringLiteral("Наименование"));
    EXPECT_TRUE(h.show());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(QFileInfo(opened[0]).fileName().startsWith(QStringLiteral("Отчёт_ продукция_март 20"))) << opened[0].toStdString();
}

TEST_F(WorkbookWriterTest, AnExportsFolderThatCannotBeWrittenIsReportedAndNothingIsLeft)
{
    // a plain file where the folder should be: no one can make or write the folder, root neither
    QFile blocker(exports);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    app::WorkbookWriter h;
    EXPECT_FALSE(h.open());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, kCannotOpenFile);
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("Ошибка"));
    EXPECT_FALSE(h.isOpen());

    // the folder goes away while the workbook is filled
    ASSERT_TRUE(QFile::remove(exports));
    ASSERT_TRUE(h.open());
    h.write(1, 1, QStringLiteral("Итого"), {.asText = true, .autoFit = true, .bold = true});
    ASSERT_TRUE(QDir(exports).removeRecursively());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(h.show());
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].text, kCannotOpenFile);
    EXPECT_EQ(boxes.shown[1].caption, QStringLiteral("Ошибка"));
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{QStringLiteral("Табель")});
    EXPECT_EQ(QFileInfo(exports).size(), 0);
}

TEST_F(WorkbookWriterTest, ASpreadsheetProgramThatCannotStartIsReportedAndTheFileStays)
{
    openerWorks = false;
    app::WorkbookWriter h;
    ASSERT_TRUE(h.open());
    h.write(1, 1, QStringLiteral("Марка"));
    EXPECT_FALSE(h.show());
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, kCannotStart);
    EXPECT_EQ(boxes.shown[0].caption, QStringLiteral("Ошибка"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(QFile::exists(opened[0]));
    EXPECT_EQ(exported().size(), 1);
}

TEST_F(WorkbookWriterTest, ProgressShowsOnTheButtonAndClicksDuringTheExportAreThrownAway)
{
    QWidget window;
    QPushButton button(QStringLiteral("Excel"), &window);
    QPushButton other(QStringLiteral("Обновить"), &window);
    other.move(0, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    QObject::connect(&other, &QPushButton::clicked, [&] { ++clicks; });

    {
        app::ExportProgress progress(&button, 3);
        EXPECT_EQ(button.text(), QStringLiteral("Excel (0 из 3)"));
        for (QPushButton* b : {&button, &other}) {
            const QPointF at = QPointF(b->rect().center());
            QCoreApplication::postEvent(
                b, new QMouseEvent(QEvent::MouseButtonPress, at, b->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
            QCoreApplication::postEvent(
                b, new QMouseEvent(QEvent::MouseButtonRelease, at, b->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
        }
        QCoreApplication::postEvent(&other, new QKeyEvent(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")));
        QCoreApplication::postEvent(&other, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" ")));
        progress.step(1);
        EXPECT_EQ(button.text(), QStringLiteral("Excel (1 из 3)"));
        progress.step(3);
        EXPECT_EQ(button.text(), QStringLiteral("Excel (3 из 3)"));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 0) << "input during the export is dropped, not run afterwards";
    EXPECT_EQ(button.text(), QStringLiteral("Excel (3 из 3)")) << "the last caption stays";

    // after the export the buttons work again
    QTest::mouseClick(&other, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);

    app::ExportProgress unknown(&button, QStringLiteral("..."));
    EXPECT_EQ(button.text(), QStringLiteral("Excel (0 из ...)"));
    unknown.step(12);
    EXPECT_EQ(button.text(), QStringLiteral("Excel (12 из ...)"));
}

} // namespace
