#pragma once
// A TrueType font cut down to the glyphs a document uses, for embedding in a PDF. Glyph numbers
// stay as they are (the PDF's text names glyphs by number): the glyphs not used are left empty, the
// tables a PDF viewer needs to draw the rest are kept, the others dropped.
#include <QByteArray>
#include <functional>
#include <unordered_map>
#include <vector>

namespace report {

// The font's tables by their four-letter tag; an empty array for a table the font does not have.
using FontTables = std::function<QByteArray(const char tag[4])>;

struct TrueTypeFacts {
    int unitsPerEm = 0;
    int glyphCount = 0;
    int xMin = 0, yMin = 0, xMax = 0, yMax = 0; // the font's box, in font units
    int ascent = 0, descent = 0, capHeight = 0; // font units, descent below zero
    double italicAngle = 0;
    std::vector<int> advances; // per glyph, font units
    // The horizontal kerning of the font's `kern` table: (left glyph << 16 | right glyph) to the
    // font units the right one moves.
    std::unordered_map<quint32, int> kerning;
};

// Reads what a PDF says of the font; false when it is no TrueType font (no outlines in `glyf`, a
// font of PostScript outlines, a damaged table).
bool readTrueTypeFacts(const FontTables& tables, TrueTypeFacts& facts);

// The font file with only the glyphs marked in `used` (and glyph 0, and the parts composite glyphs
// are made of); empty when the font's tables cannot be read.
QByteArray trueTypeSubset(const FontTables& tables, const std::vector<bool>& used);

} // namespace report
