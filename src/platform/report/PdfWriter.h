#pragma once
// The PDF of a prepared report, written by the report engine itself. A report's pages are the
// same few texts, boxes and lines thousands of times over, and a general painting engine spent
// most of a month's PDF on what such pages do not need (a move for every glyph, the drawing state
// again and again, compressing harder than it pays). Here every text is one text object of its
// glyphs, each font file is embedded once with the glyphs the pages use, and the pages' streams
// are deflated at level 1 on the other cores while the next pages are written.
#include "Output.h"
#include "Page.h"

#include <QString>

class QIODevice;

namespace report {

enum class PdfOutcome {
    Written,
    Stopped, // the progress answered false
    Failed, // the device refused to be written
    FontNotEmbeddable, // a font of the pages is not TrueType: Qt's engine must write this one
};

// Writes every page of the document to the device (open for writing). The texts read back as
// text (each font carries the characters of its glyphs). On any outcome but Written the device
// holds a partial file, which the caller discards; `error` says why it failed.
PdfOutcome writePdfPages(const Document& doc, QIODevice& out, const PageProgress& progress = {}, QString* error = nullptr);

} // namespace report
