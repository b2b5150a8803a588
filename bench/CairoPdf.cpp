/*
 * Writes a report::Document to a PDF through cairo, with user units set to millimetres from each
 * page's top-left corner. writeCairoPdf sizes the PDF surface from the paper, scales the context
 * and hands each page in turn to one Painter. The Painter paints every page in three passes:
 * fills, then texts, then frame lines. For texts it keeps one FontUse per distinct font, holding a
 * cairo scaled font found through fontconfig and the ascent and height Qt measures. Within each
 * FontUse, every distinct text is shaped once and its glyphs are shifted to each place it is
 * drawn.
 */
#include "CairoPdf.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <fontconfig/fontconfig.h>

#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>

#include <memory>
#include <vector>

namespace bench {

namespace {

// 72 points per inch over 25.4 mm per inch; an A4 width of 210 mm becomes about 595.3 pt.
constexpr double kPtPerMm = 72.0 / 25.4;
// 600 dots per inch as dots per millimetre (about 23.62), the resolution Qt measures fonts at, so
// dividing dots by it gives millimetres.
constexpr double kDotsPerMm = 600 / 25.4;
// Inset in millimetres from an item's left and right edges, used for aligning texts and deciding
// whether they need clipping.
constexpr double kTextPad = 0.5;

// One text shaped with one font. The UTF-8 bytes are kept because cairo_show_text_glyphs needs
// them to match the clusters. Width is the run's advance in millimetres.
struct Shaped {
    QByteArray utf8;
    std::vector<cairo_glyph_t> glyphs; // from the text's start on its baseline, mm
    std::vector<cairo_text_cluster_t> clusters;
    cairo_text_cluster_flags_t flags = cairo_text_cluster_flags_t(0);
    double width = 0;
};

// A font as used on the pages: it owns the scaled font, which is released in the destructor, and
// caches the shapes of the texts drawn in it.
struct FontUse {
    report::Font font;
    cairo_scaled_font_t* scaled = nullptr;
    double ascent = 0, height = 0; // mm, as the layout measured them
    QHash<QString, Shaped> shapes;
    ~FontUse() { cairo_scaled_font_destroy(scaled); }
};

// The font file fontconfig gives for the family (the same Qt's font database finds).
cairo_font_face_t* faceFor(const report::Font& f)
{
    // The pattern asks for the family, bold or regular weight and italic or roman slant. The two
    // substitution steps fill in configured and default properties before matching.
    FcPattern* want = FcPatternCreate();
    const QByteArray family = f.family.toUtf8();
    FcPatternAddString(want, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
    FcPatternAddInteger(want, FC_WEIGHT, f.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(want, FC_SLANT, f.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcConfigSubstitute(nullptr, want, FcMatchPattern);
    FcDefaultSubstitute(want);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, want, &result);
    FcPatternDestroy(want);
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(match);
    FcPatternDestroy(match);
    return face;
}

class Painter {
public:
    explicit Painter(cairo_t* cr) : cr_(cr) {}

    // Runs of items in one font hit last_ at once; otherwise a linear search; otherwise a new
    // FontUse is built and kept for the Painter's lifetime.
    FontUse& use(const report::Font& font)
    {
        if (last_ && last_->font == font) return *last_;
        for (auto& u : uses_)
            if (u->font == font) return *(last_ = u.get());
        auto u = std::make_unique<FontUse>();
        u->font = font;
        cairo_font_face_t* face = faceFor(font);
        cairo_matrix_t size, ctm;
        // Point size over points per millimetre gives the em size in user units: 10 pt becomes
        // about 3.53 mm.
        cairo_matrix_init_scale(&size, font.size / kPtPerMm, font.size / kPtPerMm);
        // The scaled font takes the context's current matrix, so the millimetre scale from
        // writeCairoPdf must already be set when the first font is used.
        cairo_get_matrix(cr_, &ctm);
        cairo_font_options_t* options = cairo_font_options_create();
        // With hinting off, glyph advances are not snapped, so measured widths scale with the size
        // and do not depend on the device.
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
        u->scaled = cairo_scaled_font_create(face, &size, &ctm, options);
        cairo_font_options_destroy(options);
        // The scaled font holds its own reference to the face, so the face can be released here.
        cairo_font_face_destroy(face);
        QFont q(font.family);
        q.setPointSizeF(font.size);
        q.setBold(font.bold);
        q.setItalic(font.italic);
        // A 1×1 image at 600 dpi (23.622 × 1000 + 0.5 gives 23622 dots per metre) serves only as
        // the device QFontMetricsF measures against. It is built once for all fonts.
        static QImage page = [] {
            QImage img(1, 1, QImage::Format_Mono);
            img.setDotsPerMeterX(int(kDotsPerMm * 1000 + 0.5));
            img.setDotsPerMeterY(int(kDotsPerMm * 1000 + 0.5));
            return img;
        }();
        const QFontMetricsF m(q, &page);
        // Dots divided by dots per millimetre: an ascent of 60 dots is about 2.54 mm.
        u->ascent = m.ascent() / kDotsPerMm;
        u->height = (m.ascent() + m.descent()) / kDotsPerMm;
        uses_.push_back(std::move(u));
        return *(last_ = uses_.back().get());
    }

    // The cache is keyed by text within the font. If cairo fails to shape a text, the text keeps
    // no glyphs and a width of 0, and is then drawn as nothing.
    const Shaped& shape(FontUse& u, const QString& text)
    {
        auto it = u.shapes.constFind(text);
        if (it != u.shapes.cend()) return *it;
        Shaped s;
        s.utf8 = text.toUtf8();
        cairo_glyph_t* glyphs = nullptr;
        cairo_text_cluster_t* clusters = nullptr;
        int glyphCount = 0, clusterCount = 0;
        // Shaping at origin (0,0) makes glyph positions relative to the text's start on its
        // baseline, so one shape serves every placement.
        if (cairo_scaled_font_text_to_glyphs(u.scaled, 0, 0, s.utf8.constData(), int(s.utf8.size()), &glyphs, &glyphCount, &clusters,
                                             &clusterCount, &s.flags)
            == CAIRO_STATUS_SUCCESS) {
            s.glyphs.assign(glyphs, glyphs + glyphCount);
            s.clusters.assign(clusters, clusters + clusterCount);
        }
        // Both arrays are freed whether or not shaping succeeded.
        cairo_glyph_free(glyphs);
        cairo_text_cluster_free(clusters);
        cairo_text_extents_t extents;
        cairo_scaled_font_glyph_extents(u.scaled, s.glyphs.data(), int(s.glyphs.size()), &extents);
        s.width = extents.x_advance;
        return *u.shapes.insert(text, std::move(s));
    }

    // Fills go first so that texts and lines are not covered, and lines go last so they lie over
    // both.
    void page(const report::Page& page, double lineWidth)
    {
        // backgrounds, texts, lines: the order the report's painters keep
        for (const report::PlacedItem& it : page.items) {
            // An invalid colour means the item has no background.
            if (!it.background.isValid()) continue;
            cairo_set_source_rgb(cr_, it.background.redF(), it.background.greenF(), it.background.blueF());
            cairo_rectangle(cr_, it.rect.x(), it.rect.y(), it.rect.width(), it.rect.height());
            cairo_fill(cr_);
        }
        // Every text is drawn in black.
        cairo_set_source_rgb(cr_, 0, 0, 0);
        std::vector<cairo_glyph_t> at;
        for (const report::PlacedItem& it : page.items) {
            if (it.text.isEmpty()) continue;
            FontUse& u = use(it.font);
            const Shaped& s = shape(u, it.text);
            const double left = it.rect.left() + kTextPad, right = it.rect.right() - kTextPad;
            // Example: rect left 10 and right 50 give left 10.5 and right 49.5. A text 20 wide is
            // centred at 10.5 + (39 − 20) / 2 = 20, or right-aligned at 29.5.
            const double x = it.align == report::Align::Center  ? left + (right - left - s.width) / 2
                             : it.align == report::Align::Right ? right - s.width
                                                                : left;
            // Centres the ascent-plus-descent box in the rect, then steps down to the baseline.
            // For top 10, height 6, font height 4 and ascent 3, the baseline is 10 + 1 + 3 = 14.
            const double y = it.rect.top() + (it.rect.height() - u.height) / 2 + u.ascent;
            // The cached glyphs are copied and shifted so the cache stays at the origin. Reusing
            // `at` keeps its allocation across items.
            at = s.glyphs;
            for (cairo_glyph_t& g : at) {
                g.x += x;
                g.y += y;
            }
            // Only texts wider than the padded space are clipped, with a small tolerance for
            // rounding. The clip is the full rect, not the padded one. save/restore keeps the clip
            // from reaching later items.
            const bool clipped = s.width > right - left + 1e-6;
            if (clipped) {
                cairo_save(cr_);
                cairo_rectangle(cr_, it.rect.x(), it.rect.y(), it.rect.width(), it.rect.height());
                cairo_clip(cr_);
            }
            cairo_set_scaled_font(cr_, u.scaled);
            cairo_show_text_glyphs(cr_, s.utf8.constData(), int(s.utf8.size()), at.data(), int(at.size()), s.clusters.data(),
                                   int(s.clusters.size()), s.flags);
            if (clipped) cairo_restore(cr_);
        }
        cairo_set_line_width(cr_, lineWidth);
        // Square caps extend each end by half the line width, so sides that meet at a corner close
        // the corner.
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_SQUARE);
        bool any = false;
        for (const report::PlacedItem& it : page.items) {
            if (!it.frame.any()) continue;
            const QRectF& r = it.rect;
            // Every side of every frame is added to one path, and the path is stroked once after
            // the loop. `any` prevents stroking when no item has a frame.
            auto line = [&](double x1, double y1, double x2, double y2) {
                cairo_move_to(cr_, x1, y1);
                cairo_line_to(cr_, x2, y2);
                any = true;
            };
            if (it.frame.top) line(r.left(), r.top(), r.right(), r.top());
            if (it.frame.bottom) line(r.left(), r.bottom(), r.right(), r.bottom());
            if (it.frame.left) line(r.left(), r.top(), r.left(), r.bottom());
            if (it.frame.right) line(r.right(), r.top(), r.right(), r.bottom());
        }
        if (any) cairo_stroke(cr_);
    }

private:
    cairo_t* cr_;
    std::vector<std::unique_ptr<FontUse>> uses_;
    FontUse* last_ = nullptr;
};

} // namespace

// Returns true only when the surface reports success after being finished, so write errors show up
// in the result.
bool writeCairoPdf(const report::Document& doc, const QString& path)
{
    const QByteArray file = path.toLocal8Bit();
    // Paper millimetres converted to PDF points for the page size.
    cairo_surface_t* surface = cairo_pdf_surface_create(file.constData(), doc.paper.width() * kPtPerMm, doc.paper.height() * kPtPerMm);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "orbis-tabel");
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, kPtPerMm, kPtPerMm); // millimetres from the paper's top-left corner, as the pages are
    {
        Painter painter(cr);
        for (const report::Page& page : doc.pages) {
            painter.page(page, doc.lineWidth);
            // Ends the current page; the next page's painting starts on a new one.
            cairo_show_page(cr);
        }
    }
    cairo_destroy(cr);
    // Finishing flushes the document to the file, so the status check must come after it.
    cairo_surface_finish(surface);
    const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

} // namespace bench
