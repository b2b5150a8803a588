#pragma once
// Painting the page model: on any paint device (a printer, the preview, a PDF file). Nothing here
// looks at the query or the bands; the pages carry everything.
#include "Page.h"

#include <QString>
#include <functional>
#include <memory>

class QPainter;
class QPrinter;

namespace report {

class ShapedTexts;

// Paints pages one after another, keeping the texts it has shaped for the next page: a report's
// pages repeat the same numbers, marks and captions thousands of times.
class PagePainter {
public:
    PagePainter();
    ~PagePainter();
    PagePainter(const PagePainter&) = delete;
    PagePainter& operator=(const PagePainter&) = delete;

    // The painter's origin is the paper's top-left corner; millimetres are turned into device
    // pixels through the device's resolution (fonts follow the same resolution).
    void paint(QPainter& painter, const Page& page, double lineWidthMm = 0.2);

private:
    std::unique_ptr<ShapedTexts> shapes_;
};

// Told after each page of many with the count done so far; answering false stops the work.
using PageProgress = std::function<bool(int done)>;

// Pages first … last (0-based, last -1: to the end) onto a printer set to the document's paper
// (full page); false when the progress stopped it or the printer could not be opened.
bool paintDocument(QPrinter& printer, const Document& doc, const PageProgress& progress = {}, int first = 0, int last = -1);
void setUpPrinter(QPrinter& printer, const Document& doc);

// Writes the pages to a PDF file without any display, through the report's own writer
// (PdfWriter.h), or Qt's engine for fonts that writer cannot embed. On failure returns false and
// says why; stopped by the progress it returns false with nothing to say. Either way no file is left.
bool writePdf(const Document& doc, const QString& path, QString* error = nullptr, const PageProgress& progress = {});

enum class PreviewZoom { WholePage, PageWidth };

} // namespace report
