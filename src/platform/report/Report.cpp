#include "Report.h"

#include "platform/db/DbError.h"
#include "platform/db/Format.h"
#include "platform/db/Query.h"

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPageSize>
#include <QRegularExpression>
#include <cmath>
#include <cstdlib>

namespace report {

// ---- page setup -----------------------------------------------------------------------------

QSizeF PageSetup::paper() const
{
    const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    return orientation == Orientation::Landscape ? a4.transposed() : a4;
}

// ---- rows -----------------------------------------------------------------------------------

int Row::column(const QString& field) const
{
    const int c = q_ ? q_->fieldIndex(field) : -1;
    if (c < 0) throw db::DbError(QStringLiteral("Поле \"%1\" не найдено").arg(field));
    return c;
}

bool Row::isNull(const QString& field) const { return isNull(column(field)); }
double Row::num(const QString& field) const { return num(column(field)); }
QString Row::text(const QString& field) const { return text(column(field)); }

bool Row::isNull(int c) const { return !valid() || q_->cell(rec_, c) == nullptr; }

namespace {

double cellNumber(const db::Query* q, int rec, int col)
{
    const char* c = q->cell(rec, col);
    if (!c) return 0;
    if (q->fieldKind(col) == db::FieldKind::Bool) return *c == 't' ? 1 : 0;
    return db::parseNumber(c);
}

} // namespace

double Row::num(int c) const { return valid() ? cellNumber(q_, rec_, c) : 0; }

QString Row::text(int c) const
{
    if (!valid()) return QString();
    const char* cell = q_->cell(rec_, c);
    if (!cell) return QString();
    switch (q_->fieldKind(c)) {
    case db::FieldKind::Float:
    case db::FieldKind::Numeric:
        return db::formatGeneral(db::parseNumber(cell));
    case db::FieldKind::FixedText: {
        QString s = QString::fromUtf8(cell);
        while (s.endsWith(u' ')) s.chop(1);
        return s;
    }
    case db::FieldKind::Date:
        return db::formatDate(q_->value(rec_, c).toDate());
    case db::FieldKind::DateTime: {
        const QDateTime dt = q_->value(rec_, c).toDateTime();
        return dt.time() == QTime(0, 0) ? db::formatDate(dt.date())
                                        : db::formatDate(dt.date()) + u' ' + dt.time().toString(QStringLiteral("HH:mm:ss"));
    }
    default:
        return QString::fromUtf8(cell);
    }
}

double Numbers::at(int record, int column)
{
    if (size_t(column) >= values_.size()) {
        values_.resize(size_t(column) + 1);
        known_.resize(size_t(column) + 1);
    }
    std::vector<double>& v = values_[size_t(column)];
    std::vector<bool>& k = known_[size_t(column)];
    if (size_t(record) >= v.size()) {
        const size_t n = std::max(size_t(record) + 1, size_t(q_->recordCount()));
        v.resize(n);
        k.resize(n, false);
    }
    if (!k[size_t(record)]) {
        v[size_t(record)] = cellNumber(q_, record, column);
        k[size_t(record)] = true;
    }
    return v[size_t(record)];
}

// ---- context --------------------------------------------------------------------------------

double Context::sumOver(int first, int last, const QString& field) const
{
    if (!q_ || last < first) {
        if (q_) Row(q_, -1).isNull(field); // an unknown name still fails
        return 0;
    }
    const int c = q_->fieldIndex(field);
    if (c < 0) throw db::DbError(QStringLiteral("Поле \"%1\" не найдено").arg(field));
    double s = 0;
    if (numbers_)
        for (int r = first; r <= last; ++r) s += numbers_->at(r, c);
    else
        for (int r = first; r <= last; ++r) s += cellNumber(q_, r, c);
    return s;
}

double Context::sumOver(int first, int last, const RowFn& value) const
{
    double s = 0;
    for (int r = first; r <= last; ++r) s += value(Row(q_, r));
    return s;
}

void Context::each(const std::function<void(const Row&)>& visit) const
{
    for (int r = first_; r <= last_; ++r) visit(Row(q_, r));
}

double Context::sum(const QString& field) const { return sumOver(first_, last_, field); }
double Context::sum(const RowFn& value) const { return sumOver(first_, last_, value); }
double Context::total(const QString& field) const { return sumOver(0, rows_ - 1, field); }
double Context::total(const RowFn& value) const { return sumOver(0, rows_ - 1, value); }

// ---- bands ----------------------------------------------------------------------------------

Item& Band::add(Item::Kind kind, const QRectF& mm)
{
    Item& it = items.emplace_back();
    it.kind = kind;
    it.rect = mm;
    it.font = font;
    return it;
}

Item& Band::label(const QRectF& mm, const QString& text)
{
    Item& it = add(Item::Kind::Label, mm);
    it.text = text;
    return it;
}

Item& Band::field(const QRectF& mm, const QString& name)
{
    Item& it = add(Item::Kind::Field, mm);
    it.field = name;
    return it;
}

Item& Band::expr(const QRectF& mm, Expression e)
{
    Item& it = add(Item::Kind::Expression, mm);
    it.expression = std::move(e);
    return it;
}

Item& Band::label(double x, double w, const QString& text) { return label(QRectF(x, 0, w, height), text); }
Item& Band::field(double x, double w, const QString& name) { return field(QRectF(x, 0, w, height), name); }
Item& Band::expr(double x, double w, Expression e) { return expr(QRectF(x, 0, w, height), std::move(e)); }

Item& Band::pageNumber(double x, double w)
{
    return expr(x, w, [](const Context& c) -> Value { return QString::number(c.pageNumber()); });
}

void Report::setQuery(db::Query* query)
{
    QObject::disconnect(watch_);
    query_ = query;
    stale();
    if (query_) watch_ = QObject::connect(query_, &db::Query::reset, [this] { stale(); });
}

// The rows are gone or others: pages laid out so far stay as they are, the rest is not laid out.
void Report::stale()
{
    prepared_ = false;
    layout_.reset();
}

Band& Report::addHeader(double height)
{
    Band& b = headers_.emplace_back();
    b.height = height;
    stale();
    return b;
}

Group& Report::addGroup(const QString& field)
{
    return addGroup([field](const Row& r) { return r.text(field); });
}

Group& Report::addGroup(std::function<QString(const Row&)> key)
{
    Group& g = groups_.emplace_back();
    g.key = std::move(key);
    stale();
    return g;
}

QString displayText(const Value& v, const QString& mask)
{
    if (const auto* d = std::get_if<double>(&v)) {
        if (!std::isfinite(*d)) return QString();
        return mask.isEmpty() ? db::formatGeneral(*d) : db::formatMask(*d, mask);
    }
    if (const auto* s = std::get_if<QString>(&v)) return *s;
    return QString();
}

// ---- measuring texts -------------------------------------------------------------------------

namespace {

constexpr double kDotsPerMm = 600 / 25.4;
constexpr double kTextPad = 0.5; // the painter keeps texts half a millimetre from a cell's sides
constexpr double kSmallestWrapped = 5; // points

// The metrics of a font on a page of 600 dots an inch, as the PDF and the printer lay texts out.
QFontMetricsF metrics(const Font& f)
{
    static QImage page = [] {
        QImage img(1, 1, QImage::Format_Mono);
        img.setDotsPerMeterX(int(kDotsPerMm * 1000 + 0.5));
        img.setDotsPerMeterY(int(kDotsPerMm * 1000 + 0.5));
        return img;
    }();
    QFont q(f.family);
    q.setPointSizeF(f.size);
    q.setBold(f.bold);
    q.setItalic(f.italic);
    return QFontMetricsF(q, &page);
}

} // namespace

double textWidth(const QString& text, const Font& font) { return metrics(font).horizontalAdvance(text) / kDotsPerMm; }
double lineHeight(const Font& font) { return metrics(font).height() / kDotsPerMm; }

QStringList wrapLines(const QString& text, const Font& font, double width)
{
    const QFontMetricsF m = metrics(font);
    const double max = width * kDotsPerMm;
    QStringList out;
    QString line;
    for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        const QString tried = line.isEmpty() ? word : line + u' ' + word;
        if (m.horizontalAdvance(tried) <= max) {
            line = tried;
            continue;
        }
        if (!line.isEmpty()) out << line;
        line = word;
        // a word longer than the whole line goes at its letters
        while (m.horizontalAdvance(line) > max && line.size() > 1) {
            int fit = 1;
            while (fit < line.size() && m.horizontalAdvance(line.left(fit + 1)) <= max) ++fit;
            out << line.left(fit);
            line = line.mid(fit);
        }
    }
    if (!line.isEmpty()) out << line;
    return out;
}

// ---- layout ---------------------------------------------------------------------------------

// Lays the rows out page by page and can stop after any page and go on later, so that a preview
// shows the first pages while the rest are laid out. Group keys are read as the rows are reached.
class Layout {
public:
    Layout(Report& r, Document& doc) : rep(r), doc(doc), q(r.query()), numbers(r.query())
    {
        levels = int(rep.groups().size());
        paper = r.page.paper();
        left = r.page.left;
        width = r.page.printableWidth();
        bodyBottom = paper.height() - r.page.bottom - r.pageFooter.height;
        doc.paper = paper;
        doc.orientation = rep.page.orientation;
        doc.pages.clear();
        start.assign(size_t(levels), 0);
        keys.assign(size_t(levels), QString());
    }

    bool done() const { return finished; }
    // Laying out stopped for rows that have not arrived yet (run without waiting).
    bool starved() const { return hungry; }
    // Pages that nothing more will be put on.
    int pagesComplete() const { return finished ? doc.pageCount() : std::max(0, doc.pageCount() - 1); }

    // Lays rows out until `pages` more pages are complete (0: all of them); true once the report
    // is whole. Rows still on their way are waited for, or (wait false) laying out stops until
    // they come.
    bool run(int pages, bool wait)
    {
        const int target = pagesComplete() + pages;
        hungry = false;
        while (!finished) {
            if (pages > 0 && begun && pagesComplete() >= target) return false;
            if (!begun) {
                // the report header stands for the first row: it waits for it, or for none to come
                if (rows() == 0 && !complete()) {
                    if (!more(wait)) return false;
                    continue;
                }
                begun = true;
                if (rows() == 0 && !rep.printIfEmpty) {
                    finished = true;
                    return true;
                }
                newPage();
                continue;
            }
            if (next < rows()) {
                if (!ready(next)) {
                    if (!more(wait)) return false;
                    continue;
                }
                layRow(next++);
                continue;
            }
            if (!complete()) {
                if (!more(wait)) return false;
                continue;
            }
            place(rep.reportFooter, rows() - 1, 0, rows() - 1);
            finishPage(true);
            finished = true;
        }
        return true;
    }

private:
    int rows() const { return q ? q->recordCount() : 0; }
    bool complete() const { return !q || q->complete(); }

    // Rows have not come that the next band needs: waits for the next chunk (true: look again), or
    // answers false to stop without waiting.
    bool more(bool wait)
    {
        if (complete()) return true;
        if (!wait) {
            hungry = true;
            return false;
        }
        const_cast<db::Query*>(q)->fetchMore();
        return true;
    }

    // Row r can be laid out: the rows are here that tell where the groups opening at it end and
    // whether any closes after it (or every row is here).
    bool ready(int r)
    {
        if (r <= readyThrough || complete()) return true;
        const int o = opensAt(r);
        int e = r + 1;
        while (e < rows() && opensAt(e) > o) ++e;
        if (e >= rows()) return false;
        readyThrough = o < levels ? e - 1 : r;
        return true;
    }

    // The outermost group level whose key changes at row r (levels: none changes), read once a
    // row, in order.
    int opensAt(int r)
    {
        while (int(opens.size()) <= r) {
            const int at = int(opens.size());
            const Row row(q, at);
            int first = at == 0 ? 0 : levels;
            for (int l = 0; l < levels; ++l) {
                QString key = rep.groups()[size_t(l)].key(row);
                if (first == levels && key != keys[size_t(l)]) first = l;
                keys[size_t(l)] = std::move(key);
            }
            opens.push_back(first);
        }
        return opens[size_t(r)];
    }

    // The last row of the group of level l that starts at row r.
    int groupEnd(int r, int l)
    {
        int e = r + 1;
        while (e < rows() && opensAt(e) > l) ++e;
        return e - 1;
    }

    void layRow(int r)
    {
        const int o = opensAt(r);
        // a group that is a document of its own begins a page of its own, numbered from 1
        for (int l = o; l < levels; ++l) {
            const Group& g = rep.groups()[size_t(l)];
            if (!g.ownPages) continue;
            ownPages = &g;
            if (bodyOnPage) {
                finishPage(false);
                pageBase = int(doc.pages.size());
                newPage();
            } else {
                pageBase = int(doc.pages.size()) - 1;
            }
            break;
        }
        // A group header is not left alone at the foot of a page.
        double need = rep.detail.height;
        for (int l = o; l < levels; ++l) need += rep.groups()[size_t(l)].header.height + rep.groups()[size_t(l)].pageHeader.height;
        if (need > 0) makeRoom(need);
        for (int l = o; l < levels; ++l) {
            start[size_t(l)] = r;
            const Group& g = rep.groups()[size_t(l)];
            place(g.header, r, r, groupEnd(r, l));
            if (g.ownPages) place(g.pageHeader, r, r, groupEnd(r, l));
        }
        const int innermost = levels > 0 ? start[size_t(levels - 1)] : 0;
        place(rep.detail, r, innermost, r);
        lastPrinted = r;
        const int closeFrom = r + 1 < rows() ? opensAt(r + 1) : 0;
        for (int l = levels - 1; l >= closeFrom; --l) place(rep.groups()[size_t(l)].footer, r, start[size_t(l)], r);
    }

    void newPage()
    {
        // a page of a report holds a few hundred items: room for them at once, not grown by doubling
        doc.pages.emplace_back().items.reserve(doc.pages.size() > 1 ? doc.pages[doc.pages.size() - 2].items.size() + 16 : 64);
        y = rep.page.top;
        bodyOnPage = false;
        const bool first = doc.pages.size() == 1;
        for (const Band& h : rep.headers())
            if (first || h.repeatOnEveryPage) put(h, y, rows() > 0 ? 0 : -1, 0, rows() - 1);
        // a page further on inside a group of its own: its heads again
        if (ownPages && int(doc.pages.size()) - 1 > pageBase && lastPrinted >= 0) {
            put(ownPages->pageHeader, y, lastPrinted, lastPrinted, lastPrinted);
            bodyOnPage = false;
        }
    }

    void finishPage(bool last)
    {
        if (!last || rep.pageFooterOnLastPage)
            put(rep.pageFooter, paper.height() - rep.page.bottom - rep.pageFooter.height, lastPrinted, 0, lastPrinted);
    }

    void makeRoom(double h)
    {
        if (y + h > bodyBottom + 1e-9 && bodyOnPage) {
            finishPage(false);
            newPage();
        }
    }

    // The band's height for the row (bands of a varying height ask their own).
    double heightOf(const Band& band, int row) const { return band.heightFor ? band.heightFor(Row(q, row)) : band.height; }

    void place(const Band& band, int row, int first, int last)
    {
        const double h = heightOf(band, row);
        if (h <= 0) return;
        makeRoom(h);
        put(band, y, row, first, last);
        bodyOnPage = true;
    }

    // Puts the band's box and items on the current page at height top and moves y below it
    // (page footers stand apart and leave y alone).
    void put(const Band& band, double top, int row, int first, int last)
    {
        const double height = heightOf(band, row);
        if (height <= 0) return;
        Page& page = doc.pages.back();
        const Context ctx(q, Row(q, row), first, last, rows(), int(doc.pages.size()) - pageBase, &numbers);
        const int record = ofRow(band) ? row : -1;
        if (band.background.isValid() || band.frame.any()) {
            PlacedItem box;
            box.rect = QRectF(left, top, width, height);
            box.background = band.background;
            box.frame = band.frame;
            page.items.push_back(std::move(box));
        }
        for (const Item& it : band.items) {
            if (band.heightFor && it.rect.top() >= height - 1e-9) continue;
            PlacedItem p;
            p.rect = it.rect.translated(left, top);
            p.font = it.font;
            p.align = it.alignment;
            p.background = it.backgroundColor;
            p.frame = it.frameLines;
            p.record = record;
            switch (it.kind) {
            case Item::Kind::Label:
                p.text = it.text;
                break;
            case Item::Kind::Field:
                p.text = fieldText(ctx.row(), it);
                break;
            case Item::Kind::Expression:
                p.text = displayText(it.expression(ctx), it.displayMask);
                break;
            }
            if (it.wrapText && !p.text.isEmpty()) {
                placeWrapped(page, std::move(p));
                continue;
            }
            page.items.push_back(std::move(p));
        }
        if (&band != &rep.pageFooter) y = top + height;
    }

    // The detail and the group bands stand for a row (or a group's last one); headers and footers do not.
    bool ofRow(const Band& band) const
    {
        if (&band == &rep.reportFooter || &band == &rep.pageFooter) return false;
        for (const Band& h : rep.headers())
            if (&band == &h) return false;
        return true;
    }

    // A text broken into the lines that fit its item (made smaller while they do not fit its height):
    // the item's box without text, then a line each, in the middle of the item's height.
    static void placeWrapped(Page& page, PlacedItem p)
    {
        const double width = p.rect.width() - 2 * kTextPad;
        QStringList lines = wrapLines(p.text, p.font, width);
        while (lines.size() * lineHeight(p.font) > p.rect.height() && p.font.size > kSmallestWrapped) {
            p.font.size = std::max(kSmallestWrapped, p.font.size - 0.5);
            lines = wrapLines(p.text, p.font, width);
        }
        const double h = lineHeight(p.font);
        double y = p.rect.top() + std::max(0.0, (p.rect.height() - lines.size() * h) / 2);
        PlacedItem box = p;
        box.text.clear();
        page.items.push_back(std::move(box));
        for (const QString& line : lines) {
            PlacedItem l = p;
            l.rect = QRectF(p.rect.left(), y, p.rect.width(), h);
            l.text = line;
            l.background = QColor();
            l.frame = Frame::none();
            page.items.push_back(std::move(l));
            y += h;
        }
    }

    // A field item's text; its column is looked up by name once a layout, not once a row.
    QString fieldText(const Row& row, const Item& it)
    {
        auto at = columns.constFind(&it);
        if (at == columns.cend()) at = columns.insert(&it, row.column(it.field));
        const int c = *at;
        if (row.isNull(c)) return QString();
        if (!it.displayMask.isEmpty()) return displayText(row.num(c), it.displayMask);
        return row.text(c);
    }

    Report& rep;
    Document& doc;
    const db::Query* q;
    int levels = 0;
    bool begun = false; // the first page is started
    bool hungry = false;
    int readyThrough = -1; // rows known to be ready to lay out
    QSizeF paper;
    double left = 0, width = 0, bodyBottom = 0, y = 0;
    bool bodyOnPage = false;
    int lastPrinted = -1;
    int next = 0; // the next row to lay out
    bool finished = false;
    std::vector<int> opens; // per row reached so far
    std::vector<QString> keys; // the group keys of the last row read
    std::vector<int> start; // the first row of each open group
    const Group* ownPages = nullptr; // the group that is a document of its own, being laid out
    int pageBase = 0; // pages before its first one
    QHash<const Item*, int> columns; // field items' columns
    Numbers numbers;
};

Report::Report(db::Query* query) { setQuery(query); }

Report::~Report() { QObject::disconnect(watch_); }

const Document& Report::prepare()
{
    startPreparing();
    prepareMore(0);
    return doc_;
}

void Report::startPreparing()
{
    if (query_ && !query_->isActive()) throw db::DbError(QStringLiteral("Набор данных отчёта не открыт"));
    prepared_ = false;
    layout_ = std::make_unique<Layout>(*this, doc_);
    prepared_ = layout_->done();
}

bool Report::prepareMore(int pages) { return layOut(pages, true); }
bool Report::prepareArrived(int pages) { return layOut(pages, false); }
bool Report::waitingForRows() const { return layout_ && !prepared_ && layout_->starved(); }

bool Report::layOut(int pages, bool wait)
{
    if (!layout_) return prepared_;
    try {
        prepared_ = layout_->run(pages, wait);
    } catch (...) {
        layout_.reset(); // a layout that failed halfway does not go on from there
        throw;
    }
    return prepared_;
}

int Report::pagesReady() const
{
    if (prepared_) return doc_.pageCount();
    return layout_ ? layout_->pagesComplete() : 0;
}

} // namespace report
