// The workbook written to a file and read back as a spreadsheet program reads it.
#include "platform/db/Format.h"
#include "platform/sheet/Desktop.h"
#include "platform/sheet/Workbook.h"
#include "support/RussianLocale.h"
#include "support/XlsxReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <clocale>

using testing_support::XlsxCell;
using testing_support::XlsxReader;

namespace {

// The file keeps a column's width with the spreadsheet's cell padding added: a few pixels.
void expectFileWidth(double fileWidth, const QString& widestText, bool bold)
{
    // The expected width comes from the same measuring function the workbook uses. The stored
    // width must be at least the text's width and less than one unit more: for a text measuring
    // 24.3, a stored 24.8 passes, while 24.2 or 25.3 fail.
    const double w = sheet::textWidth(widestText, bold);
    EXPECT_GE(fileWidth, w) << widestText.toStdString();
    EXPECT_LT(fileWidth, w + 1) << widestText.toStdString();
}

// Hidden files are listed too, and the list is sorted by name, so a leftover temporary file would
// still show up in the save tests' counts and comparisons.
QStringList filesIn(const QString& folder) { return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name); }

// One row of the table below: the text as typed, the decimal separator the workbook is built with,
// and whether the text must come back as a number and which one. number is compared only when
// isNumber is true.
struct ValueCase {
    const char* text;
    char decimalPoint;
    bool isNumber;
    double number;
};

TEST(SheetValue, TextReadsAsANumberOnlyWhereASpreadsheetUserExpectsIt)
{
    // Accepted forms (signs, exponents, 15 digits, the locale's separator) are paired with
    // rejected ones: the other separator, leading zeros, 16 digits, spaces anywhere, a plus sign,
    // a bare sign or separator, an exponent with no digits or out of range, words and empty text.
    const ValueCase cases[] = {
        {"12", ',', true, 12},
        {"-3,5", ',', true, -3.5},
        {"0", ',', true, 0},
        {"0,25", ',', true, 0.25},
        {"-0", ',', true, 0},
        {"1,5e+20", ',', true, 1.5e20},
        {"2E-7", ',', true, 2e-7},
        {"123456789012345", ',', true, 123456789012345.0},
        {"1.5", '.', true, 1.5},
        {"1.5", ',', false, 0}, // a point where the locale has a comma
        {"1,5", '.', false, 0},
        {"007", ',', false, 0}, // leading zeros kept as written
        {"-01", ',', false, 0},
        {"00", ',', false, 0},
        {"1234567890123456", ',', false, 0}, // 16 digits: a spreadsheet would change the last one
        {" 5", ',', false, 0},
        {"5 ", ',', false, 0},
        {"1 000", ',', false, 0},
        {"+5", ',', false, 0},
        {"-", ',', false, 0},
        {",5", ',', false, 0},
        {"5,", ',', false, 0},
        {"1e", ',', false, 0},
        {"1e400", ',', false, 0}, // not a finite number
        {"--1", ',', false, 0},
        {"Итого", ',', false, 0},
        {"12 ч.", ',', false, 0},
        {"", ',', false, 0},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.text);
        // The separator is passed per case, so the same text "1.5" is tried under both a point and
        // a comma.
        const sheet::Value v = sheet::readValue(QString::fromUtf8(c.text), QChar(c.decimalPoint));
        EXPECT_EQ(v.isNumber, c.isNumber);
        if (c.isNumber) {
            EXPECT_DOUBLE_EQ(v.number, c.number);
        }
        // This runs for every case, accepted or not. Whenever the result is zero, whether from
        // "-0" or from a rejected text, its sign bit must be clear.
        if (v.number == 0) {
            EXPECT_FALSE(std::signbit(v.number)) << "no negative zero";
        }
    }
}

class SheetFile : public ::testing::Test {
protected:
    // Each test gets a fresh temporary folder, so fixed names like Книга.xlsx never meet a file
    // from another test.
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }

    // Failures here are EXPECTs, so the reader is still returned; a file that did not save or open
    // makes the later cell ASSERTs fail.
    XlsxReader saveAndRead(const sheet::Workbook& wb, const QString& name = QStringLiteral("Книга.xlsx"))
    {
        QString error;
        EXPECT_TRUE(wb.saveAs(path(name), &error)) << error.toStdString();
        XlsxReader r(path(name));
        EXPECT_TRUE(r.ok()) << r.error().toStdString();
        return r;
    }
};

TEST_F(SheetFile, CellsWrittenInAnyOrderAndRewrittenReadBackAsTheyWereLastWritten)
{
    // The arguments are sheet, column, row and text, then two flags. The checks below show that
    // the first flag sets the text ("@") format and the second sets bold.
    sheet::Workbook wb(u',');
    // right to left, bottom to top, with rewrites
    EXPECT_EQ(wb.write(1, 33, 3, QStringLiteral("17"), false, false), sheet::Status::Ok);
    // This value is rewritten further down: "7,5" gives way to "8,25", which comes back as the
    // number 8.25 under the comma separator.
    EXPECT_EQ(wb.write(1, 2, 3, QStringLiteral("7,5")), sheet::Status::Ok);
    EXPECT_EQ(wb.write(1, 1, 3, QStringLiteral("Ёжиков А.Б."), true, false), sheet::Status::Ok);
    EXPECT_EQ(wb.write(1, 1, 1, QStringLiteral("Март 2024"), true, true), sheet::Status::Ok);
    EXPECT_EQ(wb.write(1, 2, 3, QStringLiteral("8,25")), sheet::Status::Ok);
    // "старое" is replaced by "007". The later value stays text because leading zeros are not read
    // as a number.
    EXPECT_EQ(wb.write(1, 5, 2, QStringLiteral("старое")), sheet::Status::Ok);
    EXPECT_EQ(wb.write(1, 5, 2, QStringLiteral("007")), sheet::Status::Ok);
    // "42" would read as a number, but the text flag keeps it as text.
    EXPECT_EQ(wb.write(1, 6, 2, QStringLiteral("42"), true, false), sheet::Status::Ok);
    // Leading and trailing spaces, quotes, an ampersand, angle brackets and a line break must all
    // survive being written into the file.
    const QString odd = QStringLiteral("  ООО \"Рога & Копыта\" <цех №2>\nвторая строка ");
    EXPECT_EQ(wb.write(1, 7, 2, odd), sheet::Status::Ok);

    const XlsxReader r = saveAndRead(wb);
    // A new workbook has one sheet, named Лист1.
    EXPECT_EQ(r.sheetNames(), QStringList{QStringLiteral("Лист1")});
    // Seven distinct cells were written. The rewrites of (2,3) and (5,2) replace the earlier
    // values and do not add cells.
    EXPECT_EQ(r.cellCount(1), 7);
    ASSERT_TRUE(r.cell(1, 7, 2));
    EXPECT_EQ(r.cell(1, 7, 2)->text, odd) << "spaces, quotes, markup and line breaks kept";

    const XlsxCell* title = r.cell(1, 1, 1);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text, QStringLiteral("Март 2024"));
    EXPECT_FALSE(title->isNumber);
    EXPECT_TRUE(title->textFormat);
    EXPECT_TRUE(title->bold);

    const XlsxCell* fio = r.cell(1, 1, 3);
    ASSERT_TRUE(fio);
    EXPECT_EQ(fio->text, QStringLiteral("Ёжиков А.Б."));
    EXPECT_FALSE(fio->bold);

    const XlsxCell* hours = r.cell(1, 2, 3);
    ASSERT_TRUE(hours);
    EXPECT_TRUE(hours->isNumber);
    EXPECT_DOUBLE_EQ(hours->number, 8.25);
    EXPECT_FALSE(hours->textFormat);

    // Column 33 lies past Z; it was written first, and the file still holds it where it was
    // written.
    const XlsxCell* total = r.cell(1, 33, 3);
    ASSERT_TRUE(total);
    EXPECT_TRUE(total->isNumber);
    EXPECT_DOUBLE_EQ(total->number, 17);

    const XlsxCell* code = r.cell(1, 5, 2);
    ASSERT_TRUE(code);
    EXPECT_FALSE(code->isNumber);
    EXPECT_EQ(code->text, QStringLiteral("007"));

    const XlsxCell* asText = r.cell(1, 6, 2);
    ASSERT_TRUE(asText);
    EXPECT_FALSE(asText->isNumber);
    EXPECT_TRUE(asText->textFormat);
    EXPECT_EQ(asText->text, QStringLiteral("42"));
}

TEST_F(SheetFile, AValueAloneKeepsTheCellsFormatAndTheTextFormatOnceSetStays)
{
    sheet::Workbook wb(u',');
    wb.write(1, 1, 1, QStringLiteral("1"), true, true);
    // With no flags given, the cell keeps the text format and bold from the earlier write.
    wb.write(1, 1, 1, QStringLiteral("2")); // value alone: still "@" and bold
    wb.write(1, 2, 1, QStringLiteral("3"), true, true);
    // Passing false for both flags clears bold, but the text format stays once it has been set.
    wb.write(1, 2, 1, QStringLiteral("4"), false, false); // "@" stays, bold goes

    const XlsxReader r = saveAndRead(wb);
    const XlsxCell* a = r.cell(1, 1, 1);
    const XlsxCell* b = r.cell(1, 2, 1);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->text, QStringLiteral("2"));
    EXPECT_FALSE(a->isNumber);
    EXPECT_TRUE(a->textFormat);
    EXPECT_TRUE(a->bold);
    EXPECT_EQ(b->text, QStringLiteral("4"));
    EXPECT_FALSE(b->isNumber);
    EXPECT_TRUE(b->textFormat);
    EXPECT_FALSE(b->bold);
}

TEST_F(SheetFile, FittedColumnsTakeTheWidthOfTheirWidestTextAsItIsWhenSaved)
{
    sheet::Workbook wb(u',');
    wb.write(1, 1, 1, QStringLiteral("Фамилия И.О."), true, true);
    // Column 1 is marked to fit before its longer texts are written. Its width follows
    // "Константинопольский К.К.", the widest text present at save time, not the bold header that
    // was there when autoFit was called.
    wb.autoFit(1, 1);
    wb.write(1, 1, 2, QStringLiteral("Константинопольский К.К."), true, false);
    wb.write(1, 1, 3, QStringLiteral("Ли А.А."), true, false);
    wb.write(1, 2, 2, QStringLiteral("8"));
    wb.autoFit(1, 2);
    // Column 3 is never fitted, so the reader reports no width for it (0).
    wb.write(1, 3, 5, QStringLiteral("очень длинный текст без подгонки ширины"));
    wb.write(1, 4, 1, QStringLiteral("длинный текст, потом короткий"));
    wb.autoFit(1, 4);
    // This rewrite comes after autoFit, so column 4 is sized for "ок" rather than for the longer
    // text it held earlier.
    wb.write(1, 4, 1, QStringLiteral("ок"));

    const XlsxReader r = saveAndRead(wb);
    const double widest = sheet::textWidth(QStringLiteral("Константинопольский К.К."), false);
    expectFileWidth(r.columnWidth(1, 1), QStringLiteral("Константинопольский К.К."), false);
    // The name is 24 characters long, so its measured width is more than one unit per character.
    EXPECT_GT(widest, 24);
    expectFileWidth(r.columnWidth(1, 2), QStringLiteral("8"), false);
    EXPECT_EQ(r.columnWidth(1, 3), 0) << "a column never fitted keeps the default width";
    expectFileWidth(r.columnWidth(1, 4), QStringLiteral("ок"), false);
    // The workbook reports the bare text width, within 0.01. The file's width adds padding of
    // under one unit, as expectFileWidth checks.
    EXPECT_NEAR(wb.columnWidth(1, 1), widest, 0.01);
    EXPECT_GT(sheet::textWidth(QStringLiteral("Итого"), true), sheet::textWidth(QStringLiteral("Итого"), false));
}

// A printed form: merged cells keep the top-left value (a figure stays a number), looks and sizes
// reach the file, and the cells a merge covers are not written twice.
TEST_F(SheetFile, AFormsMergedCellsLooksAndSizesReachTheFile)
{
    sheet::Workbook wb(u',');
    sheet::Style framed;
    framed.border = true;
    framed.align = sheet::Style::Align::Center;
    framed.wrap = true;
    const int s = wb.addStyle(framed);
    // Registering an equal style again returns the same index instead of adding a second one.
    EXPECT_EQ(wb.addStyle(framed), s) << "one style, registered once";
    for (int r = 1; r <= 4; ++r)
        for (int c = 1; c <= 2; ++c) wb.format(1, c, r, s);
    wb.write(1, 1, 1, QStringLiteral("Антонов А. А.\nСлесарь"), true, false);
    // This cell lies inside the A1:B2 merge made next, so its value must not reach the file.
    wb.write(1, 2, 2, QStringLiteral("behind the merge"), true, false);
    // The arguments are sheet, first column, first row, last column and last row; this call gives
    // A1:B2.
    EXPECT_EQ(wb.merge(1, 1, 1, 2, 2), sheet::Status::Ok);
    wb.write(1, 1, 3, QStringLiteral("47"), false, true);
    EXPECT_EQ(wb.merge(1, 1, 3, 2, 4), sheet::Status::Ok);
    // A first column greater than the last is refused.
    EXPECT_EQ(wb.merge(1, 2, 1, 1, 1), sheet::Status::OutOfRange) << "a rectangle the wrong way round";
    // The width is read back within 1 because the file width carries padding.
    wb.setColumnWidth(1, 1, 26);
    wb.setRowHeight(1, 1, 30);
    sheet::PrintSetup print;
    print.landscape = true;
    print.fitToWidth = true;
    wb.setPrint(1, print);

    const XlsxReader r = saveAndRead(wb, QStringLiteral("form.xlsx"));
    EXPECT_EQ(r.mergedRanges(1), (QStringList{QStringLiteral("A1:B2"), QStringLiteral("A3:B4")}));
    ASSERT_TRUE(r.cell(1, 1, 1));
    EXPECT_EQ(r.cell(1, 1, 1)->text, QStringLiteral("Антонов А. А.\nСлесарь"));
    EXPECT_TRUE(!r.cell(1, 2, 2) || r.cell(1, 2, 2)->text.isEmpty()) << "a covered cell is not written";
    ASSERT_TRUE(r.cell(1, 1, 3));
    EXPECT_TRUE(r.cell(1, 1, 3)->isNumber);
    // The top-left value of a merged range stays a number and keeps its bold.
    EXPECT_EQ(r.cell(1, 1, 3)->number, 47);
    EXPECT_TRUE(r.cell(1, 1, 3)->bold);
    EXPECT_NEAR(r.columnWidth(1, 1), 26, 1);
}

TEST_F(SheetFile, NumbersFromOurFormattersReadBackAsTheSameNumbers)
{
    // written in plain digits: up to 15 whole digits a spreadsheet keeps as a number
    const double values[] = {0.1, 12.3457, -2, 1e14, 2000000, 1e-7, 123456.789, 1234567.5, -0.005};
    // Each separator gets its own workbook and file name, so the comma run and the point run are
    // checked separately.
    for (const QChar point : {QChar(u','), QChar(u'.')}) {
        SCOPED_TRACE(QString(point).toStdString());
        sheet::Workbook wb(point);
        int row = 1;
        for (double v : values) wb.write(1, 1, row++, db::formatGeneral(v, point));
        // The test expects the two-place mask to turn 2.675 into 2.68.
        wb.write(1, 2, 1, db::formatMask(2.675, QStringLiteral("#0.00"), point));
        const XlsxReader r = saveAndRead(wb, point == u',' ? QStringLiteral("comma.xlsx") : QStringLiteral("point.xlsx"));
        row = 1;
        for (double v : values) {
            const XlsxCell* c = r.cell(1, 1, row++);
            ASSERT_TRUE(c);
            EXPECT_TRUE(c->isNumber) << c->text.toStdString();
            EXPECT_DOUBLE_EQ(c->number, v);
        }
        ASSERT_TRUE(r.cell(1, 2, 1));
        EXPECT_DOUBLE_EQ(r.cell(1, 2, 1)->number, 2.68);
    }
}

// Under a Russian C locale printf writes decimal commas; the file must still hold points.
TEST_F(SheetFile, ARussianNumericLocaleDoesNotLeakIntoTheFile)
{
    if (!testing_support::haveRussianLocale(path(QStringLiteral("locales"))))
        GTEST_SKIP() << "not on this machine: no ru_RU locale, nor localedef to build one";
    // The current locale name is copied into a std::string, because the pointer setlocale returns
    // may be overwritten by the next call.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_TRUE(std::setlocale(LC_NUMERIC, "ru_RU.UTF-8"));
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    // This confirms that the Russian locale is really in effect before anything is saved under it.
    EXPECT_STREQ(probe, "1,5") << "the locale really writes commas";

    sheet::Workbook wb(u',');
    wb.write(1, 1, 1, QStringLiteral("1,5"));
    wb.write(1, 1, 2, QStringLiteral("Широкий столбец"));
    wb.autoFit(1, 1);
    QString error;
    // The result is kept and checked only after the locale is restored. An ASSERT that failed here
    // would return early and leave the comma locale set for later tests.
    const bool saved = wb.saveAs(path(QStringLiteral("ru.xlsx")), &error);
    std::setlocale(LC_NUMERIC, before.c_str());
    // Cleared together with restoring LC_NUMERIC, so the locale setup does not outlive this test.
    qunsetenv("LOCPATH");
    ASSERT_TRUE(saved) << error.toStdString();

    const XlsxReader r(path(QStringLiteral("ru.xlsx")));
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    ASSERT_TRUE(r.cell(1, 1, 1));
    // The text was written with a comma under a comma locale, yet the file holds "1.5".
    EXPECT_EQ(r.cell(1, 1, 1)->text, QStringLiteral("1.5"));
    EXPECT_DOUBLE_EQ(r.cell(1, 1, 1)->number, 1.5);
    expectFileWidth(r.columnWidth(1, 1), QStringLiteral("Широкий столбец"), false);
}

TEST_F(SheetFile, SheetsAndCellsOutsideTheWorkbookAreRefused)
{
    // Built without a separator argument.
    sheet::Workbook wb;
    EXPECT_EQ(wb.sheetCount(), 1);
    EXPECT_EQ(wb.write(1, 1, 1, QStringLiteral("x")), sheet::Status::Ok);
    EXPECT_EQ(wb.write(2, 1, 1, QStringLiteral("x")), sheet::Status::NoSuchSheet);
    // Sheet 0 is refused as NoSuchSheet, whatever the flags: sheets are numbered from 1.
    EXPECT_EQ(wb.write(0, 1, 1, QStringLiteral("x"), true, true), sheet::Status::NoSuchSheet);
    // Columns and rows also start at 1 and run up to kMaxColumns and kMaxRows inclusive, as the
    // corner write below shows.
    EXPECT_EQ(wb.write(1, 0, 1, QStringLiteral("x")), sheet::Status::OutOfRange);
    EXPECT_EQ(wb.write(1, 1, 0, QStringLiteral("x")), sheet::Status::OutOfRange);
    EXPECT_EQ(wb.write(1, sheet::kMaxColumns + 1, 1, QStringLiteral("x")), sheet::Status::OutOfRange);
    EXPECT_EQ(wb.write(1, 1, sheet::kMaxRows + 1, QStringLiteral("x")), sheet::Status::OutOfRange);
    // One character over kMaxTextLength is refused, while exactly kMaxTextLength is accepted
    // further down.
    EXPECT_EQ(wb.write(1, 1, 2, QString(sheet::kMaxTextLength + 1, u'ж')), sheet::Status::TextTooLong);
    EXPECT_EQ(wb.autoFit(3, 1), sheet::Status::NoSuchSheet);
    EXPECT_EQ(wb.write(1, sheet::kMaxColumns, sheet::kMaxRows, QStringLiteral("угол")), sheet::Status::Ok);
    EXPECT_EQ(wb.write(1, 2, 2, QString(sheet::kMaxTextLength, u'ж')), sheet::Status::Ok);

    // addSheet returns the number of the new sheet, which the reader sees as Лист2.
    EXPECT_EQ(wb.addSheet(), 2);
    EXPECT_EQ(wb.write(2, 1, 1, QStringLiteral("второй")), sheet::Status::Ok);

    const XlsxReader r = saveAndRead(wb);
    EXPECT_EQ(r.sheetNames(), (QStringList{QStringLiteral("Лист1"), QStringLiteral("Лист2")}));
    ASSERT_TRUE(r.cell(1, sheet::kMaxColumns, sheet::kMaxRows));
    EXPECT_EQ(r.cell(1, sheet::kMaxColumns, sheet::kMaxRows)->text, QStringLiteral("угол"));
    ASSERT_TRUE(r.cell(1, 2, 2));
    EXPECT_EQ(r.cell(1, 2, 2)->text.size(), sheet::kMaxTextLength);
    ASSERT_TRUE(r.cell(2, 1, 1));
    EXPECT_EQ(r.cell(2, 1, 1)->text, QStringLiteral("второй"));
}

TEST_F(SheetFile, SavingNeverReplacesAnotherFileAndLeavesNothingBehindOnFailure)
{
    sheet::Workbook wb;
    wb.write(1, 1, 1, QStringLiteral("новая"));

    QFile other(path(QStringLiteral("Табель.xlsx")));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("someone else's file");
    other.close();

    QString error;
    // saveAs refuses a path that already exists, fills in the error text and leaves no temporary
    // file next to it.
    EXPECT_FALSE(wb.saveAs(other.fileName(), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(filesIn(dir.path()), QStringList{QStringLiteral("Табель.xlsx")}) << "no temporary file stays";

    // Since Табель.xlsx exists, saveNew picks the first free numbered name, (2), and then (3) on
    // the next call.
    const QString saved = wb.saveNew(dir.path(), QStringLiteral("Табель"), &error);
    EXPECT_EQ(saved, path(QStringLiteral("Табель (2).xlsx")));
    const QString again = wb.saveNew(dir.path(), QStringLiteral("Табель"), &error);
    EXPECT_EQ(again, path(QStringLiteral("Табель (3).xlsx")));
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    // The file that was there first is left exactly as it was.
    EXPECT_EQ(other.readAll(), QByteArray("someone else's file"));
    EXPECT_EQ(filesIn(dir.path()).size(), 3);
    const XlsxReader r(saved);
    ASSERT_TRUE(r.ok()) << r.error().toStdString();
    ASSERT_TRUE(r.cell(1, 1, 1));
    EXPECT_EQ(r.cell(1, 1, 1)->text, QStringLiteral("новая"));

    // a folder that cannot hold files: a plain file stands where it should be
    error.clear();
    // Here the folder argument is a plain file. saveNew returns an empty path with an error and
    // creates nothing.
    EXPECT_TRUE(wb.saveNew(path(QStringLiteral("Табель.xlsx")), QStringLiteral("x"), &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(filesIn(dir.path()).size(), 3);
}

TEST(SheetDesktop, FileNamesComeFromTheCallersNameAndTheTime)
{
    const QDateTime t(QDate(2024, 3, 5), QTime(14, 7, 9));
    // The time is appended as yyyy-MM-dd HH-mm-ss.
    EXPECT_EQ(sheet::fileStem(QStringLiteral("Табель по времени"), t), QStringLiteral("Табель по времени 2024-03-05 14-07-09"));
    EXPECT_EQ(sheet::fileStem(QStringLiteral("Отчёт: 01/03 \"цех\" *?<>|\\"), t),
              QStringLiteral("Отчёт_ 01_03 _цех_ ______ 2024-03-05 14-07-09"));
    // A name made only of spaces, dots and a tab falls back to Книга.
    EXPECT_EQ(sheet::fileStem(QStringLiteral("  ..\t"), t), QStringLiteral("Книга 2024-03-05 14-07-09"));
    // A long name is cut to 80 characters before the time is added.
    EXPECT_EQ(sheet::fileStem(QString(300, u'я'), t), QString(80, u'я') + QStringLiteral(" 2024-03-05 14-07-09"));
}

TEST(SheetDesktop, ExportsGoToTheNamedFolderOrToTabelInDocuments)
{
    QTemporaryDir dir;
    const QString named = dir.filePath(QStringLiteral("выгрузки/март"));
    // ORBIS_EXPORT_DIR gives the folder directly, and it is created even when its parent does not
    // exist yet.
    qputenv("ORBIS_EXPORT_DIR", named.toUtf8());
    EXPECT_EQ(sheet::exportsFolder(), named);
    EXPECT_TRUE(QDir(named).exists());

    qunsetenv("ORBIS_EXPORT_DIR");
    const QByteArray home = qgetenv("HOME");
    qputenv("HOME", dir.path().toUtf8());
    const QString folder = sheet::exportsFolder();
    // HOME is restored right after the call, so only exportsFolder sees the temporary home.
    qputenv("HOME", home);
    EXPECT_TRUE(folder.endsWith(QStringLiteral("/Табель"))) << folder.toStdString();
    EXPECT_TRUE(folder.startsWith(dir.path())) << folder.toStdString();
    EXPECT_TRUE(QDir(folder).exists());
}

TEST(SheetDesktop, TheOpeningCommandComesFromTheEnvironmentAndGetsThePath)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("opened"));
    const QString file = dir.filePath(QStringLiteral("Табель 1.xlsx"));
    QFile script(dir.filePath(QStringLiteral("open sheet.sh")));
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The script writes its first argument with printf %s and no newline, so the file's content
    // can be compared with the path as it is.
    script.write(QStringLiteral("printf %s \"$1\" > '%1'\n").arg(out).toUtf8());
    script.close();
    // a program with an argument of its own, quoted because of the space
    qputenv("ORBIS_SPREADSHEET_COMMAND", QStringLiteral("sh \"%1\"").arg(script.fileName()).toUtf8());
    ASSERT_TRUE(sheet::openInSpreadsheet(file));
    qunsetenv("ORBIS_SPREADSHEET_COMMAND");
    // The command may still be running when the call returns, so the file is polled for up to 250
    // × 20 ms = 5 s.
    for (int i = 0; i < 250 && QFileInfo(out).size() == 0; ++i) QThread::msleep(20);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), file);

    QStringList seen;
    {
        // While the hook is in scope it receives the path in place of the command, and returning
        // true reports success.
        sheet::OpenerHook hook([&](const QString& p) {
            seen << p;
            return true;
        });
        EXPECT_TRUE(sheet::openInSpreadsheet(file));
    }
    EXPECT_EQ(seen, QStringList{file});
    // A command that cannot be started makes openInSpreadsheet return false.
    qputenv("ORBIS_SPREADSHEET_COMMAND", "/nonexistent/spreadsheet");
    EXPECT_FALSE(sheet::openInSpreadsheet(file));
    qunsetenv("ORBIS_SPREADSHEET_COMMAND");
}

} // namespace
