// The report's own PDF writer, read back by poppler as a reader would: every text where the page
// model puts it (left, centred, right) and as wide as the layout measured it, the texts and
// characters intact (brackets and backslashes, "№", Cyrillic, a character the font lacks), each
// font file embedded once with the characters of its glyphs, backgrounds, lines and a text cut
// at its cell's edges as drawn, and a write stopped halfway leaving nothing.
#include "platform/report/Output.h"
#include "platform/report/Report.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace report;

namespace {

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct Word {
    QString text;
    double xMin, yMin, xMax, yMax; // mm from the paper's top-left corner
};

// The words of page 1 with their boxes, as pdftotext finds them.
std::vector<Word> words(const QString& pdf)
{
    const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), QStringLiteral("-f"), QStringLiteral("1"),
                                                           QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    std::vector<Word> out;
    const double mm = 25.4 / 72;
    for (auto m = word.globalMatch(html); m.hasNext();) {
        const auto w = m.next();
        QString text = w.captured(5);
        text.replace(QStringLiteral("&lt;"), QStringLiteral("<"))
            .replace(QStringLiteral("&gt;"), QStringLiteral(">"))
            .replace(QStringLiteral("&quot;"), QStringLiteral("\""))
            .replace(QStringLiteral("&amp;"), QStringLiteral("&"));
        out.push_back({text, w.captured(1).toDouble() * mm, w.captured(2).toDouble() * mm, w.captured(3).toDouble() * mm,
                       w.captured(4).toDouble() * mm});
    }
    return out;
}

PlacedItem text(double x, double y, double w, double h, const QString& t, Align align = Align::Left, double pt = 10, bool bold = false)
{
    PlacedItem it;
    it.rect = QRectF(x, y, w, h);
    it.text = t;
    it.align = align;
    it.font.size = pt;
    it.font.bold = bold;
    return it;
}

Document landscape()
{
    Document doc;
    doc.paper = QSizeF(297, 210);
    doc.orientation = Orientation::Landscape;
    doc.pages.emplace_back();
    return doc;
}

class PdfWriterTest : public testing::Test {
protected:
    QTemporaryDir dir;
    QString file(const char* name) { return dir.filePath(QString::fromLatin1(name)); }
};

TEST_F(PdfWriterTest, TextsStandWhereThePageModelPutsThem)
{
    Document doc = landscape();
    const PlacedItem cases[] = {
        text(20, 20, 60, 6, QStringLiteral("Алексеев")),
        text(20, 30, 60, 6, QStringLiteral("Сумма"), Align::Center, 9, true),
        text(20, 40, 60, 6, QStringLiteral("1081,08"), Align::Right, 8),
        text(100, 20, 80, 8, QStringLiteral("AVATAR"), Align::Right, 11, true), // kerned pairs
        text(100, 30, 80, 8, QStringLiteral("№(3)\\EFy*"), Align::Center, 10), // bytes a PDF string escapes
        text(100, 40, 80, 8, QStringLiteral("Готово✓"), Align::Left, 10), // ✓: not in the font, from another
    };
    for (const PlacedItem& it : cases) doc.pages[0].items.push_back(it);
    const QString pdf = file("texts.pdf");
    QString error;
    ASSERT_TRUE(writePdf(doc, pdf, &error)) << error.toStdString();

    const std::vector<Word> read = words(pdf);
    for (const PlacedItem& it : cases) {
        SCOPED_TRACE(it.text.toStdString());
        // the words inside the item's cell, left to right (a change of font may part a word)
        Word w{QString(), 1e9, 1e9, -1e9, -1e9};
        for (const Word& x : read)
            if (x.xMin >= it.rect.left() - 0.1 && x.xMax <= it.rect.right() + 0.1 && (x.yMin + x.yMax) / 2 > it.rect.top()
                && (x.yMin + x.yMax) / 2 < it.rect.bottom()) {
                w.text += x.text;
                w.xMin = std::min(w.xMin, x.xMin);
                w.yMin = std::min(w.yMin, x.yMin);
                w.xMax = std::max(w.xMax, x.xMax);
                w.yMax = std::max(w.yMax, x.yMax);
            }
        ASSERT_EQ(w.text, it.text);
        const double width = textWidth(it.text, it.font);
        EXPECT_NEAR(w.xMax - w.xMin, width, 0.02 * width + 0.1); // as wide as the layout measured it
        switch (it.align) {
        case Align::Left:
            EXPECT_NEAR(w.xMin, it.rect.left() + 0.5, 0.15);
            break;
        case Align::Right:
            EXPECT_NEAR(w.xMax, it.rect.right() - 0.5, 0.15);
            break;
        case Align::Center:
            EXPECT_NEAR((w.xMin + w.xMax) / 2, it.rect.center().x(), 0.15);
            break;
        }
        EXPECT_GE(w.yMin, it.rect.top() - 0.1);
        EXPECT_LE(w.yMax, it.rect.bottom() + 0.1);
        EXPECT_NEAR((w.yMin + w.yMax) / 2, it.rect.center().y(), 0.6);
    }
}

// A month's report is thousands of pages in the same two fonts: each file is in the PDF once, cut
// down to the glyphs used, and every page's text reads back.
TEST_F(PdfWriterTest, EachFontFileEmbeddedOnce)
{
    Document doc = landscape();
    doc.pages.clear();
    for (int p = 0; p < 300; ++p) {
        Page& page = doc.pages.emplace_back();
        page.items.push_back(text(10, 10, 100, 6, QStringLiteral("Страница %1").arg(p + 1), Align::Left, 10, true));
        for (int r = 0; r < 30; ++r)
            page.items.push_back(text(10, 20 + 5 * r, 40, 5, QString::number(p * 30 + r) + QStringLiteral(",50"), Align::Right, 8));
    }
    const QString pdf = file("fonts.pdf");
    ASSERT_TRUE(writePdf(doc, pdf));

    const QStringList fonts = run(QStringLiteral("pdffonts"), {pdf}).split(u'\n', Qt::SkipEmptyParts).mid(2);
    ASSERT_EQ(fonts.size(), 2) << fonts.join(u'\n').toStdString();
    for (const QString& f : fonts) {
        EXPECT_TRUE(f.contains(QStringLiteral("CID TrueType"))) << f.toStdString();
        EXPECT_TRUE(f.contains(QRegularExpression(QStringLiteral("Identity-H\\s+yes\\s+yes\\s+yes")))) << f.toStdString(); // emb sub uni
    }
    EXPECT_LT(QFile(pdf).size(), 300 * 1024); // not a font per page
    const QString all = run(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    EXPECT_TRUE(all.contains(QStringLiteral("Страница 300")));
    EXPECT_TRUE(all.contains(QStringLiteral("8999,50")));
    EXPECT_EQ(all.count(u'\f'), 300);
}

// Backgrounds under the texts, frame lines over the backgrounds, and a text longer than its cell
// cut at the cell's edges, as the preview draws them.
TEST_F(PdfWriterTest, BackgroundsLinesAndCutTextsAsDrawn)
{
    Document doc = landscape();
    PlacedItem band;
    band.rect = QRectF(10, 10, 100, 10);
    band.background = QColor(0xE0, 0xE0, 0xE0);
    band.frame = Frame::below();
    doc.pages[0].items.push_back(band);
    PlacedItem cell;
    cell.rect = QRectF(60, 10, 20, 10);
    cell.background = Qt::white;
    doc.pages[0].items.push_back(cell);
    doc.pages[0].items.push_back(text(150, 30, 12, 8, QStringLiteral("ШШШШШШШШШШШШШШШШШШ")));
    const QString pdf = file("drawn.pdf");
    ASSERT_TRUE(writePdf(doc, pdf));

    run(QStringLiteral("pdftoppm"),
        {QStringLiteral("-r"), QStringLiteral("254"), QStringLiteral("-png"), QStringLiteral("-singlefile"), pdf, file("drawn")});
    const QImage img(file("drawn.png"));
    ASSERT_FALSE(img.isNull());
    auto at = [&](double xMm, double yMm) { return QColor(img.pixel(int(xMm * 10), int(yMm * 10))); }; // 10 dots a mm
    EXPECT_EQ(at(30, 15).red(), 0xE0); // the band
    EXPECT_EQ(at(70, 15).red(), 0xFF); // the white cell on it
    EXPECT_LT(at(70, 20).red(), 0x80); // the line under the band, over the white cell
    EXPECT_EQ(at(30, 25).red(), 0xFF); // paper
    int inside = 0, beyond = 0;
    for (int y = 300; y < 380; ++y)
        for (int x = 1400; x < 1900; ++x)
            (x < 1498 || x >= 1622 ? beyond : inside) += qGray(img.pixel(x, y)) < 128; // the edge's dots shaded
    EXPECT_GT(inside, 100);
    EXPECT_EQ(beyond, 0);
}

TEST_F(PdfWriterTest, StoppedHalfwayLeavesNoFile)
{
    Document doc = landscape();
    doc.pages.resize(50);
    for (Page& p : doc.pages) p.items.push_back(text(10, 10, 50, 6, QStringLiteral("Лист")));
    const QString pdf = file("stopped.pdf");
    int told = 0;
    QString error = QStringLiteral("not told");
    EXPECT_FALSE(writePdf(doc, pdf, &error, [&](int done) {
        told = done;
        return done < 20;
    }));
    EXPECT_EQ(told, 20);
    EXPECT_TRUE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(pdf));
    EXPECT_FALSE(QFile::exists(pdf + QStringLiteral(".part")));
}

} // namespace
