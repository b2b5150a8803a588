#include "Output.h"

#include "Report.h"
#include "platform/ui/Modal.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QMessageBox>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QToolBar>
#include <optional>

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

Qt::Alignment qalign(Align a)
{
    switch (a) {
    case Align::Center: return Qt::AlignHCenter;
    case Align::Right: return Qt::AlignRight;
    case Align::Left: break;
    }
    return Qt::AlignLeft;
}

QPageLayout pageLayout(const Document& doc)
{
    return QPageLayout(QPageSize(QPageSize::A4),
                       doc.orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace

void paintPage(QPainter& p, const Page& page, double lineWidthMm)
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
    std::optional<QFontMetricsF> metrics;
    for (const PlacedItem& it : page.items) {
        const QRectF r = px(it.rect);
        if (it.background.isValid()) p.fillRect(r, it.background);
        if (!it.text.isEmpty()) {
            if (!fontSet || !(current == it.font)) {
                p.setFont(qfont(it.font));
                metrics.emplace(p.font(), dev);
                current = it.font;
                fontSet = true;
            }
            p.setPen(Qt::black);
            const QRectF textRect = r.adjusted(pad, 0, -pad, 0);
            const int flags = int(qalign(it.align) | Qt::AlignVCenter | Qt::TextSingleLine);
            if (metrics->horizontalAdvance(it.text) <= textRect.width()) {
                p.drawText(textRect, flags, it.text);
            } else {
                // A text longer than its cell is cut at the cell's edges, as on the form.
                p.save();
                p.setClipRect(r);
                p.drawText(textRect, flags, it.text);
                p.restore();
            }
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

void setUpPrinter(QPrinter& printer, const Document& doc)
{
    printer.setFullPage(true);
    printer.setPageLayout(pageLayout(doc));
}

void paintDocument(QPrinter& printer, const Document& doc)
{
    QPainter p;
    if (!p.begin(&printer)) return;
    for (size_t i = 0; i < doc.pages.size(); ++i) {
        if (i > 0) printer.newPage();
        paintPage(p, doc.pages[i], doc.lineWidth);
    }
    p.end();
}

bool writePdf(const Document& doc, const QString& path, QString* error)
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
        for (size_t i = 0; i < doc.pages.size(); ++i) {
            if (i > 0) pdf.newPage();
            paintPage(p, doc.pages[i], doc.lineWidth);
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

void showPreview(const Document& doc, PreviewZoom zoom, QWidget* parent, const QString& title)
{
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer, doc);
    QPrintPreviewDialog dlg(&printer, parent);
    dlg.setObjectName(QStringLiteral("ReportPreview"));
    dlg.setWindowTitle(title.isEmpty() ? QStringLiteral("Предварительный просмотр") : title);
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg,
                     [&doc](QPrinter* pr) { paintDocument(*pr, doc); });

    if (auto* preview = dlg.findChild<QPrintPreviewWidget*>()) {
        const char* action = zoom == PreviewZoom::WholePage ? "fitPageAction" : "fitWidthAction";
        if (auto* a = dlg.findChild<QAction*>(QString::fromLatin1(action)))
            a->trigger();
        preview->setZoomMode(zoom == PreviewZoom::WholePage ? QPrintPreviewWidget::FitInView
                                                             : QPrintPreviewWidget::FitToWidth);
    }
    // Saving goes straight to a PDF file of the same pages.
    if (auto* bar = dlg.findChild<QToolBar*>()) {
        bar->addSeparator();
        QAction* save = bar->addAction(QStringLiteral("Сохранить в PDF"));
        save->setObjectName(QStringLiteral("savePdfAction"));
        QObject::connect(save, &QAction::triggered, &dlg, [&dlg, &doc] {
            QString path = QFileDialog::getSaveFileName(&dlg, QStringLiteral("Сохранить в PDF"), QString(),
                                                        QStringLiteral("PDF (*.pdf)"));
            if (path.isEmpty()) return;
            if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".pdf");
            QString error;
            if (!writePdf(doc, path, &error))
                QMessageBox::critical(&dlg, QStringLiteral("Ошибка"), error);
        });
    }
    dlg.setWindowState(dlg.windowState() | Qt::WindowMaximized);
    ui::showModal(&dlg);
}

// ---- the report's own shortcuts ----------------------------------------------------------------

void Report::preview(QWidget* parent)
{
    if (!prepared_) prepare();
    showPreview(doc_, zoom == Zoom::WholePage ? PreviewZoom::WholePage : PreviewZoom::PageWidth, parent, title);
}

bool Report::savePdf(const QString& path, QString* error)
{
    if (!prepared_) prepare();
    return writePdf(doc_, path, error);
}

} // namespace report
