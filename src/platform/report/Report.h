#pragma once
// A small banded report over a client cursor (db::Query).
//
// Bands, in print order:
//   header bands   printed once at the start of the report (a report title, column captions, a
//                  spacer); one marked repeatOnEveryPage is printed again at the top of every
//                  further page;
//   groups         nested by the order they are added (outer first): each group's header band is
//                  printed when its key changes (or an outer group's does), its footer band after
//                  the group's last row;
//   detail         once per row of the query, in the query's (filtered, sorted) order;
//   report footer  once, after the last row;
//   page footer    at the bottom of every page (of the last one too unless told otherwise).
// A group marked ownPages is a document of its own: it begins a page, repeats its page header on
// its pages and numbers them from 1 (Group below).
//
// Items stand in millimetres within their band: a fixed label, a field of the query, or a
// value computed by a C++ function from a Context (the band's row, sums over the band's rows,
// the page number). Numbers take a display mask ("#0.00", "#0.000", "#0") or their general form.
//
// Pagination, kept simple: a band that does not fit below the last one goes to the next page,
// after that page's repeated headers; a group header is kept with the first detail row under it;
// a band taller than an empty page is placed anyway and runs past the bottom. Group footers are
// not kept with their group: a footer may start a page.
#include "Page.h"

#include <QColor>
#include <QMetaObject>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <variant>
#include <vector>

class QWidget;

namespace db {
class Query;
}

namespace report {

class Layout;

// Paper A4; margins in mm.
struct PageSetup {
    Orientation orientation = Orientation::Portrait;
    double left = 10, top = 10, right = 10, bottom = 10;

    QSizeF paper() const; // mm, turned for landscape
    double printableWidth() const { return paper().width() - left - right; }
};

// One record of the report's query, read by field name (any letter case). An unknown field name
// throws db::DbError, so that a misspelt layout fails loudly instead of printing blanks.
class Row {
public:
    Row() = default;
    Row(const db::Query* query, int record) : q_(query), rec_(record) {}

    bool valid() const { return q_ && rec_ >= 0; }
    int record() const { return rec_; } // 0-based within the query's view; -1 when none
    bool isNull(const QString& field) const;
    double num(const QString& field) const; // null reads 0
    // The field as shown: numbers in their general form with the system's decimal point, fixed
    // text without its trailing blanks, dates DD.MM.YYYY; null reads "".
    QString text(const QString& field) const;

    // The same by the field's column in the query (column(field) finds it once for many rows).
    int column(const QString& field) const;
    bool isNull(int column) const;
    double num(int column) const;
    QString text(int column) const;

private:
    const db::Query* q_ = nullptr;
    int rec_ = -1;
};

// The numbers of a query's cells, each read from its text once and kept (a group's sums are added
// up again for every footer that shows one).
class Numbers {
public:
    explicit Numbers(const db::Query* q) : q_(q) {}
    double at(int record, int column);

private:
    const db::Query* q_;
    std::vector<std::vector<double>> values_; // by column, by record
    std::vector<std::vector<bool>> known_;
};

// What a computed item sees while its band is placed.
//
// row(): the band's row: for detail the printed row; for a group header the group's first row
// and for a group footer its last row; for the report header the first row of the report, for
// the report footer the last; for the page footer the last row printed so far. Without rows it
// is not valid and its fields read null.
//
// sum(): over the band's rows: a group header or footer its group's rows (so sums in a group
// footer start again with every group); detail the rows of its innermost group up to and
// including the printed one; the report header and footer every row; the page footer the rows
// printed so far. total(): every row of the report (while the rows are still arriving, every row
// come so far; the report footer is placed after the last).
class Context {
public:
    using RowFn = std::function<double(const Row&)>;

    Context() = default;
    // The band's row, its scope [first, last] (inclusive, 0-based), the report's row count.
    Context(const db::Query* q, Row row, int first, int last, int rows, int page, Numbers* numbers = nullptr)
        : q_(q), row_(row), first_(first), last_(last), rows_(rows), page_(page), numbers_(numbers)
    {}

    const Row& row() const { return row_; }
    double num(const QString& field) const { return row_.num(field); }
    QString text(const QString& field) const { return row_.text(field); }
    bool isNull(const QString& field) const { return row_.isNull(field); }

    double sum(const QString& field) const;
    double sum(const RowFn& value) const;
    // Each row of the band's scope in order (for figures that are not a plain sum).
    void each(const std::function<void(const Row&)>& visit) const;
    double total(const QString& field) const;
    double total(const RowFn& value) const;
    int count() const { return last_ - first_ + 1; } // rows in the band's scope
    int pageNumber() const { return page_; }

private:
    double sumOver(int first, int last, const QString& field) const;
    double sumOver(int first, int last, const RowFn& value) const;
    const db::Query* q_ = nullptr;
    Row row_;
    int first_ = 0, last_ = -1; // scope, inclusive
    int rows_ = 0; // rows of the report
    int page_ = 0;
    Numbers* numbers_ = nullptr; // the layout's numbers read so far
};

// A computed value: nothing (prints blank), a number (masked or in general form) or a text.
using Value = std::variant<std::monostate, double, QString>;
using Expression = std::function<Value(const Context&)>;

struct Item {
    enum class Kind { Label, Field, Expression };

    Kind kind = Kind::Label;
    QRectF rect; // mm within the band
    QString text; // label
    QString field; // field
    Expression expression; // computed value
    QString displayMask; // numbers only; empty: general form
    Font font;
    Align alignment = Align::Left;
    QColor backgroundColor; // invalid: transparent
    Frame frameLines;
    // The text broken into lines at its spaces to fit the item's width, the lines standing one under
    // another in the middle of its height; a text whose lines do not fit the height is set smaller,
    // down to 5 points. Otherwise a text stays on one line and is cut at the item's edges.
    bool wrapText = false;

    Item& bold(bool on = true)
    {
        font.bold = on;
        return *this;
    }
    Item& wrap(bool on = true)
    {
        wrapText = on;
        return *this;
    }
    Item& pt(double size)
    {
        font.size = size;
        return *this;
    }
    Item& family(const QString& name)
    {
        font.family = name;
        return *this;
    }
    Item& left()
    {
        alignment = Align::Left;
        return *this;
    }
    Item& center()
    {
        alignment = Align::Center;
        return *this;
    }
    Item& right()
    {
        alignment = Align::Right;
        return *this;
    }
    Item& mask(const QString& m)
    {
        displayMask = m;
        return *this;
    }
    Item& background(const QColor& c)
    {
        backgroundColor = c;
        return *this;
    }
    Item& frame(const Frame& f)
    {
        frameLines = f;
        return *this;
    }
};

struct Band {
    double height = 0; // mm; a band of height 0 is not printed
    // A band as tall as its row needs (a list of changes under a form): when set, the height the band
    // takes for its row; the items standing at or below it are left out that time.
    std::function<double(const Row&)> heightFor;
    QColor background; // invalid: transparent
    Frame frame; // lines on the band's edges, across the printable width
    bool repeatOnEveryPage = false; // header bands: printed again at the top of each page
    Font font; // the font new items start with
    std::deque<Item> items; // a deque: references to added items stay valid

    Band& setHeight(double mm)
    {
        height = mm;
        return *this;
    }
    // Items at x mm from the band's left edge, w mm wide, over the band's whole height (as it
    // is when the item is added), or in a rectangle of their own.
    Item& label(double x, double w, const QString& text);
    Item& field(double x, double w, const QString& name);
    Item& expr(double x, double w, Expression e);
    Item& pageNumber(double x, double w);
    Item& label(const QRectF& mm, const QString& text);
    Item& field(const QRectF& mm, const QString& name);
    Item& expr(const QRectF& mm, Expression e);

private:
    Item& add(Item::Kind kind, const QRectF& mm);
};

struct Group {
    std::function<QString(const Row&)> key;
    Band header;
    Band footer;
    // A document of its own inside the report (a form per department): each group after the first
    // begins a new page, `pageHeader` stands under its header and again at the top of every further
    // page of the group, and the page numbers count from 1 in each group.
    bool ownPages = false;
    Band pageHeader;
};

class Report {
public:
    explicit Report(db::Query* query = nullptr);
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // The pages prepared count as stale once the query is reopened, refiltered or closed, so a
    // preview never shows the rows of a month before.
    void setQuery(db::Query* query);
    db::Query* query() const { return query_; }

    PageSetup page;
    bool printIfEmpty = true; // no rows: one page with the headers and footers
    bool pageFooterOnLastPage = true;

    // A header band at the start of the report (spacers are header bands without items).
    Band& addHeader(double height);
    // A group inside the groups added before it, by a field's text or by a key of its own.
    Group& addGroup(const QString& field);
    Group& addGroup(std::function<QString(const Row&)> key);

    Band detail;
    Band reportFooter;
    Band pageFooter;

    std::deque<Band>& headers() { return headers_; }
    std::deque<Group>& groups() { return groups_; }

    // Lays the query's rows out into pages. The query must be open; its cursor is not moved.
    const Document& prepare();
    // The same a few pages at a time, for a preview that shows the first pages while the rest
    // are laid out: startPreparing() begins anew (the document empties), prepareMore(n) lays out
    // until n more pages are complete (0: all) and answers whether the report is whole.
    void startPreparing();
    bool prepareMore(int pages);
    // Over a query whose rows are still arriving (db::Query::openStreaming) prepareMore waits for the
    // rows it needs; prepareArrived lays out only what the rows that came allow, and then
    // waitingForRows() says so until the query's rowsArrived().
    bool prepareArrived(int pages);
    bool waitingForRows() const;
    // Every page laid out, from the query as it is now; or some, and more can be.
    bool prepared() const { return prepared_; }
    bool preparing() const { return layout_ && !prepared_; }
    // The pages that are complete: all of them once prepared, else those laid out so far.
    int pagesReady() const;
    const Document& document() const { return doc_; }
    int pageCount() const { return doc_.pageCount(); }

    // How the preview opens: zoomed to the whole page or to the page's width, under the title the
    // caller gives for what it shows (empty: "Предварительный просмотр").
    enum class Zoom { WholePage, PageWidth };
    Zoom zoom = Zoom::WholePage;
    QString title;

    // The preview window over the pages (see Preview.h): shown as soon as the first page is laid
    // out (at once when all are), the rest laid out while the user reads. A PDF file of every
    // page, laid out now if it is not yet. See Output.h.
    void preview(QWidget* parent = nullptr);
    bool savePdf(const QString& path, QString* error = nullptr);

private:
    void stale();
    bool layOut(int pages, bool wait);
    db::Query* query_;
    std::deque<Band> headers_;
    std::deque<Group> groups_;
    Document doc_;
    bool prepared_ = false;
    std::unique_ptr<Layout> layout_; // while the pages are being laid out
    QMetaObject::Connection watch_;
};

// The text an item shows for a value: blank for nothing and for a number that is not finite
// (a division by zero), the mask or the general form for a number, a text as it is.
QString displayText(const Value& v, const QString& mask);

// Measured as a printer or a PDF draws it (600 dots an inch), in millimetres: a text's width on one
// line, and the height of a line.
double textWidth(const QString& text, const Font& font);
double lineHeight(const Font& font);
// The lines of `text` that each fit `width` mm in the font: broken at spaces, a word longer than the
// line at its letters.
QStringList wrapLines(const QString& text, const Font& font, double width);

} // namespace report
