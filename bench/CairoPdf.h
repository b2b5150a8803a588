#pragma once
// The report's pages through cairo's PDF surface, for bench_pdf to measure beside the report's own
// writer: the same backgrounds, texts (cairo's glyphs of the same font files, each text shaped
// once) and lines, one page after another. Built only where cairo's development files are found.
#include "platform/report/Page.h"

#include <QString>

namespace bench {

bool writeCairoPdf(const report::Document& doc, const QString& path);

} // namespace bench
