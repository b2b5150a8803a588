#pragma once
// Painting the page model: on any paint device (a printer, the print preview, a PDF file).
// Nothing here looks at the query or the bands; the pages carry everything.
#include "Page.h"

#include <QString>

class QPainter;
class QPrinter;
class QPrintPreviewDialog;
class QWidget;

namespace report {

// Paints one page; the painter's origin is the paper's top-left corner and millimetres are
// turned into device pixels through the device's resolution (fonts follow the same resolution).
void paintPage(QPainter& painter, const Page& page, double lineWidthMm = 0.2);

// Every page, one after another, onto a printer set to the document's paper (full page).
void paintDocument(QPrinter& printer, const Document& doc);
void setUpPrinter(QPrinter& printer, const Document& doc);

// Writes the pages to a PDF file without any display. On failure returns false and says why.
bool writePdf(const Document& doc, const QString& path, QString* error = nullptr);

enum class PreviewZoom { WholePage, PageWidth };

// The standard print preview of the pages, maximised, at the zoom asked for; the user prints
// from it or saves a PDF ("Сохранить в PDF"). Shown modally through ui::showModal.
void showPreview(const Document& doc, PreviewZoom zoom, QWidget* parent = nullptr,
                 const QString& title = QString());

} // namespace report
