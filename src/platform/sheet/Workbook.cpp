/*
 * Holds a workbook's sheets in memory as rows of cells, writes them as an .xlsx file through
 * libxlsxwriter, and puts the file in place without overwriting anything. Callers number sheets,
 * columns and rows from 1; setters validate through check and grow rows through at. format, merge,
 * setColumnWidth, setRowHeight and setPrint set formed_, and writeFile then keeps the whole
 * workbook in memory instead of streaming it. save writes a hidden temporary file in the target
 * folder, syncs it, and renames it to the first free name nameFor offers; saveAs and saveNew
 * supply those names.
 */
#include "Workbook.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStringEncoder>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <set>
#include <tuple>
#include <locale.h>
#include <unistd.h>

namespace sheet {

struct Workbook::Sheet {
    QString name;
    // Rows only grow as far as the highest cell written in them, so rows can differ in length.
    std::vector<std::vector<Cell>> rows; // rows[row - 1][column - 1]
    // Sized only up to the highest column autoFit was called for.
    std::vector<bool> fit; // fit[column - 1]: the column fits its widest text
    struct Range {
        int c1, r1, c2, r2;
    };
    std::vector<Range> merges;
    // Ordered maps, so the writer applies sizes in row and column order.
    std::map<int, double> widths, heights; // by column, by row (from 1)
    PrintSetup print;
};

namespace {

bool isDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// libxlsxwriter prints numbers and widths with printf, which follows LC_NUMERIC: under a
// Russian locale it would write "1,5" into the XML and break the file. The writing thread
// uses the C numeric conventions while the file is written.
class CNumericLocale {
public:
    // uselocale affects only the calling thread. If newlocale fails, nothing is switched and the
    // destructor does nothing.
    CNumericLocale() : c_(newlocale(LC_ALL_MASK, "C", locale_t(nullptr))), old_(c_ ? uselocale(c_) : nullptr) {}
    ~CNumericLocale()
    {
        if (c_) {
            uselocale(old_);
            freelocale(c_);
        }
    }
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;

private:
    locale_t c_;
    locale_t old_;
};

// UTF-8 of one cell's text into a buffer reused for every cell, zero-terminated.
class Utf8Buffer {
public:
    const char* operator()(const QString& text)
    {
        // requiredSpace gives the worst case for this many UTF-16 units, plus one for the
        // terminator; the buffer only ever grows.
        const qsizetype need = encoder_.requiredSpace(text.size()) + 1;
        if (qsizetype(buf_.size()) < need) buf_.resize(size_t(need));
        char* end = encoder_.appendToBuffer(buf_.data(), text);
        *end = '\0';
        // The pointer is valid only until the next call, which overwrites the same buffer.
        return buf_.data();
    }

private:
    QStringEncoder encoder_{QStringEncoder::Utf8, QStringConverter::Flag::Stateless};
    std::vector<char> buf_ = std::vector<char>(256);
};

QString lxwError(const char* what, lxw_error e)
{
    return QStringLiteral("%1: %2").arg(QString::fromUtf8(what), QString::fromUtf8(lxw_strerror(e)));
}

// Renames without replacing an existing file (the rename is atomic; no other file is ever lost).
bool renameNoReplace(const QByteArray& from, const QByteArray& to, int* err)
{
    // RENAME_NOREPLACE fails with EEXIST when the target exists; only EINVAL or ENOSYS lead to the
    // fallback, and any other error is final.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) {
        *err = errno;
        return false;
    }
    // File systems without RENAME_NOREPLACE: a hard link fails on an existing name as well.
    if (::link(from.constData(), to.constData()) != 0) {
        *err = errno;
        return false;
    }
    ::unlink(from.constData());
    return true;
}

bool syncFile(const QByteArray& path, int flags)
{
    // Opened only to fsync it; a failed open or fsync gives false.
    const int fd = ::open(path.constData(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

} // namespace

QChar systemDecimalPoint()
{
    const QString p = QLocale::system().decimalPoint();
    return p.isEmpty() ? QChar(u'.') : p.at(0);
}

// Accepts only a plain number: an optional minus, integer digits without leading zeros, an
// optional fraction after `dp`, and an optional exponent. With dp ',' the text "1,5" becomes "1.5"
// in buf and reads 1.5, while "1.5" stays text.
Value readValue(const QString& t, QChar dp)
{
    const qsizetype n = t.size();
    char buf[48];
    // Each accepted character adds one byte to buf, so texts of 48 or more characters are left as
    // text before parsing.
    if (n == 0 || n >= qsizetype(sizeof buf)) return {};
    int k = 0;
    qsizetype i = 0;
    if (t[i] == u'-') {
        buf[k++] = '-';
        ++i;
    }
    const qsizetype intStart = i;
    while (i < n && isDigit(t[i])) buf[k++] = char(t[i++].unicode());
    const qsizetype intDigits = i - intStart;
    if (intDigits == 0) return {};
    // "0" and "0,5" pass; "007" and "00,5" stay text.
    if (intDigits > 1 && t[intStart] == u'0') return {}; // "007": the zeros mean something
    bool wholeNumber = true;
    if (i < n && t[i] == dp) {
        buf[k++] = '.';
        const qsizetype from = ++i;
        while (i < n && isDigit(t[i])) buf[k++] = char(t[i++].unicode());
        if (i == from) return {};
        wholeNumber = false;
    }
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        buf[k++] = 'e';
        ++i;
        if (i < n && (t[i] == u'+' || t[i] == u'-')) buf[k++] = char(t[i++].unicode());
        const qsizetype from = i;
        while (i < n && isDigit(t[i])) buf[k++] = char(t[i++].unicode());
        if (i == from) return {};
        wholeNumber = false;
    }
    if (i != n) return {};
    // "1234567890123456" (16 digits) stays text; a fraction or exponent makes a number inexact
    // anyway, so those pass.
    if (wholeNumber && intDigits > 15) return {}; // would lose its last digits
    double v = 0;
    const auto res = std::from_chars(buf, buf + k, v);
    // An overflowing value such as "1e400" fails from_chars, and the cell stays text.
    if (res.ec != std::errc() || !std::isfinite(v)) return {};
    // "-0" parses to -0.0, and adding 0.0 gives +0.0.
    return {true, v + 0.0}; // -0 is 0
}

double textWidth(const QString& text, bool bold)
{
    if (text.isEmpty()) return 0;
    qsizetype chars = 0;
    for (QChar c : text)
        if (!c.isLowSurrogate()) ++chars;
    // "Итог" in bold: 4 × 1.1 + 1 = 5.4; the result is capped at 255.
    const double w = double(chars) * (bold ? 1.1 : 1.0) + 1.0; // a character's margin either side
    return std::min(w, 255.0);
}

// Every workbook starts with one sheet, named "Лист1".
Workbook::Workbook(QChar decimalPoint) : decimalPoint_(decimalPoint) { addSheet(); }

Workbook::~Workbook() = default;

int Workbook::addSheet()
{
    auto s = std::make_unique<Sheet>();
    s->name = QStringLiteral("Лист%1").arg(sheets_.size() + 1);
    sheets_.push_back(std::move(s));
    return int(sheets_.size());
}

Status Workbook::setSheetName(int sheet, const QString& name)
{
    if (sheet < 1 || sheet > sheetCount()) return Status::NoSuchSheet;
    QString base = name.trimmed();
    for (QChar& c : base)
        if (QStringLiteral("[]:*?/\\").contains(c)) c = u'-';
    // a name may not begin or end with an apostrophe
    while (base.startsWith(u'\'')) base.remove(0, 1);
    while (base.endsWith(u'\'')) base.chop(1);
    if (base.isEmpty()) base = QStringLiteral("Лист%1").arg(sheet);
    // The sheet being renamed is left out of the check, so it can keep its own name; case is
    // ignored, so "Итог" and "итог" clash.
    auto taken = [&](const QString& n) {
        for (int i = 1; i <= sheetCount(); ++i)
            if (i != sheet && sheets_[size_t(i - 1)]->name.compare(n, Qt::CaseInsensitive) == 0) return true;
        return false;
    };
    // A 40-character name is cut to 31. On a clash, " (2)" takes 4 characters, so the name becomes
    // the first 27 plus " (2)", then " (3)" and so on.
    QString candidate = base.left(31);
    for (int k = 2; taken(candidate); ++k) {
        const QString suffix = QStringLiteral(" (%1)").arg(k);
        candidate = base.left(31 - suffix.size()) + suffix;
    }
    sheets_[size_t(sheet - 1)]->name = candidate;
    return Status::Ok;
}

QString Workbook::sheetName(int sheet) const { return sheet >= 1 && sheet <= sheetCount() ? sheets_[size_t(sheet - 1)]->name : QString(); }

Status Workbook::check(int sheet, int column, int row) const
{
    if (sheet < 1 || sheet > sheetCount()) return Status::NoSuchSheet;
    if (column < 1 || column > kMaxColumns || row < 1 || row > kMaxRows) return Status::OutOfRange;
    return Status::Ok;
}

Cell& Workbook::at(int sheet, int column, int row)
{
    Sheet& s = *sheets_[size_t(sheet - 1)];
    // Missing rows above `row` are added empty.
    if (s.rows.size() < size_t(row)) s.rows.resize(size_t(row));
    std::vector<Cell>& r = s.rows[size_t(row - 1)];
    if (r.size() < size_t(column)) {
        // a table row is written left to right: room for a usual row at once
        if (r.capacity() < size_t(column)) r.reserve(std::max<size_t>(size_t(column), 40));
        r.resize(size_t(column));
    }
    return r[size_t(column - 1)];
}

Status Workbook::write(int sheet, int column, int row, const QString& text)
{
    if (const Status st = check(sheet, column, row); st != Status::Ok) return st;
    if (text.size() > kMaxTextLength) return Status::TextTooLong;
    // This overload changes only the text and keeps asText, bold and style.
    at(sheet, column, row).text = text;
    return Status::Ok;
}

Status Workbook::write(int sheet, int column, int row, const QString& text, bool asText, bool bold)
{
    if (const Status st = check(sheet, column, row); st != Status::Ok) return st;
    if (text.size() > kMaxTextLength) return Status::TextTooLong;
    Cell& c = at(sheet, column, row);
    c.text = text;
    // A cell once marked as text stays text even if written again with false; bold is replaced on
    // each write.
    c.asText = c.asText || asText;
    c.bold = bold;
    return Status::Ok;
}

Status Workbook::autoFit(int sheet, int column)
{
    if (const Status st = check(sheet, column, 1); st != Status::Ok) return st;
    Sheet& s = *sheets_[size_t(sheet - 1)];
    if (s.fit.size() < size_t(column)) s.fit.resize(size_t(column));
    s.fit[size_t(column - 1)] = true;
    return Status::Ok;
}

int Workbook::addStyle(const Style& style)
{
    // Identical styles share one index, which format then takes.
    for (size_t i = 0; i < styles_.size(); ++i)
        if (styles_[i] == style) return int(i);
    styles_.push_back(style);
    return int(styles_.size() - 1);
}

Status Workbook::format(int sheet, int column, int row, int style)
{
    if (const Status st = check(sheet, column, row); st != Status::Ok) return st;
    // Only an index addStyle returned is accepted.
    if (style < 0 || size_t(style) >= styles_.size()) return Status::OutOfRange;
    at(sheet, column, row).style = style;
    formed_ = true;
    return Status::Ok;
}

Status Workbook::merge(int sheet, int firstColumn, int firstRow, int lastColumn, int lastRow)
{
    if (const Status st = check(sheet, firstColumn, firstRow); st != Status::Ok) return st;
    if (const Status st = check(sheet, lastColumn, lastRow); st != Status::Ok) return st;
    if (lastColumn < firstColumn || lastRow < firstRow) return Status::OutOfRange;
    // A one-cell range is not stored and does not set formed_.
    if (lastColumn == firstColumn && lastRow == firstRow) return Status::Ok;
    sheets_[size_t(sheet - 1)]->merges.push_back({firstColumn, firstRow, lastColumn, lastRow});
    formed_ = true;
    return Status::Ok;
}

Status Workbook::setColumnWidth(int sheet, int column, double width)
{
    if (const Status st = check(sheet, column, 1); st != Status::Ok) return st;
    sheets_[size_t(sheet - 1)]->widths[column] = width;
    formed_ = true;
    return Status::Ok;
}

Status Workbook::setRowHeight(int sheet, int row, double points)
{
    if (const Status st = check(sheet, 1, row); st != Status::Ok) return st;
    sheets_[size_t(sheet - 1)]->heights[row] = points;
    formed_ = true;
    return Status::Ok;
}

Status Workbook::setPrint(int sheet, const PrintSetup& setup)
{
    if (const Status st = check(sheet, 1, 1); st != Status::Ok) return st;
    sheets_[size_t(sheet - 1)]->print = setup;
    formed_ = true;
    return Status::Ok;
}

const Cell* Workbook::cell(int sheet, int column, int row) const
{
    if (check(sheet, column, row) != Status::Ok) return nullptr;
    const Sheet& s = *sheets_[size_t(sheet - 1)];
    if (s.rows.size() < size_t(row)) return nullptr;
    const std::vector<Cell>& r = s.rows[size_t(row - 1)];
    if (r.size() < size_t(column)) return nullptr;
    const Cell& c = r[size_t(column - 1)];
    // A cell never written, or only holding defaults, reads as absent, like one past the end of
    // its row.
    return c.text.isEmpty() && !c.asText && !c.bold && c.style == 0 ? nullptr : &c;
}

double Workbook::columnWidth(int sheet, int column) const
{
    if (check(sheet, column, 1) != Status::Ok) return 0;
    const Sheet& s = *sheets_[size_t(sheet - 1)];
    // Without auto-fit: the width set by setColumnWidth, or 0. With auto-fit: the widest text in
    // the column, which wins over any set width, as writeFile also does.
    if (s.fit.size() < size_t(column) || !s.fit[size_t(column - 1)]) {
        const auto set = s.widths.find(column);
        return set == s.widths.end() ? 0 : set->second;
    }
    double w = 0;
    for (const std::vector<Cell>& r : s.rows)
        if (r.size() >= size_t(column)) w = std::max(w, textWidth(r[size_t(column - 1)].text, r[size_t(column - 1)].bold));
    return w;
}

bool Workbook::writeFile(const QByteArray& path, QString* error) const
{
    const CNumericLocale cNumbers;
    lxw_workbook_options options{};
    // Our cells are already sorted by row, so the writer streams them out row by row
    // instead of keeping a second copy of the workbook in memory. A printed form (merged cells,
    // sizes of its own) is small and written whole.
    options.constant_memory = formed_ ? LXW_FALSE : LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(path.constData(), &options);
    if (!wb) {
        *error = QStringLiteral("Не удалось начать книгу");
        return false;
    }
    // A cell's look: text "@" or not, bold or not, and its style; each made once.
    std::map<std::tuple<bool, bool, int>, lxw_format*> formats;
    // Formats are keyed by (asText, bold, style) and shared across all sheets; a plain cell gets
    // none and takes the default look.
    auto formatOf = [&](const Cell& cell) -> lxw_format* {
        if (!cell.asText && !cell.bold && cell.style == 0) return nullptr;
        lxw_format*& f = formats[{cell.asText, cell.bold, cell.style}];
        if (f) return f;
        f = workbook_add_format(wb);
        if (cell.asText) format_set_num_format(f, "@");
        if (cell.bold) format_set_bold(f);
        const Style& st = styles_[size_t(cell.style)];
        if (st.border) format_set_border(f, LXW_BORDER_THIN);
        else if (st.lineBelow) format_set_bottom(f, LXW_BORDER_THIN);
        switch (st.align) {
        case Style::Align::Left:
            format_set_align(f, LXW_ALIGN_LEFT);
            break;
        case Style::Align::Center:
            format_set_align(f, LXW_ALIGN_CENTER);
            break;
        case Style::Align::Right:
            format_set_align(f, LXW_ALIGN_RIGHT);
            break;
        case Style::Align::General:
            break;
        }
        if (st.middle) format_set_align(f, LXW_ALIGN_VERTICAL_CENTER);
        if (st.wrap) format_set_text_wrap(f);
        if (st.size > 0) format_set_font_size(f, st.size);
        if (st.italic) format_set_italic(f);
        if (st.upwards) format_set_rotation(f, 90);
        // The style's number format is skipped for text cells so that "@" stays.
        if (!st.numberFormat.isEmpty() && !cell.asText) format_set_num_format(f, st.numberFormat.toUtf8().constData());
        return f;
    };

    Utf8Buffer utf8;
    lxw_error failed = LXW_NO_ERROR;
    const char* failedWhat = "";
    for (const auto& sp : sheets_) {
        const Sheet& s = *sp;
        lxw_worksheet* ws = workbook_add_worksheet(wb, utf8(s.name));
        if (!ws) {
            failed = LXW_ERROR_PARAMETER_VALIDATION;
            failedWhat = "Не удалось добавить лист";
            break;
        }
        auto cellAt = [&](int column, int row) -> const Cell* {
            // Cells beyond the stored rows give null, so a merge over unwritten cells gets no
            // format.
            if (size_t(row) > s.rows.size() || size_t(column) > s.rows[size_t(row - 1)].size()) return nullptr;
            return &s.rows[size_t(row - 1)][size_t(column - 1)];
        };
        // merged rectangles first, in the look of their top-left cell; the cells they cover are
        // not written again, but for the top-left cell's value
        std::set<std::pair<int, int>> covered;
        for (const Sheet::Range& m : s.merges) {
            const Cell* top = cellAt(m.c1, m.r1);
            // The range is written with an empty string; the top-left cell is not in covered, so
            // the cell loop below writes its value.
            const lxw_error e = worksheet_merge_range(ws, lxw_row_t(m.r1 - 1), lxw_col_t(m.c1 - 1), lxw_row_t(m.r2 - 1),
                                                      lxw_col_t(m.c2 - 1), "", top ? formatOf(*top) : nullptr);
            // This break leaves only the merge loop; the `!failed` test of the row loop and the
            // break after it end this sheet and the loop over sheets.
            if (e != LXW_NO_ERROR) {
                failed = e;
                failedWhat = "Не удалось объединить ячейки";
                break;
            }
            for (int r = m.r1; r <= m.r2; ++r)
                for (int c = m.c1; c <= m.c2; ++c)
                    if (r != m.r1 || c != m.c1) covered.insert({r, c});
        }
        for (const auto& [row, points] : s.heights) worksheet_set_row(ws, lxw_row_t(row - 1), points, nullptr);
        for (const auto& [column, width] : s.widths) worksheet_set_column(ws, lxw_col_t(column - 1), lxw_col_t(column - 1), width, nullptr);
        if (s.print.landscape) worksheet_set_landscape(ws);
        // Paper size is set only when some print option asks for it.
        if (s.print.landscape || s.print.fitToWidth || s.print.margin > 0) worksheet_set_paper(ws, 9); // A4
        // One page wide; 0 leaves the height free.
        if (s.print.fitToWidth) worksheet_fit_to_pages(ws, 1, 0);
        if (s.print.margin > 0) worksheet_set_margins(ws, s.print.margin, s.print.margin, s.print.margin, s.print.margin);
        if (s.print.scale > 0) worksheet_set_print_scale(ws, uint16_t(std::clamp(s.print.scale, 10, 400)));
        // repeatLast below repeatFirst repeats the first row alone: repeatFirst 2 with repeatLast
        // 0 repeats row 2.
        if (s.print.repeatFirst > 0)
            worksheet_repeat_rows(ws, lxw_row_t(s.print.repeatFirst - 1), lxw_row_t(std::max(s.print.repeatFirst, s.print.repeatLast) - 1));
        if (!s.print.footer.isEmpty()) worksheet_set_footer(ws, utf8(s.print.footer));
        if (!s.print.pageStarts.empty()) {
            // the format holds at most 1023 breaks; a break stands above the row it names
            std::vector<lxw_row_t> breaks;
            for (int r : s.print.pageStarts)
                if (r > 1 && breaks.size() < 1023) breaks.push_back(lxw_row_t(r - 1));
            // The list ends with 0; a start at row 1 is skipped. Example: pageStarts {1, 30} gives
            // {29, 0}.
            breaks.push_back(0);
            worksheet_set_h_pagebreaks(ws, breaks.data());
        }

        // Auto-fit widths are measured while writing, from non-empty texts only, with the same
        // measure as columnWidth.
        std::vector<double> widths(s.fit.size(), 0.0);
        for (size_t r = 0; r < s.rows.size() && !failed; ++r) {
            const std::vector<Cell>& row = s.rows[r];
            for (size_t c = 0; c < row.size(); ++c) {
                if (!covered.empty() && covered.count({int(r + 1), int(c + 1)})) continue;
                const Cell& cell = row[c];
                lxw_format* f = formatOf(cell);
                lxw_error e = LXW_NO_ERROR;
                if (cell.text.isEmpty()) {
                    // An empty cell is written only when it has a format, such as a border;
                    // otherwise it is skipped.
                    if (f) e = worksheet_write_blank(ws, lxw_row_t(r), lxw_col_t(c), f);
                } else {
                    // Cells marked as text are never parsed, so "007" or "1,5" keep their exact
                    // text.
                    const Value v = cell.asText ? Value{} : readValue(cell.text, decimalPoint_);
                    if (v.isNumber) e = worksheet_write_number(ws, lxw_row_t(r), lxw_col_t(c), v.number, f);
                    else e = worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), utf8(cell.text), f);
                    if (c < widths.size() && s.fit[c]) widths[c] = std::max(widths[c], textWidth(cell.text, cell.bold));
                }
                if (e != LXW_NO_ERROR) {
                    failed = e;
                    failedWhat = "Не удалось записать ячейку";
                    break;
                }
            }
        }
        if (failed) break;
        for (size_t c = 0; c < widths.size(); ++c)
            if (s.fit[c] && widths[c] > 0) worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), widths[c], nullptr);
    }
    // Closing writes the file; it also frees the writer when something above failed.
    const lxw_error closed = workbook_close(wb);
    // An error while writing a cell or merge is reported in place of any error from closing.
    if (failed) {
        *error = lxwError(failedWhat, failed);
        return false;
    }
    if (closed != LXW_NO_ERROR) {
        *error = lxwError("Не удалось записать файл книги", closed);
        return false;
    }
    return true;
}

QString Workbook::save(const QString& folder, const QString& hint, const std::function<QString(int)>& nameFor, int attempts,
                       QString* error) const
{
    QString ignored;
    // Without a caller's string, messages go into a local one, so the code below never checks for
    // null.
    QString& err = error ? *error : ignored;

    // A hidden file in the target folder, created exclusively: the folder is writable and no
    // one else's file is touched.
    QTemporaryFile temp(folder + QStringLiteral("/.") + hint + QStringLiteral(".XXXXXX.tmp"));
    // Removal is handled by Remove below, which stops once the rename succeeds.
    temp.setAutoRemove(false);
    if (!temp.open()) {
        err = QStringLiteral("Нельзя создать файл в папке %1: %2").arg(QDir::toNativeSeparators(folder), temp.errorString());
        return {};
    }
    const QByteArray tempPath = QFile::encodeName(temp.fileName());
    // Closed so libxlsxwriter can open the path by name itself.
    temp.close();
    struct Remove {
        QByteArray path;
        bool keep = false;
        // Runs on every return: on failure it deletes the temporary file; after a successful
        // rename keep is set and nothing is deleted.
        ~Remove()
        {
            if (!keep) ::unlink(path.constData());
        }
    } removeTemp{tempPath};

    if (!writeFile(tempPath, &err)) return {};
    // The data reaches the disk before any final name points at it.
    if (!syncFile(tempPath, O_RDONLY)) {
        err = QStringLiteral("Не удалось сохранить файл книги на диск: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        return {};
    }
    // Names are tried in order: EEXIST moves to the next one, and any other error stops.
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const QString path = QFileInfo(nameFor(attempt)).absoluteFilePath();
        int e = 0;
        if (renameNoReplace(tempPath, QFile::encodeName(path), &e)) {
            removeTemp.keep = true;
            syncFile(QFile::encodeName(folder), O_RDONLY | O_DIRECTORY); // the new name survives a power cut
            return path;
        }
        if (e != EEXIST) {
            err =
                QStringLiteral("Не удалось сохранить %1: %2").arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(e)));
            return {};
        }
        // Holds the last clash, which is the error returned when every attempt finds its name
        // taken.
        err = QStringLiteral("Файл %1 уже есть").arg(QDir::toNativeSeparators(path));
    }
    return {};
}

bool Workbook::saveAs(const QString& path, QString* error) const
{
    // One attempt, and the file is never replaced: an existing path fails with "already exists".
    const QFileInfo target(path);
    return !save(
                target.absolutePath(), target.completeBaseName(), [&](int) { return path; }, 1, error)
                .isEmpty();
}

QString Workbook::saveNew(const QString& folder, const QString& stem, QString* error) const
{
    // Attempt 0 gives "stem.xlsx", attempt 1 "stem (2).xlsx", up to "stem (1000).xlsx" at attempt
    // 999.
    const auto nameFor = [&](int attempt) {
        return attempt == 0 ? QStringLiteral("%1/%2.xlsx").arg(folder, stem)
                            : QStringLiteral("%1/%2 (%3).xlsx").arg(folder, stem).arg(attempt + 1);
    };
    // The folder is made absolute for the temporary file; save also makes each name from nameFor
    // absolute.
    return save(QFileInfo(folder).absoluteFilePath(), stem, nameFor, 1000, error);
}

} // namespace sheet
