#pragma once
// Reads an .xlsx file back the way a spreadsheet program would see it: the cells' values and
// types, their number format and boldness, the columns' widths. Small and strict, for tests.
#include <QString>
#include <QStringList>

#include <map>
#include <utility>
#include <vector>

namespace testing_support {

struct XlsxCell {
    QString text; // the value as stored: the string, or the number's digits
    bool isNumber = false; // a number cell (type "n")
    double number = 0;
    bool textFormat = false; // number format "@"
    QString numberFormat; // the number format's code ("0.00"), empty for General
    bool bold = false;
};

class XlsxReader {
public:
    explicit XlsxReader(const QString& path);

    bool ok() const { return error_.isEmpty(); }
    const QString& error() const { return error_; }

    QStringList sheetNames() const;
    // 1-based; nullptr where the sheet has no cell
    const XlsxCell* cell(int sheet, int column, int row) const;
    int cellCount(int sheet) const;
    // width of the column from the sheet's <cols>, 0 when the column has the default width
    double columnWidth(int sheet, int column) const;
    // the sheet's merged ranges as written ("A1:C2")
    QStringList mergedRanges(int sheet) const;

    // How the sheet prints: the rows a new page starts at (from 1), the rows repeated at the top of
    // every page ("$13:$16", empty for none), the footer as written ("&CСтраница &P из &N"), the scale
    // in percent (0 when none is written).
    struct Print {
        std::vector<int> pageStarts;
        QString repeatedRows, footer;
        int scale = 0;
        bool landscape = false;
        bool fitToPage = false; // scaled to fit pagesWide × pagesTall (0: as many as it takes)
        int pagesWide = 1, pagesTall = 1;
    };
    const Print& print(int sheet) const;

private:
    struct Sheet {
        QString name;
        std::map<std::pair<int, int>, XlsxCell> cells; // (row, column)
        std::map<int, double> widths;
        QStringList merges;
        Print print;
    };
    QString error_;
    std::vector<Sheet> sheets_;
};

} // namespace testing_support
