/*
 * Reads the numbers a PDF font description needs from a TrueType font's tables, and builds a
 * smaller font file that keeps only the wanted glyphs' outlines. Both entry points get tables
 * through the FontTables callback and read them with bounds-checked big-endian helpers, so a short
 * or damaged table yields zeros instead of reads past its end. glyphOffsets checks that `loca` and
 * `glyf` agree: readTrueTypeFacts rejects a font that fails this check, and trueTypeSubset uses
 * the offsets to copy outlines. The subset keeps every glyph number, empties unused glyphs, and
 * writes a new `loca` with four-byte offsets and a new table directory.
 */
#include "TrueTypeSubset.h"

#include <algorithm>
#include <map>
#include <string>

namespace report {

namespace {

// An offset outside the array reads as 0, so callers can read fields of a short table without
// checking its size first.
quint16 u16(const QByteArray& b, int at)
{
    if (at < 0 || at + 2 > b.size()) return 0;
    return quint16((uchar(b[at]) << 8) | uchar(b[at + 1]));
}
qint16 s16(const QByteArray& b, int at) { return qint16(u16(b, at)); }
quint32 u32(const QByteArray& b, int at)
{
    if (at < 0 || at + 4 > b.size()) return 0;
    return (quint32(uchar(b[at])) << 24) | (quint32(uchar(b[at + 1])) << 16) | (quint32(uchar(b[at + 2])) << 8) | uchar(b[at + 3]);
}

void put16(QByteArray& b, quint16 v)
{
    b.append(char(v >> 8));
    b.append(char(v & 0xff));
}
void put32(QByteArray& b, quint32 v)
{
    put16(b, quint16(v >> 16));
    put16(b, quint16(v & 0xffff));
}
void set16(QByteArray& b, int at, quint16 v)
{
    b[at] = char(v >> 8);
    b[at + 1] = char(v & 0xff);
}
void set32(QByteArray& b, int at, quint32 v)
{
    set16(b, at, quint16(v >> 16));
    set16(b, at + 2, quint16(v & 0xffff));
}

QByteArray table(const FontTables& tables, const char* tag)
{
    // The tag is copied into exactly four chars; the callback never sees the literal's terminator.
    const char t[4] = {tag[0], tag[1], tag[2], tag[3]};
    return tables(t);
}

// Where each glyph's outline starts and ends in `glyf` (glyphCount + 1 offsets); empty when the
// tables do not agree.
std::vector<quint32> glyphOffsets(const QByteArray& head, const QByteArray& loca, const QByteArray& glyf, int glyphCount)
{
    std::vector<quint32> at(size_t(glyphCount) + 1);
    // The head field at byte 50 picks the loca format: 1 means 32-bit byte offsets, anything else
    // means 16-bit entries holding half the byte offset.
    const bool longOffsets = s16(head, 50) == 1;
    if (loca.size() < (glyphCount + 1) * (longOffsets ? 4 : 2)) return {};
    for (int g = 0; g <= glyphCount; ++g) {
        // Short format example: a stored 0x0010 gives byte offset 32.
        at[size_t(g)] = longOffsets ? u32(loca, 4 * g) : quint32(u16(loca, 2 * g)) * 2;
        // Offsets must never fall and must stay within glyf; one bad offset empties the whole
        // result, and callers then treat the font as unreadable.
        if (at[size_t(g)] > quint32(glyf.size()) || (g > 0 && at[size_t(g)] < at[size_t(g) - 1])) return {};
    }
    return at;
}

// Adds the table as big-endian 32-bit words with wrap-around, padding the last partial word with
// zero bytes: bytes 01 02 03 04 05 sum to 0x01020304 + 0x05000000.
quint32 checksum(const QByteArray& t)
{
    quint32 sum = 0;
    for (int i = 0; i < t.size(); i += 4) {
        quint32 word = 0;
        for (int k = 0; k < 4; ++k) word = (word << 8) | (i + k < t.size() ? uchar(t[i + k]) : 0);
        sum += word;
    }
    return sum;
}

} // namespace

bool readTrueTypeFacts(const FontTables& tables, TrueTypeFacts& f)
{
    const QByteArray head = table(tables, "head"), hhea = table(tables, "hhea"), maxp = table(tables, "maxp"), hmtx = table(tables, "hmtx"),
                     glyf = table(tables, "glyf"), loca = table(tables, "loca");
    // Each minimum size covers the furthest fixed field read below: head up to byte 53, hhea up to
    // 35, maxp up to 5.
    if (head.size() < 54 || hhea.size() < 36 || maxp.size() < 6 || glyf.isEmpty() || loca.isEmpty()) return false;
    f.unitsPerEm = u16(head, 18);
    f.xMin = s16(head, 36);
    f.yMin = s16(head, 38);
    f.xMax = s16(head, 40);
    f.yMax = s16(head, 42);
    f.glyphCount = u16(maxp, 4);
    f.ascent = s16(hhea, 4);
    f.descent = s16(hhea, 6);
    const int metrics = u16(hhea, 34);
    if (f.unitsPerEm <= 0 || f.glyphCount <= 0 || metrics <= 0 || hmtx.size() < 4 * metrics) return false;
    if (glyphOffsets(head, loca, glyf, f.glyphCount).empty()) return false;
    f.advances.resize(size_t(f.glyphCount));
    // Glyphs past the count of long metrics reuse the last advance: with 3 metrics, glyph 5 reads
    // entry 2 at byte 8.
    for (int g = 0; g < f.glyphCount; ++g) f.advances[size_t(g)] = u16(hmtx, 4 * std::min(g, metrics - 1));
    const QByteArray os2 = table(tables, "OS/2");
    // Cap height is read at byte 88 only from OS/2 version 2 or later; an older or shorter table
    // falls back to the ascent.
    f.capHeight = os2.size() >= 90 && u16(os2, 0) >= 2 ? s16(os2, 88) : f.ascent;
    const QByteArray post = table(tables, "post");
    // The angle is a signed 16.16 fixed number: 0xFFF40000 gives -12.0.
    f.italicAngle = post.size() >= 8 ? double(qint32(u32(post, 4))) / 65536.0 : 0;

    // kerning pairs: the horizontal subtables of format 0 (a font without them is not kerned)
    const QByteArray kern = table(tables, "kern");
    f.kerning.clear();
    // Only kern version 0 is read; each subtable starts with six bytes: version, length and
    // coverage.
    if (kern.size() >= 4 && u16(kern, 0) == 0) {
        int p = 4;
        for (int t = 0, subtables = u16(kern, 2); t < subtables && p + 6 <= kern.size(); ++t) {
            const int length = u16(kern, p + 2), coverage = u16(kern, p + 4);
            // Coverage must have bit 0 set, bits 1 and 2 clear, and 0 in its high byte; other
            // subtables are skipped by their length.
            const bool horizontal = (coverage & 0x1) && !(coverage & 0x6) && (coverage >> 8) == 0;
            if (horizontal && p + 14 <= kern.size()) {
                const int pairs = u16(kern, p + 6);
                // Pairs begin 14 bytes into the subtable. Each pair is six bytes: left glyph 3 and
                // right glyph 7 give key 0x00030007. A later duplicate pair overwrites the earlier
                // one.
                for (int i = 0, at = p + 14; i < pairs && at + 6 <= kern.size(); ++i, at += 6)
                    f.kerning[(quint32(u16(kern, at)) << 16) | u16(kern, at + 2)] = s16(kern, at + 4);
            }
            // A length under six would not move past the header, so the walk stops instead of
            // reading the same bytes again.
            if (length < 6) break;
            p += length;
        }
    }
    return true;
}

QByteArray trueTypeSubset(const FontTables& tables, const std::vector<bool>& used)
{
    QByteArray head = table(tables, "head");
    const QByteArray maxp = table(tables, "maxp"), loca = table(tables, "loca"), glyf = table(tables, "glyf");
    if (head.size() < 54 || maxp.size() < 6) return {};
    const int glyphCount = u16(maxp, 4);
    const std::vector<quint32> at = glyphOffsets(head, loca, glyf, glyphCount);
    if (at.empty()) return {};

    // the glyphs kept: those used, glyph 0 (drawn for a missing one), and the parts of composites
    std::vector<bool> keep(size_t(glyphCount), false);
    std::vector<int> todo;
    // Each glyph is marked and queued at most once, so parts shared by several composites, or
    // loops between them, are not scanned twice. Numbers outside the font are ignored, so `used`
    // may be longer or shorter than the glyph count.
    auto want = [&](int g) {
        if (g >= 0 && g < glyphCount && !keep[size_t(g)]) {
            keep[size_t(g)] = true;
            todo.push_back(g);
        }
    };
    want(0);
    for (size_t g = 0; g < used.size(); ++g)
        if (used[g]) want(int(g));
    while (!todo.empty()) {
        const int g = todo.back();
        todo.pop_back();
        const int start = int(at[size_t(g)]), end = int(at[size_t(g) + 1]);
        // A negative contour count marks a composite; an outline shorter than its 10-byte header
        // has no parts to scan.
        if (end - start < 10 || s16(glyf, start) >= 0) continue; // empty or simple
        // a composite: its parts, each a flag word, a glyph number and its placement
        int p = start + 10;
        for (;;) {
            if (p + 4 > end) break;
            const quint16 flags = u16(glyf, p);
            want(u16(glyf, p + 2));
            // After the 4 bytes of flags and glyph number come the arguments: two words when
            // 0x0001 is set, two bytes otherwise. Then the scale: 2 bytes for 0x0008, 4 for
            // 0x0040, 8 for 0x0080. Bit 0x0020 says another part follows.
            p += 4 + ((flags & 0x0001) ? 4 : 2);
            if (flags & 0x0008) p += 2;
            else if (flags & 0x0040) p += 4;
            else if (flags & 0x0080) p += 8;
            if (!(flags & 0x0020)) break;
        }
    }

    QByteArray newGlyf, newLoca;
    newLoca.reserve((glyphCount + 1) * 4);
    // Every glyph gets a loca entry, so numbers stay put; a dropped glyph gets the same offset as
    // the next one, which makes it empty. Each kept outline is padded to four bytes: a kept
    // 10-byte glyph 0 puts glyph 1 at offset 12.
    for (int g = 0; g < glyphCount; ++g) {
        put32(newLoca, quint32(newGlyf.size()));
        if (keep[size_t(g)]) {
            newGlyf.append(glyf.constData() + at[size_t(g)], qsizetype(at[size_t(g) + 1] - at[size_t(g)]));
            while (newGlyf.size() % 4) newGlyf.append('\0');
        }
    }
    put32(newLoca, quint32(newGlyf.size()));
    set32(head, 8, 0); // the whole file's checksum: not needed inside a PDF
    // Matches the four-byte entries put32 wrote into newLoca.
    set16(head, 50, 1); // offsets of four bytes

    std::map<std::string, QByteArray> out; // by tag: the table directory is sorted
    out["head"] = head;
    out["loca"] = newLoca;
    out["glyf"] = newGlyf;
    for (const char* tag : {"hhea", "hmtx", "maxp", "cvt ", "fpgm", "prep"}) {
        QByteArray t = table(tables, tag);
        if (!t.isEmpty()) out[tag] = std::move(t);
    }
    // Directory search fields from the table count: 9 tables give power 8 and log2 3, so
    // searchRange 128 and rangeShift 144 - 128 = 16.
    const int n = int(out.size());
    int power = 1, log2 = 0;
    while (power * 2 <= n) {
        power *= 2;
        ++log2;
    }
    QByteArray file;
    put32(file, 0x00010000);
    put16(file, quint16(n));
    put16(file, quint16(power * 16));
    put16(file, quint16(log2));
    put16(file, quint16(n * 16 - power * 16));
    // Table data starts after the 12-byte header and the 16-byte entries. Each offset moves by the
    // length rounded up to four, which matches the padding the second loop appends.
    quint32 offset = quint32(12 + 16 * n);
    for (const auto& [tag, t] : out) {
        file.append(tag.data(), 4);
        put32(file, checksum(t));
        put32(file, offset);
        put32(file, quint32(t.size()));
        offset += quint32((t.size() + 3) / 4 * 4);
    }
    for (const auto& [tag, t] : out) {
        file.append(t);
        while (file.size() % 4) file.append('\0');
    }
    return file;
}

} // namespace report
