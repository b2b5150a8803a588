#pragma once
// A workbook held in memory and written as an .xlsx file in one go.
//
// Cells (sheet, column, row, all counted from 1) may be written in any order and rewritten;
// each keeps its text, whether it carries the text number format "@", and whether it is bold.
// What a spreadsheet user expects of a value typed into a cell holds when the file is written:
//   - a cell in the text format "@" keeps its text as text;
//   - otherwise a text that reads as a number with the workbook's decimal point becomes a
//     number, so that columns of figures can be summed in the sheet: "12", "-3,5", "1,5e+20"
//     (decimal comma in a Russian locale);
//   - anything else stays text: "1.5" where the point is a comma, " 5", "1 000", and numbers
//     whose leading zeros mean something ("007", "-01"): a spreadsheet would drop those zeros,
//     so they stay text exactly as written. A whole number of more than 15 digits (an account
//     or a document number) stays text too: a spreadsheet keeps 15 significant digits and
//     would change the rest to zeros.
// Columns asked to fit their contents get, when the file is written, the width of their
// widest text (in characters of the default font, bold a tenth wider).
//
// A new workbook has one sheet, "Лист1"; addSheet() adds "Лист2", … A sheet number outside
// 1 … sheetCount() is refused (Status::NoSuchSheet), as a spreadsheet refuses a sheet that
// does not exist.
#include <QChar>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace sheet {

// Limits of the .xlsx format.
inline constexpr int kMaxRows = 1048576;
inline constexpr int kMaxColumns = 16384;
inline constexpr int kMaxTextLength = 32767;

enum class Status {
    Ok,
    NoSuchSheet, // sheet number outside 1 … sheetCount()
    OutOfRange, // row or column outside the sheet
    TextTooLong, // more than kMaxTextLength characters
};

struct Cell {
    QString text;
    bool asText = false; // number format "@"
    bool bold = false;
    int style = 0; // the look given by format(); 0: the spreadsheet's own
};

// The look of a cell of a printed form: lines round it, alignment, wrapping, font size, italics,
// text turned upwards. The default is the spreadsheet's own look.
struct Style {
    enum class Align { General, Left, Center, Right };
    bool border = false; // thin lines on all four sides
    bool lineBelow = false; // a thin line under the cell alone (a line of a form to fill in)
    Align align = Align::General;
    bool middle = false; // centred from top to bottom (otherwise at the bottom)
    bool wrap = false;
    double size = 0; // points; 0: the default font's
    bool italic = false;
    bool upwards = false; // the text turned 90° to read from the bottom up
    QString numberFormat; // a number's format in the spreadsheet's codes ("0.00"); empty: General
    bool operator==(const Style&) const = default;
};

// How a sheet is printed.
struct PrintSetup {
    bool landscape = false;
    bool fitToWidth = false; // scaled to one page wide (as many pages down as it takes)
    double margin = 0; // inches on every side; 0: the spreadsheet's own
    int scale = 0; // percent, 10–400 (a spreadsheet honours the page breaks below only
        // at a scale, not when fitting to the width); 0: the spreadsheet's own
    int repeatFirst = 0, repeatLast = 0; // rows (from 1) printed again at the top of every page; 0: none
    QString footer; // in the spreadsheet's codes: "&CСтраница &P из &N"
    std::vector<int> pageStarts; // rows (from 1) that begin a new page
};

// How a cell's text goes into the file.
struct Value {
    bool isNumber = false;
    double number = 0;
};

// Reads text as a spreadsheet user expects it to be read (see above); asText cells never reach here.
Value readValue(const QString& text, QChar decimalPoint);

// The system locale's decimal separator (what the program's number formatters write).
QChar systemDecimalPoint();

class Workbook {
public:
    explicit Workbook(QChar decimalPoint = systemDecimalPoint());
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    int sheetCount() const { return int(sheets_.size()); }
    // Adds a sheet at the end; returns its number.
    int addSheet();
    // Names a sheet as its tab shows it: the characters a spreadsheet refuses in a name ([]:*?/\)
    // become "-", and the name is cut to 31 characters; a name another sheet has gets " (2)", ….
    Status setSheetName(int sheet, const QString& name);
    QString sheetName(int sheet) const;
    QChar decimalPoint() const { return decimalPoint_; }

    // Sets the value alone; the cell keeps its format and boldness.
    Status write(int sheet, int column, int row, const QString& text);
    // Sets the value; "@" when asText (a text format once set stays, as in a spreadsheet), bold as given.
    Status write(int sheet, int column, int row, const QString& text, bool asText, bool bold);
    // The column fits its widest text when the workbook is written.
    Status autoFit(int sheet, int column);

    // Printed forms: a look (registered once, used by number), cells merged into one, sizes of
    // their own and how the sheet prints. A workbook using them is written whole, not streamed.
    int addStyle(const Style& style);
    Status format(int sheet, int column, int row, int style);
    // The rectangle becomes one cell showing the top-left cell's value in its look.
    Status merge(int sheet, int firstColumn, int firstRow, int lastColumn, int lastRow);
    Status setColumnWidth(int sheet, int column, double width); // characters of the default font
    Status setRowHeight(int sheet, int row, double points);
    Status setPrint(int sheet, const PrintSetup& setup);
    const Style& style(int index) const { return styles_[size_t(index)]; }

    // The cell as written, nullptr when nothing was ever written there.
    const Cell* cell(int sheet, int column, int row) const;
    // Width the column gets in the file (the one set, or the widest text's when it fits its texts),
    // 0 for the default width.
    double columnWidth(int sheet, int column) const;

    // Writes the whole workbook into `path` atomically: a temporary file beside it is filled
    // and flushed to disk, then renamed; an existing file at `path` is never replaced.
    // On failure nothing is left behind, false is returned and `error` says why.
    bool saveAs(const QString& path, QString* error = nullptr) const;
    // Writes the whole workbook as a new file "<stem>.xlsx" in `folder`, or "<stem> (2).xlsx",
    // "<stem> (3).xlsx", … when that name is taken (also when another program takes it while we
    // write). Returns the file's path; on failure an empty text, nothing left behind, `error` says why.
    QString saveNew(const QString& folder, const QString& stem, QString* error = nullptr) const;

private:
    struct Sheet;
    Status check(int sheet, int column, int row) const;
    Cell& at(int sheet, int column, int row);
    bool writeFile(const QByteArray& path, QString* error) const;
    QString save(const QString& folder, const QString& hint, const std::function<QString(int)>& nameFor, int attempts,
                 QString* error) const;

    QChar decimalPoint_;
    std::vector<std::unique_ptr<Sheet>> sheets_;
    std::vector<Style> styles_ = {Style{}};
    bool formed_ = false; // styles, merges or sizes were asked for
};

// Width of a text in the default font's character units, as a fitted column shows it.
double textWidth(const QString& text, bool bold);

} // namespace sheet
