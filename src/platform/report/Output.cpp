#include "Output.h"

#include "PdfWriter.h"
#include "TextKey.h"

#include <QFile>
#include <QGlyphRun>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRawFont>
#include <QPrinter>
#include <QTextLayout>
#include <QVarLengthArray>
#include <cmath>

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
    return QPageLayout(QPageSize(QPageSize::A4), doc.orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace

// Texts shaped once per font and resolution: a report's pages repeat the same numbers, marks and
// captions thousands of times, and shaping each one again was most of the time a page took.
// On a printer or in a PDF glyphs stand on whole device pixels: invisible at that resolution, and a
// PDF then writes each glyph's step as a whole number instead of one with seven decimals.
class ShapedTexts {
public:
    struct Shape {
        QList<QGlyphRun> runs; // positioned from the line's top-left corner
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
        TextKey key(text);
        auto it = current_->constFind(key);
        if (it != current_->constEnd()) return *it;
        if (current_->size() >= 50000) current_->clear(); // bounded: a few tens of megabytes at most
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
        if (dpiX >= 300) { // a printer or a PDF; on a screen a whole pixel is too coarse a step
            for (QGlyphRun& run : shape.runs) {
                QList<QPointF> at = run.positions();
                for (QPointF& pt : at) pt = QPointF(std::round(pt.x()), std::round(pt.y()));
                run.setPositions(at);
            }
        }
        return *current_->insert(std::move(key), std::move(shape));
    }

private:
    QFont font_;
    int dpiX_ = 0, dpiY_ = 0;
    QHash<TextKey, Shape>* current_ = nullptr;
    QHash<QString, QHash<TextKey, Shape>> byFont_;
};

namespace {

// Backgrounds first, then texts, then lines, each kind with its pen and brush set once: a PDF
// writes the whole drawing state again at every change of pen or brush, and changing them for
// every cell made the pages several times longer. Lines come last, so a cell's background never
// hides a neighbour's frame.
void paintPage(QPainter& p, const Page& page, double lineWidthMm, ShapedTexts& shapes)
{
    QPaintDevice* dev = p.device();
    const double sx = dev->logicalDpiX() / 25.4, sy = dev->logicalDpiY() / 25.4;
    const double pad = 0.5 * sx; // text keeps half a millimetre from a cell's side
    auto px = [&](const QRectF& mm) { return QRectF(mm.x() * sx, mm.y() * sy, mm.width() * sx, mm.height() * sy); };

    // backgrounds, in the order they stand (a white cell on a grey band), a colour's run at once
    p.setPen(Qt::NoPen);
    QVarLengthArray<QRectF, 64> fills;
    QColor fillColour;
    auto flush = [&] {
        if (fills.isEmpty()) return;
        p.setBrush(fillColour);
        p.drawRects(fills.constData(), int(fills.size()));
        fills.clear();
    };
    for (const PlacedItem& it : page.items) {
        if (!it.background.isValid()) continue;
        if (it.background != fillColour) {
            flush();
            fillColour = it.background;
        }
        fills.append(px(it.rect));
    }
    flush();
    p.setBrush(Qt::NoBrush);

    // texts: the glyphs of one font go out together, cell after cell, as one run (a PDF writes a
    // text object and the drawing state for every run)
    p.setPen(Qt::black);
    QRawFont runFont;
    QList<quint32> glyphs;
    QList<QPointF> positions;
    auto flushRun = [&] {
        if (glyphs.isEmpty()) return;
        QGlyphRun run;
        run.setRawFont(runFont);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        p.drawGlyphRun(QPointF(0, 0), run);
        glyphs.clear();
        positions.clear();
    };
    Font current;
    bool fontSet = false;
    QFont font;
    for (const PlacedItem& it : page.items) {
        if (it.text.isEmpty()) continue;
        if (!fontSet || !(current == it.font)) {
            font = qfont(it.font);
            current = it.font;
            fontSet = true;
        }
        const QRectF r = px(it.rect);
        const QRectF textRect = r.adjusted(pad, 0, -pad, 0);
        const ShapedTexts::Shape& shape = shapes.get(font, dev, it.text);
        // single line, centred vertically; left, centred or right within the cell's padding
        const double x = it.align == Align::Center  ? textRect.left() + (textRect.width() - shape.width) / 2
                         : it.align == Align::Right ? textRect.right() - shape.width
                                                    : textRect.left();
        const QPointF origin(std::round(x), std::round(textRect.top() + (textRect.height() - shape.height) / 2));
        if (shape.width > textRect.width()) {
            // A text longer than its cell is cut at the cell's edges, as on the form.
            flushRun();
            p.save();
            p.setClipRect(r);
            for (const QGlyphRun& run : shape.runs) p.drawGlyphRun(origin, run);
            p.restore();
            continue;
        }
        for (const QGlyphRun& run : shape.runs) {
            if (run.rawFont() != runFont) {
                flushRun();
                runFont = run.rawFont();
            }
            glyphs.append(run.glyphIndexes());
            for (const QPointF& pt : run.positions()) positions.append(pt + origin);
        }
    }
    flushRun();

    // frame lines, all in one go
    QVarLengthArray<QLineF, 256> lines;
    for (const PlacedItem& it : page.items) {
        if (!it.frame.any()) continue;
        const QRectF r = px(it.rect);
        if (it.frame.top) lines.append(QLineF(r.topLeft(), r.topRight()));
        if (it.frame.bottom) lines.append(QLineF(r.bottomLeft(), r.bottomRight()));
        if (it.frame.left) lines.append(QLineF(r.topLeft(), r.bottomLeft()));
        if (it.frame.right) lines.append(QLineF(r.topRight(), r.bottomRight()));
    }
    if (!lines.isEmpty()) {
        QPen pen(Qt::black);
        pen.setWidthF(lineWidthMm * sx);
        pen.setCapStyle(Qt::SquareCap);
        p.setPen(pen);
        p.drawLines(lines.constData(), int(lines.size()));
    }
}

} // namespace

PagePainter::PagePainter() : shapes_(std::make_unique<ShapedTexts>()) {}
PagePainter::~PagePainter() = default;

void PagePainter::paint(QPainter& p, const Page& page, double lineWidthMm) { paintPage(p, page, lineWidthMm, *shapes_); }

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

namespace {

// Qt's own PDF engine over the same painting as the printer's: for pages whose fonts the report's
// writer cannot embed (fonts of PostScript outlines).
bool paintPdf(const Document& doc, const QString& file, const PageProgress& progress, bool& stopped)
{
    stopped = false;
    QPdfWriter pdf(file);
    pdf.setResolution(600);
    pdf.setPageLayout(pageLayout(doc));
    pdf.setCreator(QStringLiteral("orbis-tabel"));
    QPainter p;
    if (!p.begin(&pdf)) return false;
    ShapedTexts shapes;
    for (size_t i = 0; i < doc.pages.size(); ++i) {
        if (i > 0) pdf.newPage();
        paintPage(p, doc.pages[i], doc.lineWidth, shapes);
        if (progress && !progress(int(i) + 1)) {
            p.end();
            stopped = true;
            return false;
        }
    }
    return p.end();
}

} // namespace

bool writePdf(const Document& doc, const QString& path, QString* error, const PageProgress& progress)
{
    // Written beside the target first, so a failed write leaves no half a file under its name.
    const QString temp = path + QStringLiteral(".part");
    auto failed = [&](const QString& why) {
        QFile::remove(temp);
        if (error) *error = why;
        return false;
    };
    QFile file(temp);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return failed(QStringLiteral("Не удалось создать файл \"%1\"").arg(path));
    const PdfOutcome outcome = writePdfPages(doc, file, progress);
    const bool flushed = file.flush();
    file.close();
    switch (outcome) {
    case PdfOutcome::Written:
        if (!flushed) return failed(QStringLiteral("Не удалось записать файл \"%1\"").arg(path));
        break;
    case PdfOutcome::Stopped:
        return failed(QString());
    case PdfOutcome::Failed:
        return failed(QStringLiteral("Не удалось записать файл \"%1\"").arg(path));
    case PdfOutcome::FontNotEmbeddable:
        bool stopped = false;
        if (!paintPdf(doc, temp, progress, stopped))
            return failed(stopped ? QString() : QStringLiteral("Не удалось создать файл \"%1\"").arg(path));
        break;
    }
    QFile::remove(path);
    if (!QFile::rename(temp, path)) return failed(QStringLiteral("Не удалось записать файл \"%1\"").arg(path));
    return true;
}

} // namespace report
