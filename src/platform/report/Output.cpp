#include "Output.h"

#include <QFile>
#include <QGlyphRun>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextLayout>
#include <unordered_map>

namespace report {

namespace {

QFont qfont(const Font& f)
{
    QFont q(f.family);
    q.setPointSizeF(f.size);
    q.setBold(f.bold);
    q.setItalic(f.italic);
    return q;
}

QPageLayout pageLayout(const Document& doc)
{
    return QPageLayout(QPageSize(QPageSize::A4),
                       doc.orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace

// Texts shaped once per font and resolution: a report's pages repeat the same numbers, marks and
// captions thousands of times, and shaping each one again was most of the time a page took.
class ShapedTexts {
public:
    struct Shape {
        QList<QGlyphRun> runs;   // positioned from the line's top-left corner
        double width = 0, height = 0;
    };
    const Shape& get(const QFont& font, QPaintDevice* dev, const QString& text)
    {
        const int dpiX = dev->logicalDpiX(), dpiY = dev->logicalDpiY();
        if (!current_ || font != font_ || dpiX != dpiX_ || dpiY != dpiY_) {
            // a new font or resolution: the shapes made before stay, kept by both
            font_ = font;
            dpiX_ = dpiX;
            dpiY_ = dpiY;
            current_ = &byFont_[QStringLiteral("%1@%2x%3").arg(font.key()).arg(dpiX).arg(dpiY)];
        }
        auto it = current_->find(text);
        if (it != current_->end()) return it->second;
        if (current_->size() >= 50000) current_->clear();   // bounded: a few tens of megabytes at most
        Shape shape;
        QTextLayout layout(text, font, dev);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        if (line.isValid()) {
            shape.width = line.naturalTextWidth();
            shape.height = line.height();
        }
        shape.runs = layout.glyphRuns();
        return current_->emplace(text, std::move(shape)).first->second;
    }

private:
    QFont font_;
    int dpiX_ = 0, dpiY_ = 0;
    std::unordered_map<QString, Shape>* current_ = nullptr;
    std::unordered_map<QString, std::unordered_map<QString, Shape>> byFont_;
};

namespace {

void paintPage(QPainter& p, const Page& page, double lineWidthMm, ShapedTexts& shapes)
{
    QPaintDevice* dev = p.device();
    const double sx = dev->logicalDpiX() / 25.4, sy = dev->logicalDpiY() / 25.4;
    const double pad = 0.5 * sx;          // text keeps half a millimetre from a cell's side
    auto px = [&](const QRectF& mm) {
        return QRectF(mm.x() * sx, mm.y() * sy, mm.width() * sx, mm.height() * sy);
    };
    QPen pen(Qt::black);
    pen.setWidthF(lineWidthMm * sx);
    pen.setCapStyle(Qt::SquareCap);

    Font current;
    bool fontSet = false;
    QFont font;
    for (const PlacedItem& it : page.items) {
        const QRectF r = px(it.rect);
        if (it.background.isValid()) p.fillRect(r, it.background);
        if (!it.text.isEmpty()) {
            if (!fontSet || !(current == it.font)) {
                font = qfont(it.font);
                p.setFont(font);
                current = it.font;
                fontSet = true;
            }
            p.setPen(Qt::black);
            const QRectF textRect = r.adjusted(pad, 0, -pad, 0);
            const ShapedTexts::Shape& shape = shapes.get(font, dev, it.text);
            // single line, centred vertically; left, centred or right within the cell's padding
            const double x = it.align == Align::Center ? textRect.left() + (textRect.width() - shape.width) / 2
                             : it.align == Align::Right ? textRect.right() - shape.width
                                                        : textRect.left();
            const QPointF origin(x, textRect.top() + (textRect.height() - shape.height) / 2);
            const bool fits = shape.width <= textRect.width();
            if (!fits) {
                // A text longer than its cell is cut at the cell's edges, as on the form.
                p.save();
                p.setClipRect(r);
            }
            for (const QGlyphRun& run : shape.runs) p.drawGlyphRun(origin, run);
            if (!fits) p.restore();
        }
        if (it.frame.any()) {
            p.setPen(pen);
            if (it.frame.top) p.drawLine(r.topLeft(), r.topRight());
            if (it.frame.bottom) p.drawLine(r.bottomLeft(), r.bottomRight());
            if (it.frame.left) p.drawLine(r.topLeft(), r.bottomLeft());
            if (it.frame.right) p.drawLine(r.topRight(), r.bottomRight());
        }
    }
}

} // namespace

PagePainter::PagePainter() : shapes_(std::make_unique<ShapedTexts>()) {}
PagePainter::~PagePainter() = default;

void PagePainter::paint(QPainter& p, const Page& page, double lineWidthMm) { paintPage(p, page, lineWidthMm, *shapes_); }

void paintPage(QPainter& p, const Page& page, double lineWidthMm)
{
    ShapedTexts shapes;
    paintPage(p, page, lineWidthMm, shapes);
}

void setUpPrinter(QPrinter& printer, const Document& doc)
{
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout(doc));
}

bool paintDocument(QPrinter& printer, const Document& doc, const PageProgress& progress, int first, int last)
{
    if (last < 0 || last >= doc.pageCount()) last = doc.pageCount() - 1;
    QPainter p;
    if (!p.begin(&printer)) return false;
    ShapedTexts shapes;
    for (int i = first; i <= last; ++i) {
        if (i > first) printer.newPage();
        paintPage(p, doc.pages[size_t(i)], doc.lineWidth, shapes);
        if (progress && !progress(i - first + 1)) {
            p.end();
            return false;
        }
    }
    p.end();
    return true;
}

bool writePdf(const Document& doc, const QString& path, QString* error, const PageProgress& progress)
{
    // Written beside the target first, so a failed write leaves no half a file under its name.
    const QString temp = path + QStringLiteral(".part");
    {
        QPdfWriter pdf(temp);
        pdf.setResolution(600);
        pdf.setPageLayout(pageLayout(doc));
        pdf.setCreator(QStringLiteral("orbis-tabel"));
        QPainter p;
        if (!p.begin(&pdf)) {
            if (error) *error = QStringLiteral("Не удалось создать файл \"%1\"").arg(path);
            QFile::remove(temp);
            return false;
        }
        ShapedTexts shapes;
        for (size_t i = 0; i < doc.pages.size(); ++i) {
            if (i > 0) pdf.newPage();
            paintPage(p, doc.pages[i], doc.lineWidth, shapes);
            if (progress && !progress(int(i) + 1)) {
                p.end();
                QFile::remove(temp);
                if (error) error->clear();
                return false;
            }
        }
        p.end();
    }
    QFile::remove(path);
    if (!QFile::rename(temp, path)) {
        if (error) *error = QStringLiteral("Не удалось записать файл \"%1\"").arg(path);
        QFile::remove(temp);
        return false;
    }
    return true;
}

} // namespace report
