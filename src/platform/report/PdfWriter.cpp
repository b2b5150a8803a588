#include "PdfWriter.h"

#include "TextKey.h"
#include "TrueTypeSubset.h"

#include <QDateTime>
#include <QFont>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QIODevice>
#include <QImage>
#include <QRawFont>
#include <QRegularExpression>
#include <QTextLayout>
#include <QThread>
#include <QVarLengthArray>

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace report {

namespace {

constexpr double kPtPerMm = 72.0 / 25.4;
constexpr double kTextPad = 0.5; // mm between a text and its cell's sides, as on screen
constexpr double kDotsPerMm = 600 / 25.4; // the resolution the layout measured texts at

// ---- numbers and bytes as a PDF writes them -------------------------------------------------

// A number with at most two decimals (a hundredth of a point is a thirtieth of a dot at 1200 dpi),
// no exponent, no trailing zeros: the pages hold a million of them, so no printf.
void putNumber(std::string& s, double v)
{
    long long n = std::llround(v * 100);
    if (n < 0) {
        s += '-';
        n = -n;
    }
    char digits[24];
    int len = 0;
    long long whole = n / 100;
    do {
        digits[len++] = char('0' + whole % 10);
        whole /= 10;
    } while (whole);
    while (len) s += digits[--len];
    const int cents = int(n % 100);
    if (cents) {
        s += '.';
        s += char('0' + cents / 10);
        if (cents % 10) s += char('0' + cents % 10);
    }
}

void putHex4(std::string& s, unsigned v)
{
    static const char hex[] = "0123456789ABCDEF";
    s += hex[(v >> 12) & 15];
    s += hex[(v >> 8) & 15];
    s += hex[(v >> 4) & 15];
    s += hex[v & 15];
}

std::string deflated(const char* data, size_t size, int level)
{
    uLongf packedSize = compressBound(uLong(size));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(data), uLong(size), level) != Z_OK)
        return {};
    packed.resize(packedSize);
    return packed;
}

// ---- fonts ------------------------------------------------------------------------------------

// One font file the pages draw with: embedded once, with the glyphs used and the characters each
// stands for (so that the text can be copied and searched).
struct FontFile {
    static constexpr ushort kDirect = 0x2200; // Latin, Cyrillic, punctuation, "№": looked up in a table
    static constexpr quint32 kUnasked = 0xFFFFFFFF;

    QRawFont raw;
    TrueTypeFacts facts;
    std::vector<bool> used; // by glyph
    std::vector<QString> text; // by glyph: the characters it was drawn for
    std::vector<bool> kernsAfter; // by glyph: the font moves some glyph that follows it
    std::vector<quint32> glyphOf; // by character below kDirect: its glyph, kUnasked until asked
    QByteArray name; // PostScript-like, without blanks
    int firstObject = 0; // Type0 font, CID font, descriptor, font file, ToUnicode map

    void use(quint32 glyph, const QString& chars)
    {
        if (glyph >= used.size()) return;
        used[glyph] = true;
        if (text[glyph].isEmpty()) text[glyph] = chars;
    }
    // The glyph of a character, 0 when the font has none.
    quint32 glyph(QChar c)
    {
        if (c.unicode() >= kDirect) return lookUp(c);
        quint32& g = glyphOf[c.unicode()];
        if (g == kUnasked) g = lookUp(c);
        return g;
    }
    int kern(quint32 left, quint32 right) const
    {
        if (left >= kernsAfter.size() || !kernsAfter[left]) return 0;
        const auto it = facts.kerning.find((left << 16) | right);
        return it == facts.kerning.end() ? 0 : it->second;
    }

private:
    quint32 lookUp(QChar c) const
    {
        quint32 g = 0;
        int n = 1;
        if (c.isSurrogate() || !raw.glyphIndexesForChars(&c, 1, &g, &n) || g >= used.size()) return 0;
        return g;
    }
};

// The glyphs of a text in one font file, as the operand and operator that show them:
// "<0026002F>Tj", or "[<0026>30<002F>]TJ" where the font's kerning moves a glyph.
struct Segment {
    int file = 0;
    std::string show;
};

struct Shaped {
    std::vector<Segment> segments; // one, unless characters came from a fallback font
    double width = 0; // mm
};

// A font as the pages name it (family, size, weight), its file and its line's metrics.
struct FontUse {
    Font font;
    QFont qfont;
    int file = 0;
    double ascent = 0, height = 0; // mm, as the layout measured them
    QHash<TextKey, Shaped> shapes;
};

// ---- the pages' streams on several cores ------------------------------------------------------

// A page's content goes from the builder (the calling thread, which owns the fonts) to whichever
// thread deflates it, and back to the caller, who writes the pages in their order.
struct PageJob {
    std::string content;
    std::string packed;
    bool packedDone = false;
};

class Packers {
public:
    explicit Packers(size_t pages) : jobs_(pages)
    {
        const int threads = std::clamp(QThread::idealThreadCount() - 1, 1, 3);
        for (int t = 0; t < threads; ++t) threads_.emplace_back([this] { work(); });
    }
    ~Packers()
    {
        {
            std::lock_guard lock(m_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : threads_) t.join();
    }

    std::string& content(size_t i) { return jobs_[i].content; }
    // The next page's content is complete (pages are built in their order).
    void built()
    {
        {
            std::lock_guard lock(m_);
            ++builtCount_;
        }
        wake_.notify_all();
    }
    // Page i's deflated stream, waiting for it (and deflating a page meanwhile if one is waiting),
    // or nothing without waiting when `wait` is false and it is not ready.
    bool take(size_t i, std::string& packed, bool wait)
    {
        std::unique_lock lock(m_);
        while (!jobs_[i].packedDone) {
            if (!wait) return false;
            if (claimOne(lock)) continue;
            done_.wait(lock);
        }
        packed = std::move(jobs_[i].packed);
        jobs_[i].packed = std::string();
        return true;
    }

private:
    // Deflates the next built page nobody has taken (lock held on entry and on return).
    bool claimOne(std::unique_lock<std::mutex>& lock)
    {
        if (next_ >= builtCount_) return false;
        PageJob& job = jobs_[next_++];
        lock.unlock();
        std::string packed = deflated(job.content.data(), job.content.size(), 1);
        std::string().swap(job.content);
        lock.lock();
        job.packed = std::move(packed);
        job.packedDone = true;
        done_.notify_all();
        return true;
    }
    void work()
    {
        std::unique_lock lock(m_);
        while (!stop_) {
            if (!claimOne(lock)) wake_.wait(lock);
        }
    }

    std::vector<PageJob> jobs_;
    std::vector<std::thread> threads_;
    std::mutex m_;
    std::condition_variable wake_, done_;
    size_t builtCount_ = 0, next_ = 0;
    bool stop_ = false;
};

// ---- the writer -------------------------------------------------------------------------------

class Writer {
public:
    Writer(const Document& doc, QIODevice& out) : doc_(doc), out_(out)
    {
        pageWidth_ = doc.paper.width() * kPtPerMm;
        pageHeight_ = doc.paper.height() * kPtPerMm;
    }

    PdfOutcome run(const PageProgress& progress, QString* error)
    {
        const size_t pages = std::max<size_t>(doc_.pages.size(), 1); // an empty document is one blank page
        offsets_.assign(kFirstPage + 2 * pages, 0);
        put("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
        {
            Packers packers(pages);
            const size_t ahead = 16; // pages built and not yet written, at most
            size_t written = 0;
            std::string packed;
            // Writes the pages deflated so far, in order, waiting for them while fewer than `needed`
            // are written. False when the progress stopped the work.
            auto writeReady = [&](size_t needed, size_t built) {
                while (written < built && packers.take(written, packed, written < needed)) {
                    writePage(written, packed);
                    ++written;
                    if (progress && written <= doc_.pages.size() && !progress(int(written))) return false;
                }
                return true;
            };
            for (size_t i = 0; i < pages; ++i) {
                std::string& content = packers.content(i);
                content.reserve(lastSize_ + 1024);
                if (i < doc_.pages.size() && !buildPage(doc_.pages[i], content)) return PdfOutcome::FontNotEmbeddable;
                lastSize_ = content.size();
                packers.built();
                if (!writeReady(i + 1 > ahead ? i + 1 - ahead : 0, i + 1) || failed_) return fail(error);
            }
            if (!writeReady(pages, pages) || failed_) return fail(error);
        }
        if (!writeFonts()) return PdfOutcome::FontNotEmbeddable;
        writeTail(pages);
        if (failed_) return fail(error);
        return PdfOutcome::Written;
    }

private:
    static constexpr int kCatalog = 1, kPages = 2, kResources = 3, kInfo = 4, kFirstPage = 5;

    PdfOutcome fail(QString* error)
    {
        if (!failed_) return PdfOutcome::Stopped;
        if (error) *error = out_.errorString();
        return PdfOutcome::Failed;
    }

    void put(const char* s, size_t n)
    {
        if (failed_) return;
        if (out_.write(s, qint64(n)) != qint64(n)) failed_ = true;
        at_ += qint64(n);
    }
    void put(const std::string& s) { put(s.data(), s.size()); }
    void put(const char* s) { put(s, std::strlen(s)); }
    void beginObject(int n)
    {
        if (size_t(n) >= offsets_.size()) offsets_.resize(size_t(n) + 1, 0);
        offsets_[size_t(n)] = at_;
        put(std::to_string(n) + " 0 obj\n");
    }
    void putStream(int n, const std::string& dict, const std::string& data)
    {
        beginObject(n);
        put("<<" + dict + "/Length " + std::to_string(data.size()) + ">>\nstream\n");
        put(data);
        put("\nendstream\nendobj\n");
    }

    void writePage(size_t i, const std::string& packed)
    {
        if (packed.empty()) failed_ = true; // zlib out of memory: never an empty stream otherwise
        const int page = kFirstPage + int(2 * i), content = page + 1;
        std::string s = "<</Type/Page/Parent 2 0 R/MediaBox[0 0 ";
        putNumber(s, pageWidth_);
        s += ' ';
        putNumber(s, pageHeight_);
        s += "]/Resources 3 0 R/Contents " + std::to_string(content) + " 0 R>>\nendobj\n";
        beginObject(page);
        put(s);
        putStream(content, "/Filter/FlateDecode", packed);
    }

    // ---- fonts ----

    int fileOf(const QRawFont& raw)
    {
        const QString key =
            raw.familyName() + u'|' + raw.styleName() + u'|' + QString::number(raw.weight()) + u'|' + QString::number(int(raw.style()));
        if (auto it = fileByKey_.constFind(key); it != fileByKey_.cend()) return *it;
        FontFile f;
        f.raw = raw;
        const FontTables tables = [&f](const char tag[4]) { return f.raw.fontTable(tag); };
        if (!readTrueTypeFacts(tables, f.facts)) return -1;
        f.used.assign(size_t(f.facts.glyphCount), false);
        f.text.assign(size_t(f.facts.glyphCount), QString());
        f.glyphOf.assign(FontFile::kDirect, FontFile::kUnasked);
        f.kernsAfter.assign(size_t(f.facts.glyphCount), false);
        for (const auto& [pair, units] : f.facts.kerning)
            if ((pair >> 16) < f.kernsAfter.size()) f.kernsAfter[pair >> 16] = true;
        QString name = raw.familyName() + u'-' + raw.styleName();
        name.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9+-]")));
        f.name = name.isEmpty() ? QByteArray("Font") : name.toLatin1();
        files_.push_back(std::move(f));
        fileByKey_.insert(key, int(files_.size()) - 1);
        return int(files_.size()) - 1;
    }

    FontUse* useOf(const Font& font)
    {
        if (lastUse_ && lastUse_->font == font) return lastUse_;
        for (auto& u : uses_)
            if (u->font == font) return lastUse_ = u.get();
        auto u = std::make_unique<FontUse>();
        u->font = font;
        u->qfont = QFont(font.family);
        u->qfont.setPointSizeF(font.size);
        u->qfont.setBold(font.bold);
        u->qfont.setItalic(font.italic);
        u->file = fileOf(QRawFont::fromFont(u->qfont));
        if (u->file < 0) return nullptr;
        static QImage page = [] {
            QImage img(1, 1, QImage::Format_Mono);
            img.setDotsPerMeterX(int(kDotsPerMm * 1000 + 0.5));
            img.setDotsPerMeterY(int(kDotsPerMm * 1000 + 0.5));
            return img;
        }();
        const QFontMetricsF m(u->qfont, &page);
        u->ascent = m.ascent() / kDotsPerMm;
        u->height = (m.ascent() + m.descent()) / kDotsPerMm;
        uses_.push_back(std::move(u));
        return lastUse_ = uses_.back().get();
    }

    // The glyphs of one font file from `x` on (points from the text's start), moved where the shaped
    // positions say (kerning, a fallback font's run): `at` are the glyphs' x in points.
    static void appendShow(std::string& s, const FontFile& f, double size, const quint32* glyphs, const double* at, int n, double x)
    {
        const double unit = 1000.0 / f.facts.unitsPerEm;
        std::string body;
        bool moved = false;
        body += '<';
        for (int i = 0; i < n; ++i) {
            const double shift = (at[i] - x) * 1000 / size; // in thousandths of the size
            if (std::fabs(shift) >= 0.5) {
                body += '>';
                putNumber(body, -shift);
                body += '<';
                moved = true;
            }
            putHex4(body, glyphs[i]);
            x = at[i] + (glyphs[i] < f.facts.advances.size() ? f.facts.advances[glyphs[i]] : 0) * unit * size / 1000;
        }
        body += '>';
        if (moved) {
            s += '[';
            s += body;
            s += "]TJ";
        } else {
            s += body;
            s += "Tj";
        }
    }

    // A text the font's file lacks characters of (or a character beyond the first plane).
    bool shape(FontUse& u, const QString& text, Shaped& out)
    {
        // Characters the font does not have: laid out as the screen lays them out, each run in the
        // font it falls back to.
        static QImage points = [] {
            QImage img(1, 1, QImage::Format_Mono);
            img.setDotsPerMeterX(int(72 / 0.0254 + 0.5));
            img.setDotsPerMeterY(int(72 / 0.0254 + 0.5));
            return img;
        }();
        QTextLayout layout(text, u.qfont, &points);
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        layout.endLayout();
        if (line.isValid()) out.width = line.naturalTextWidth() / kPtPerMm;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            const int file = fileOf(run.rawFont());
            if (file < 0) return false;
            FontFile& rf = files_[size_t(file)];
            const QList<quint32> g = run.glyphIndexes();
            const QList<QPointF> pos = run.positions();
            std::vector<double> at(size_t(g.size()));
            for (qsizetype i = 0; i < g.size(); ++i) at[size_t(i)] = pos[i].x();
            // the characters behind the run's glyphs, for copying the text
            for (qsizetype i = 0; i < text.size(); ++i) {
                const bool pair = text[i].isHighSurrogate() && i + 1 < text.size();
                const QString chars = text.mid(i, pair ? 2 : 1);
                const QList<quint32> own = run.rawFont().glyphIndexesForString(chars);
                if (!own.isEmpty() && g.contains(own.first())) rf.use(own.first(), chars);
                if (pair) ++i;
            }
            for (quint32 glyph : g) rf.use(glyph, QString());
            Segment seg;
            seg.file = file;
            appendShow(seg.show, rf, u.font.size, g.constData(), at.data(), int(g.size()), out.segments.empty() ? 0 : lastEnd_);
            if (!g.isEmpty())
                lastEnd_ =
                    at.back() + (g.last() < rf.facts.advances.size() ? rf.facts.advances[g.last()] : 0) * u.font.size / rf.facts.unitsPerEm;
            out.segments.push_back(std::move(seg));
        }
        return true;
    }

    // The glyphs of a text in one font file and the kerning after each (font units); false when the
    // file lacks one of its characters. `units` is the text's width in font units.
    static bool glyphsOf(FontFile& f, const QString& text, QVarLengthArray<quint32, 64>& g, QVarLengthArray<int, 64>& kerning, long& units)
    {
        const int n = int(text.size());
        g.resize(n);
        kerning.resize(n);
        const QChar* c = text.constData();
        for (int i = 0; i < n; ++i)
            if ((g[i] = f.glyph(c[i])) == 0) return false;
        units = 0;
        for (int i = 0; i < n; ++i) {
            kerning[i] = i + 1 < n ? f.kern(g[i], g[i + 1]) : 0;
            units += f.facts.advances[g[i]] + kerning[i];
            if (!f.used[g[i]]) f.use(g[i], QString(c[i]));
        }
        return true;
    }

    // The glyph numbers as a string of two bytes each: "(\0\x13\0\x14)Tj", or "[(\0\x13)74(\0\x14)]TJ"
    // where the font's kerning moves a glyph. Half the bytes of hexadecimal digits, so half the
    // work for the compressor.
    static void putGlyphs(std::string& s, const FontFile& f, const quint32* g, const int* kerning, int n)
    {
        bool kerned = false;
        for (int i = 0; i + 1 < n && !kerned; ++i) kerned = kerning[i] != 0;
        if (kerned) s += '[';
        s += '(';
        for (int i = 0; i < n; ++i) {
            putGlyphByte(s, char(g[i] >> 8));
            putGlyphByte(s, char(g[i] & 0xff));
            if (kerned && kerning[i] != 0 && i + 1 < n) {
                s += ')';
                putNumber(s, -kerning[i] * 1000.0 / f.facts.unitsPerEm);
                s += '(';
            }
        }
        s += kerned ? ")]TJ" : ")Tj";
    }
    // A byte of a literal string: the brackets and the backslash escaped, and a carriage return,
    // which a reader would take for a line's end.
    static void putGlyphByte(std::string& s, char b)
    {
        switch (b) {
        case '(':
        case ')':
        case '\\':
            s += '\\';
            s += b;
            break;
        case '\r':
            s += "\\r";
            break;
        default:
            s += b;
        }
    }

    const Shaped* shaped(FontUse& u, const QString& text)
    {
        TextKey key(text);
        if (auto it = u.shapes.constFind(key); it != u.shapes.cend()) return &*it;
        Shaped s;
        lastEnd_ = 0;
        if (!shape(u, text, s)) return nullptr;
        if (u.shapes.size() >= 50000) u.shapes.clear(); // bounded: a few tens of megabytes at most
        return &*u.shapes.insert(std::move(key), std::move(s));
    }

    // ---- a page ----

    void putRect(std::string& s, const QRectF& mm)
    {
        putNumber(s, mm.left() * kPtPerMm);
        s += ' ';
        putNumber(s, pageHeight_ - mm.bottom() * kPtPerMm);
        s += ' ';
        putNumber(s, mm.width() * kPtPerMm);
        s += ' ';
        putNumber(s, mm.height() * kPtPerMm);
        s += " re\n";
    }
    void putPoint(std::string& s, double xMm, double yMm)
    {
        putNumber(s, xMm * kPtPerMm);
        s += ' ';
        putNumber(s, pageHeight_ - yMm * kPtPerMm);
    }

    // Backgrounds first, in the order they stand (a white cell on a grey band), a colour's run at
    // once; then the texts, each a text object of its own; then every frame line as one path, so a
    // cell's background never hides a neighbour's line.
    bool buildPage(const Page& page, std::string& s)
    {
        QColor fill;
        bool filling = false;
        for (const PlacedItem& it : page.items) {
            if (!it.background.isValid()) continue;
            if (!filling || it.background != fill) {
                if (filling) s += "f\n";
                fill = it.background;
                putNumber(s, fill.redF());
                s += ' ';
                putNumber(s, fill.greenF());
                s += ' ';
                putNumber(s, fill.blueF());
                s += " rg\n";
                filling = true;
            }
            putRect(s, it.rect);
        }
        if (filling) s += "f\n";

        s += "0 g\n";
        QVarLengthArray<quint32, 64> glyphs;
        QVarLengthArray<int, 64> kerning;
        int file = -1;
        double size = -1;
        auto setFont = [&](int f, double pt) {
            if (f == file && pt == size) return;
            file = f;
            size = pt;
            s += "/F";
            s += std::to_string(f + 1);
            s += ' ';
            putNumber(s, pt);
            s += " Tf ";
        };
        for (const PlacedItem& it : page.items) {
            if (it.text.isEmpty()) continue;
            FontUse* u = useOf(it.font);
            if (!u) return false;
            FontFile& f = files_[size_t(u->file)];
            long units = 0;
            const bool plain = glyphsOf(f, it.text, glyphs, kerning, units);
            const Shaped* sh = nullptr;
            if (!plain && !(sh = shaped(*u, it.text))) return false;
            const double width = plain ? units * it.font.size / f.facts.unitsPerEm / kPtPerMm : sh->width;
            const double left = it.rect.left() + kTextPad, right = it.rect.right() - kTextPad;
            const double x = it.align == Align::Center  ? left + (right - left - width) / 2
                             : it.align == Align::Right ? right - width
                                                        : left;
            const double baseline = it.rect.top() + (it.rect.height() - u->height) / 2 + u->ascent;
            // a text longer than its cell is cut at the cell's edges, as on the form
            const bool clipped = width > right - left + 1e-6;
            const int fileBefore = file;
            const double sizeBefore = size;
            if (clipped) {
                s += "q ";
                putRect(s, it.rect);
                s += "W n ";
            }
            s += "BT ";
            if (plain) {
                setFont(u->file, it.font.size);
                putPoint(s, x, baseline);
                s += " Td";
                putGlyphs(s, f, glyphs.constData(), kerning.constData(), int(glyphs.size()));
            } else {
                bool first = true;
                for (const Segment& seg : sh->segments) {
                    setFont(seg.file, it.font.size);
                    if (first) {
                        putPoint(s, x, baseline);
                        s += " Td ";
                        first = false;
                    }
                    s += seg.show;
                }
            }
            s += " ET";
            if (clipped) {
                s += " Q";
                file = fileBefore; // the font chosen inside is forgotten with the clip
                size = sizeBefore;
            }
            s += '\n';
        }

        bool stroking = false;
        for (const PlacedItem& it : page.items) {
            if (!it.frame.any()) continue;
            if (!stroking) {
                s += "0 G 2 J ";
                putNumber(s, doc_.lineWidth * kPtPerMm);
                s += " w\n";
                stroking = true;
            }
            const QRectF& r = it.rect;
            auto line = [&](double x1, double y1, double x2, double y2) {
                putPoint(s, x1, y1);
                s += " m ";
                putPoint(s, x2, y2);
                s += " l\n";
            };
            if (it.frame.top) line(r.left(), r.top(), r.right(), r.top());
            if (it.frame.bottom) line(r.left(), r.bottom(), r.right(), r.bottom());
            if (it.frame.left) line(r.left(), r.top(), r.left(), r.bottom());
            if (it.frame.right) line(r.right(), r.top(), r.right(), r.bottom());
        }
        if (stroking) s += "S\n";
        return true;
    }

    // ---- the rest of the file ----

    bool writeFonts()
    {
        int n = kFirstPage + 2 * int(std::max<size_t>(doc_.pages.size(), 1));
        for (size_t i = 0; i < files_.size(); ++i) {
            FontFile& f = files_[i];
            f.firstObject = n;
            n += 5;
            const FontTables tables = [&f](const char tag[4]) { return f.raw.fontTable(tag); };
            const QByteArray program = trueTypeSubset(tables, f.used);
            if (program.isEmpty()) return false;
            // a subset's name begins with six capitals of its own
            std::string name;
            quint32 h = 2166136261u + quint32(i);
            for (size_t g = 0; g < f.used.size(); ++g)
                if (f.used[g]) h = (h ^ quint32(g)) * 16777619u;
            for (int k = 0; k < 6; ++k, h /= 26) name += char('A' + h % 26);
            name += '+';
            name += f.name.toStdString();
            const double unit = 1000.0 / f.facts.unitsPerEm;
            auto units = [&](int v) {
                std::string s;
                putNumber(s, v * unit);
                return s;
            };

            std::string type0 = "<</Type/Font/Subtype/Type0/BaseFont/" + name + "/Encoding/Identity-H/DescendantFonts["
                                + std::to_string(f.firstObject + 1) + " 0 R]/ToUnicode " + std::to_string(f.firstObject + 4)
                                + " 0 R>>\nendobj\n";
            beginObject(f.firstObject);
            put(type0);

            std::string widths = "[";
            for (size_t g = 0; g < f.used.size(); ++g) {
                if (!f.used[g]) continue;
                widths += std::to_string(g) + '[';
                for (; g < f.used.size() && f.used[g]; ++g) {
                    widths += units(f.facts.advances[g]);
                    widths += ' ';
                }
                widths.back() = ']';
            }
            widths += ']';
            beginObject(f.firstObject + 1);
            put("<</Type/Font/Subtype/CIDFontType2/BaseFont/" + name
                + "/CIDSystemInfo<</Registry(Adobe)/Ordering(Identity)/Supplement 0>>/FontDescriptor " + std::to_string(f.firstObject + 2)
                + " 0 R/CIDToGIDMap/Identity/DW 0/W" + widths + ">>\nendobj\n");

            const bool italic = f.raw.style() != QFont::StyleNormal;
            beginObject(f.firstObject + 2);
            put("<</Type/FontDescriptor/FontName/" + name + "/Flags " + std::to_string(32 + (italic ? 64 : 0)) + "/FontBBox["
                + units(f.facts.xMin) + ' ' + units(f.facts.yMin) + ' ' + units(f.facts.xMax) + ' ' + units(f.facts.yMax) + "]/ItalicAngle "
                + std::to_string(int(std::lround(f.facts.italicAngle))) + "/Ascent " + units(f.facts.ascent) + "/Descent "
                + units(f.facts.descent) + "/CapHeight " + units(f.facts.capHeight) + "/StemV "
                + (f.raw.weight() >= QFont::Bold ? "120" : "80") + "/FontFile2 " + std::to_string(f.firstObject + 3) + " 0 R>>\nendobj\n");

            putStream(f.firstObject + 3, "/Filter/FlateDecode/Length1 " + std::to_string(program.size()) + ' ',
                      deflated(program.constData(), size_t(program.size()), 6));
            const std::string map = toUnicode(f);
            putStream(f.firstObject + 4, "/Filter/FlateDecode", deflated(map.data(), map.size(), 6));
        }
        return true;
    }

    // The characters of each glyph, for copying and searching the text.
    static std::string toUnicode(const FontFile& f)
    {
        std::vector<size_t> glyphs;
        for (size_t g = 0; g < f.text.size(); ++g)
            if (f.used[g] && !f.text[g].isEmpty()) glyphs.push_back(g);
        std::string s = "/CIDInit/ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                        "/CIDSystemInfo<</Registry(Adobe)/Ordering(UCS)/Supplement 0>>def\n"
                        "/CMapName/Adobe-Identity-UCS def\n/CMapType 2 def\n"
                        "1 begincodespacerange\n<0000><FFFF>\nendcodespacerange\n";
        for (size_t from = 0; from < glyphs.size(); from += 100) {
            const size_t to = std::min(glyphs.size(), from + 100);
            s += std::to_string(to - from) + " beginbfchar\n";
            for (size_t k = from; k < to; ++k) {
                s += '<';
                putHex4(s, unsigned(glyphs[k]));
                s += "><";
                for (QChar c : f.text[glyphs[k]]) putHex4(s, c.unicode());
                s += ">\n";
            }
            s += "endbfchar\n";
        }
        s += "endcmap\nCMapName currentdict/CMap defineresource pop\nend\nend\n";
        return s;
    }

    void writeTail(size_t pages)
    {
        std::string fonts;
        for (size_t i = 0; i < files_.size(); ++i)
            fonts += "/F" + std::to_string(i + 1) + ' ' + std::to_string(files_[i].firstObject) + " 0 R";
        beginObject(kResources);
        put("<</Font<<" + fonts + ">>/ProcSet[/PDF/Text]>>\nendobj\n");

        std::string kids;
        for (size_t i = 0; i < pages; ++i) kids += std::to_string(kFirstPage + 2 * i) + " 0 R ";
        beginObject(kPages);
        put("<</Type/Pages/Count " + std::to_string(pages) + "/Kids[" + kids + "]>>\nendobj\n");
        beginObject(kCatalog);
        put("<</Type/Catalog/Pages 2 0 R>>\nendobj\n");
        const std::string now = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddHHmmss")).toStdString();
        beginObject(kInfo);
        put("<</Creator(orbis-tabel)/Producer(orbis-tabel)/CreationDate(D:" + now + "Z)>>\nendobj\n");

        const qint64 xref = at_;
        std::string x = "xref\n0 " + std::to_string(offsets_.size()) + "\n0000000000 65535 f \n";
        char entry[24];
        for (size_t n = 1; n < offsets_.size(); ++n) {
            std::snprintf(entry, sizeof entry, "%010lld 00000 n \n", static_cast<long long>(offsets_[n]));
            x += entry;
        }
        x += "trailer\n<</Size " + std::to_string(offsets_.size()) + "/Root 1 0 R/Info 4 0 R>>\nstartxref\n" + std::to_string(xref)
             + "\n%%EOF\n";
        put(x);
    }

    const Document& doc_;
    QIODevice& out_;
    double pageWidth_ = 0, pageHeight_ = 0;
    qint64 at_ = 0;
    bool failed_ = false;
    std::vector<qint64> offsets_; // by object number
    std::vector<FontFile> files_;
    QHash<QString, int> fileByKey_;
    std::vector<std::unique_ptr<FontUse>> uses_;
    FontUse* lastUse_ = nullptr;
    double lastEnd_ = 0; // while shaping a text in several fonts: where the last run ended
    size_t lastSize_ = 0;
};

} // namespace

PdfOutcome writePdfPages(const Document& doc, QIODevice& out, const PageProgress& progress, QString* error)
{
    Writer w(doc, out);
    return w.run(progress, error);
}

} // namespace report
