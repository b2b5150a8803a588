/*
 * Reads an .xlsx archive through minizip's unz calls and parses its XML parts with
 * QXmlStreamReader, all inside the constructor. It first reads the workbook's sheet list and print
 * titles and resolves each sheet's part through the workbook relationships. It then loads the
 * shared strings and the cell formats from the styles, so that a cell's s and t attributes can
 * become text, number, format code and boldness. Sheets are kept in workbook order, and the first
 * failure sets error_ and stops reading. The accessors take 1-based sheet numbers and answer
 * nullptr, 0 or empty for a sheet out of range.
 */
#include "support/XlsxReader.h"

#include <QFile>
#include <QXmlStreamReader>

#include <unzip.h>

#include <memory>

namespace testing_support {

namespace {

// Holds the open archive for the constructor's lifetime; the destructor closes it, so each early
// return in the constructor releases the handle.
struct Zip {
    unzFile file = nullptr;
    ~Zip()
    {
        if (file) unzClose(file);
    }
    // The member's bytes; empty (and *found false) when the archive has no such member.
    QByteArray read(const char* name, bool* found = nullptr)
    {
        QByteArray out;
        // The 1 makes the name match case-sensitive; there is something to read only once the
        // member is both located and opened.
        const bool has = unzLocateFile(file, name, 1) == UNZ_OK && unzOpenCurrentFile(file) == UNZ_OK;
        if (found) *found = has;
        if (!has) return out;
        // Reads in 64 KiB chunks until unzReadCurrentFile returns 0 at the end or a negative error
        // code.
        char buf[65536];
        int n = 0;
        while ((n = unzReadCurrentFile(file, buf, sizeof buf)) > 0) out.append(buf, n);
        unzCloseCurrentFile(file);
        // A read error after some bytes leaves the partial bytes in out but reports the member as
        // not found.
        if (n < 0 && found) *found = false;
        return out;
    }
};

// "AB12" -> column 28, row 12
bool parseRef(QStringView ref, int* column, int* row)
{
    // Capital letters accumulate as base-26 digits with A as 1: for AB12, A gives 1, then B gives
    // 1*26+2 = 28, and the rest "12" is the row. Lowercase letters do not count, so "ab12" gives
    // column 0 and fails.
    int c = 0, i = 0;
    while (i < ref.size() && ref[i] >= u'A' && ref[i] <= u'Z') c = c * 26 + (ref[i++].unicode() - u'A' + 1);
    bool ok = false;
    *row = ref.mid(i).toInt(&ok);
    *column = c;
    // Fails when there are no leading capitals or the remainder is not an integer, as for "12" or
    // "A".
    return ok && c > 0;
}

// Text of all <t> inside the current element (a shared string item or an inline string).
QString readRichText(QXmlStreamReader& x)
{
    QString out;
    // Reading stops at this enclosing element's end tag, so the text of every <t> inside it,
    // nested runs included, is joined in order.
    const QString end = x.name().toString();
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"t") out += x.readElementText();
        else if (x.isEndElement() && x.name() == end) break;
    }
    return out;
}

} // namespace

// On any error, error_ is set and the constructor returns, so ok() is false and sheets_ holds only
// the sheets finished before it.
XlsxReader::XlsxReader(const QString& path)
{
    Zip zip;
    zip.file = unzOpen64(QFile::encodeName(path).constData());
    if (!zip.file) {
        error_ = QStringLiteral("not a zip archive: ") + path;
        return;
    }

    // Workbook: the sheets' names and their parts.
    bool found = false;
    std::vector<std::pair<QString, QString>> sheetIds; // name, relationship id
    std::map<int, QString> printTitles; // by sheet (from 0): "$13:$16"
    {
        // found is set here from the workbook part alone and is checked only after the
        // relationships are read.
        QXmlStreamReader x(zip.read("xl/workbook.xml", &found));
        while (!x.atEnd()) {
            if (x.readNext() != QXmlStreamReader::StartElement) continue;
            if (x.name() == u"sheet") {
                sheetIds.emplace_back(x.attributes().value(QLatin1String("name")).toString(),
                                      x.attributes().value(QLatin1String("r:id")).toString());
            } else if (x.name() == u"definedName" && x.attributes().value(QLatin1String("name")) == u"_xlnm.Print_Titles") {
                // localSheetId counts sheets from 0 in workbook order, the same index
                // sheets_.size() has when that sheet is read below.
                const int sheet = x.attributes().value(QLatin1String("localSheetId")).toInt();
                const QString ref = x.readElementText(); // 'Лист1'!$13:$16
                // Keeps what follows the last '!': for 'Лист1'!$13:$16 that is $13:$16; a text
                // without '!' is kept whole, since lastIndexOf then gives -1.
                printTitles[sheet] = ref.mid(ref.lastIndexOf(u'!') + 1);
            }
        }
    }
    std::map<QString, QString> targets;
    {
        // A missing relationships part leaves targets empty, so each sheet's target becomes "xl/"
        // and fails below as a missing sheet part.
        QXmlStreamReader x(zip.read("xl/_rels/workbook.xml.rels"));
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"Relationship")
                targets[x.attributes().value(QLatin1String("Id")).toString()] = x.attributes().value(QLatin1String("Target")).toString();
    }
    // Either an absent workbook part or one that lists no sheet is an error.
    if (!found || sheetIds.empty()) {
        error_ = QStringLiteral("no workbook part");
        return;
    }

    QStringList shared;
    {
        // A missing shared strings part leaves shared empty, which fails only when a cell of type
        // s refers into it.
        QXmlStreamReader x(zip.read("xl/sharedStrings.xml"));
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartElement && x.name() == u"si") shared << readRichText(x);
    }

    // Styles: which cell formats are "@" (built-in 49 or a custom code), their number format's code,
    // and which are bold.
    struct Xf {
        bool text = false, bold = false;
        QString code;
    };
    std::vector<Xf> xfs;
    {
        QXmlStreamReader x(zip.read("xl/styles.xml"));
        // The built-in number formats known by id; numFmt elements in styles.xml add ids or
        // override these, and any other built-in id gets an empty code.
        std::map<int, QString> numFmts{{49, QStringLiteral("@")}, {2, QStringLiteral("0.00")}, {4, QStringLiteral("#,##0.00")}};
        std::vector<bool> boldFonts;
        // <b> and <xf> also occur outside <font> and <cellXfs> (xf in cellStyleXfs, for one), so
        // these flags limit which occurrences count.
        bool inFont = false, inCellXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement()) {
                const auto n = x.name();
                const auto a = x.attributes();
                if (n == u"numFmt") numFmts[a.value(QLatin1String("numFmtId")).toInt()] = a.value(QLatin1String("formatCode")).toString();
                else if (n == u"font") {
                    inFont = true;
                    // Fonts are indexed by their order of appearance, so each <font> pushes a
                    // not-bold entry that a following <b> may set.
                    boldFonts.push_back(false);
                } else if (n == u"b" && inFont)
                    boldFonts.back() = a.value(QLatin1String("val")).isEmpty() || a.value(QLatin1String("val")) == u"1"
                                       || a.value(QLatin1String("val")) == u"true";
                else if (n == u"cellXfs") inCellXfs = true;
                else if (n == u"xf" && inCellXfs) {
                    // Each xf in cellXfs becomes the style with the next index, which a cell's s
                    // attribute refers to; a fontId past the fonts read gives not bold.
                    const int fmt = a.value(QLatin1String("numFmtId")).toInt();
                    const size_t font = a.value(QLatin1String("fontId")).toUInt();
                    // numFmts[fmt] is read only after count has found the key, so these lookups
                    // add no entries.
                    xfs.push_back({numFmts.count(fmt) && numFmts[fmt] == u"@", font < boldFonts.size() && boldFonts[font],
                                   numFmts.count(fmt) ? numFmts[fmt] : QString()});
                }
            } else if (x.isEndElement()) {
                if (x.name() == u"font") inFont = false;
                else if (x.name() == u"cellXfs") inCellXfs = false;
            }
        }
    }

    for (const auto& [name, id] : sheetIds) {
        Sheet s;
        s.name = name;
        // sheets_.size() is the 0-based index of the sheet being read, matched against the
        // localSheetId of the print titles.
        if (printTitles.count(int(sheets_.size()))) s.print.repeatedRows = printTitles[int(sheets_.size())];
        QString target = targets[id];
        // A target starting with '/' is taken from the archive root; any other is relative to xl/,
        // so worksheets/sheet1.xml becomes xl/worksheets/sheet1.xml.
        if (target.startsWith(u'/')) target.remove(0, 1);
        else target.prepend(QStringLiteral("xl/"));
        QXmlStreamReader x(zip.read(target.toUtf8().constData(), &found));
        if (!found) {
            error_ = QStringLiteral("missing sheet part ") + target;
            return;
        }
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement()) continue;
            const auto a = x.attributes();
            if (x.name() == u"mergeCell") {
                s.merges << a.value(QLatin1String("ref")).toString();
            } else if (x.name() == u"brk" && a.value(QLatin1String("man")) == u"1") {
                // Only manual breaks count, and the page start is stored as id + 1: a break with
                // id 12 records a page starting at row 13.
                s.print.pageStarts.push_back(a.value(QLatin1String("id")).toInt() + 1);
            } else if (x.name() == u"oddFooter") {
                s.print.footer = x.readElementText();
            } else if (x.name() == u"pageSetup") {
                s.print.scale = a.value(QLatin1String("scale")).toInt();
                s.print.landscape = a.value(QLatin1String("orientation")) == u"landscape";
                // A missing fitToWidth or fitToHeight means 1 page; a written 0 stays 0.
                s.print.pagesWide = a.value(QLatin1String("fitToWidth")).isEmpty() ? 1 : a.value(QLatin1String("fitToWidth")).toInt();
                s.print.pagesTall = a.value(QLatin1String("fitToHeight")).isEmpty() ? 1 : a.value(QLatin1String("fitToHeight")).toInt();
            } else if (x.name() == u"pageSetUpPr") {
                s.print.fitToPage = a.value(QLatin1String("fitToPage")) == u"1" || a.value(QLatin1String("fitToPage")) == u"true";
            } else if (x.name() == u"col") {
                // A <col> element covers columns min through max, each given the same width.
                for (int c = a.value(QLatin1String("min")).toInt(); c <= a.value(QLatin1String("max")).toInt(); ++c)
                    s.widths[c] = a.value(QLatin1String("width")).toDouble();
            } else if (x.name() == u"c") {
                int column = 0, row = 0;
                // A single cell without a parseable reference ends reading of the whole workbook
                // with an error.
                if (!parseRef(a.value(QLatin1String("r")), &column, &row)) {
                    error_ = QStringLiteral("bad cell reference ") + a.value(QLatin1String("r")).toString();
                    return;
                }
                XlsxCell cell;
                const QString type = a.value(QLatin1String("t")).toString();
                // A missing s attribute reads as 0, the first cell format; a style index past the
                // formats read leaves the cell's format fields at their defaults.
                const size_t style = a.value(QLatin1String("s")).toUInt();
                if (style < xfs.size()) {
                    cell.textFormat = xfs[style].text;
                    cell.bold = xfs[style].bold;
                    cell.numberFormat = xfs[style].code;
                }
                QString v;
                // Reads the cell's children up to its </c>: <v> for a stored value, <is> for an
                // inline string; other children are passed over.
                while (!x.atEnd()) {
                    x.readNext();
                    if (x.isStartElement() && x.name() == u"v") v = x.readElementText();
                    else if (x.isStartElement() && x.name() == u"is") v = readRichText(x);
                    else if (x.isEndElement() && x.name() == u"c") break;
                }
                if (type == u"s") {
                    // The index must fall within the shared strings read: -1 or a value past the
                    // end is an error.
                    const int i = v.toInt();
                    if (i < 0 || i >= shared.size()) {
                        error_ = QStringLiteral("bad shared string index ") + v;
                        return;
                    }
                    cell.text = shared[i];
                } else if (type.isEmpty() || type == u"n") {
                    cell.text = v;
                    // A number cell without a <v> stays a non-number with empty text.
                    cell.isNumber = !v.isEmpty();
                    bool ok = true;
                    if (cell.isNumber) cell.number = v.toDouble(&ok); // XML numbers always have a point
                    if (!ok) {
                        error_ = QStringLiteral("bad number ") + v;
                        return;
                    }
                } else {
                    cell.text = v; // inlineStr, str
                }
                // Keyed by (row, column), so a repeated reference keeps the later cell.
                s.cells[{row, column}] = cell;
            }
        }
        // A sheet's XML error makes the reader fail with the parser's message, and the sheet is
        // not stored.
        if (x.hasError()) {
            error_ = QStringLiteral("bad XML in ") + target + QStringLiteral(": ") + x.errorString();
            return;
        }
        sheets_.push_back(std::move(s));
    }
}

QStringList XlsxReader::sheetNames() const
{
    QStringList out;
    for (const Sheet& s : sheets_) out << s.name;
    return out;
}

const XlsxCell* XlsxReader::cell(int sheet, int column, int row) const
{
    // Sheets count from 1; 0, negatives and numbers past the last sheet give nullptr.
    if (sheet < 1 || sheet > int(sheets_.size())) return nullptr;
    const auto& cells = sheets_[size_t(sheet - 1)].cells;
    // The map is keyed (row, column), so the arguments are swapped for the lookup.
    const auto it = cells.find({row, column});
    return it == cells.end() ? nullptr : &it->second;
}

int XlsxReader::cellCount(int sheet) const
{
    return sheet < 1 || sheet > int(sheets_.size()) ? 0 : int(sheets_[size_t(sheet - 1)].cells.size());
}

const XlsxReader::Print& XlsxReader::print(int sheet) const
{
    // A sheet out of range gets one shared default Print, so the reference returned stays valid.
    static const Print none;
    return sheet >= 1 && sheet <= int(sheets_.size()) ? sheets_[size_t(sheet - 1)].print : none;
}

QStringList XlsxReader::mergedRanges(int sheet) const
{
    return sheet >= 1 && sheet <= int(sheets_.size()) ? sheets_[size_t(sheet - 1)].merges : QStringList();
}

double XlsxReader::columnWidth(int sheet, int column) const
{
    if (sheet < 1 || sheet > int(sheets_.size())) return 0;
    const auto& w = sheets_[size_t(sheet - 1)].widths;
    const auto it = w.find(column);
    // 0 both for a column without a <col> entry and for a sheet out of range.
    return it == w.end() ? 0 : it->second;
}

} // namespace testing_support
