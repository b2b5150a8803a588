// The banded report engine over a real query: what text stands where on which page, sums per
// group and per report, repeated headers and page numbers, empty reports, masks, a PDF written
// without a display and read back, the preview.
#include "platform/db/DbError.h"
#include "platform/db/Format.h"
#include "platform/db/Query.h"
#include "platform/report/Output.h"
#include "platform/report/Preview.h"
#include "platform/report/Report.h"
#include "platform/ui/Modal.h"
#include "support/TestDb.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QImage>
#include <QPainter>
#include <QPrintDialog>
#include <QProcess>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace report;
using testing_support::DbTest;

namespace {

// "12.50" with the system's decimal point, as the report writes numbers.
QString n(const char* text)
{
    // The report writes numbers with the system's decimal point, so expected numbers are written
    // with a dot and converted here. For example, "14.750" becomes "14,750" where the point is a
    // comma. This keeps the expectations valid on any locale.
    QString s = QString::fromLatin1(text);
    return s.replace(u'.', db::systemDecimalPoint());
}

// Runs pdftotext with -layout and reads the text from standard output ("-"). Any page-range
// options are put before the file name. If the tool is missing or runs past 30 s, the result is
// empty or cut short, and the callers' contains() checks then fail.
QString pdfText(const QString& path, QStringList extra = {})
{
    QProcess p;
    // `extra` is taken by value, so appending to it here leaves the caller's list unchanged.
    p.start(QStringLiteral("pdftotext"), extra << QStringLiteral("-layout") << path << QStringLiteral("-"));
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Reads the page count from pdfinfo's "Pages:" line. It returns -1 when no such line appears, as
// for a missing file, so a comparison with a real page count fails.
int pdfPages(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    p.waitForFinished(30000);
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(QStringLiteral("Pages:"))) return line.mid(6).trimmed().toInt();
    return -1;
}

class ReportTest : public DbTest {
protected:
    // Each test starts with four rows ordered by fio, nom and id, so every group's rows come
    // together. Андреев has two "Рама" rows and then "Стойка", and f_sum78 is 7 on each of his
    // three rows.
    void SetUp() override
    {
        DbTest::SetUp();
        exec(QStringLiteral("create table accounts_dep.probe(id serial primary key, fio varchar(50), nom varchar(100),"
                            " summa numeric(10,2), kolvo numeric, f_sum78 numeric(10,2), vid char(10), naimen smallint, d date);"
                            "insert into accounts_dep.probe(fio, nom, summa, kolvo, f_sum78, vid, naimen) values"
                            " ('Андреев А. А.', 'Рама', 10.50, 2, 7, 'Сборка', 0),"
                            " ('Андреев А. А.', 'Рама', 4.25, 1, 7, 'Покраска', 1),"
                            " ('Андреев А. А.', 'Стойка', 3.00, 3, 7, 'Сборка', 0),"
                            " ('Борисов Б. Б.', 'Рама', 20.00, 4, 1.5, 'Сварка', 0)"));
        // The query must be bound and open before any report reads it. Tests that change rows
        // afterwards call reopen() so the query sees them.
        q.setConnection(&conn);
        q.setSql(QStringLiteral("select * from accounts_dep.probe order by fio, nom, id"));
        q.open();
    }

    // A report shaped like the period reports: title, spacer, worker and product groups.
    void buildGrouped(Report& r)
    {
        // The report takes its rows, and its group breaks, from the shared query in its current
        // order and filter.
        r.setQuery(&q);
        Band& title = r.addHeader(8);
        title.background = QColor(0xF4, 0xF4, 0xF4);
        title.label(0, 100, QStringLiteral("Отчёт")).bold();
        // An empty 2 mm header works as a spacer. It puts the first group header at 10 + 8 + 2 =
        // 20 mm.
        r.addHeader(2);
        // Groups nest in the order they are added: fio is the outer group and nom the inner. A
        // break in fio also closes the nom group.
        Group& byFio = r.addGroup(QStringLiteral("fio"));
        byFio.header.setHeight(6).field(0, 80, QStringLiteral("fio")).bold();
        Group& byNom = r.addGroup(QStringLiteral("nom"));
        byNom.header.setHeight(6).field(5, 80, QStringLiteral("nom"));
        r.detail.setHeight(5);
        // The text is chosen per row from naimen. The "Покраска" row has naimen 1 and prints
        // "Заготовки"; the rows with 0 print "Готовая продукция".
        r.detail.expr(10, 40, [](const Context& c) -> Value {
            return c.num(QStringLiteral("naimen")) == 0 ? QStringLiteral("Готовая продукция") : QStringLiteral("Заготовки");
        });
        r.detail.field(50, 30, QStringLiteral("vid")).center();
        // The mask fixes three decimals, so 10.50 prints as "10.500" with the system point.
        r.detail.field(80, 30, QStringLiteral("summa")).mask(QStringLiteral("#0.000"));
        // The nom footer's sum covers only that group's rows. "Рама" gives 10.50 + 4.25 = 14.750,
        // and "Стойка" starts again at 3.000.
        byNom.footer.setHeight(5)
            .expr(80, 30, [](const Context& c) -> Value { return c.sum(QStringLiteral("summa")); })
            .mask(QStringLiteral("#0.000"));
        // The fio footer holds three totals. For Андреев, summa gives 17.75, and summing summa/1.2
        // row by row gives 8.75 + 3.54 + 2.5 = 14.79.
        byFio.footer.setHeight(5);
        byFio.footer.expr(80, 30, [](const Context& c) -> Value { return c.sum(QStringLiteral("summa")); }).mask(QStringLiteral("#0.00"));
        byFio.footer
            .expr(110, 30,
                  [](const Context& c) -> Value { return c.sum([](const Row& row) { return row.num(QStringLiteral("summa")) / 1.2; }); })
            .mask(QStringLiteral("#0.00"));
        // a field of the group's rows, the same on each of them: read once, not summed
        byFio.footer
            .expr(140, 30, [](const Context& c) -> Value { return c.sum(QStringLiteral("summa")) + c.num(QStringLiteral("f_sum78")); })
            .mask(QStringLiteral("#0.00"));
        // setHeight returns the band, so the frame is set on the report footer band itself.
        r.reportFooter.setHeight(6).frame = Frame::all();
        r.reportFooter.label(0, 30, QStringLiteral("Итого:")).bold();
        r.reportFooter.expr(80, 30, [](const Context& c) -> Value { return c.sum(QStringLiteral("summa")); }).mask(QStringLiteral("#0.00"));
        // count() counts the report's rows, 4 here. The value is a double without a mask and
        // prints as "4".
        r.reportFooter.expr(110, 30, [](const Context& c) -> Value { return double(c.count()); });
        // The column at 150 mm is shifted by the 10 mm left margin. With a height of 5, the footer
        // sits at 297 - 10 - 5 = 282 mm, which gives the rect (160, 282, 40, 5) checked below.
        r.pageFooter.setHeight(5).pageNumber(150, 40).right();
    }

    // `rows` more workers, a product each, about 40 lines to a page.
    void addWorkers(int rows)
    {
        // The names are padded to four digits, so text order matches numeric order, and they sort
        // after the fixture's names. nom cycles through "Рама 0" to "Рама 2" and naimen alternates
        // 0 and 1, so the groups break often.
        exec(QStringLiteral("insert into accounts_dep.probe(fio, nom, summa, naimen) select 'Работник ' || lpad(g::text, 4, '0'),"
                            " 'Рама ' || g % 3, g, g % 2 from generate_series(1, %1) g")
                 .arg(rows));
        // Without reopen() the query would keep serving the rows it had loaded.
        q.reopen();
    }

    // Each test gets a fresh fixture, so this query is new in every test and opened by SetUp.
    db::Query q;
};

TEST_F(ReportTest, NestedGroupsSumPerGroupAndOverTheReport)
{
    Report r;
    buildGrouped(r);
    // With no page settings the report uses A4 portrait, 210 × 297 mm.
    const Document& doc = r.prepare();
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(doc.paper, QSizeF(210, 297));
    const QStringList expected{
        QStringLiteral("Отчёт"),
        QStringLiteral("Андреев А. А."),
        QStringLiteral("Рама"),
        QStringLiteral("Готовая продукция"),
        QStringLiteral("Сборка"),
        n("10.500"),
        QStringLiteral("Заготовки"),
        QStringLiteral("Покраска"),
        n("4.250"),
        n("14.750"), // footer of "Рама"
        QStringLiteral("Стойка"),
        QStringLiteral("Готовая продукция"),
        QStringLiteral("Сборка"),
        n("3.000"),
        n("3.000"), // footer of "Стойка": the sum started again
        n("17.75"),
        n("14.79"),
        n("24.75"), // Андреев: sum, sum/1.2, sum + f_sum78 (7, not 21)
        QStringLiteral("Борисов Б. Б."),
        QStringLiteral("Рама"),
        QStringLiteral("Готовая продукция"),
        QStringLiteral("Сварка"),
        n("20.000"),
        n("20.000"),
        n("20.00"),
        n("16.67"),
        n("21.50"),
        QStringLiteral("Итого:"),
        n("37.75"),
        QStringLiteral("4"),
        QStringLiteral("1"), // page footer
    };
    // texts() keeps the order in which items were laid out, so this checks band order as well as
    // content.
    EXPECT_EQ(doc.pages[0].texts(), expected);

    // Positions: the margin, the bands one under the other, the page footer at the bottom.
    const Page& p = doc.pages[0];
    EXPECT_EQ(p.find(QStringLiteral("Отчёт"))->rect, QRectF(10, 10, 100, 8));
    EXPECT_EQ(p.find(QStringLiteral("Андреев А. А."))->rect, QRectF(10, 20, 80, 6)); // after the 2 mm spacer
    EXPECT_EQ(p.find(QStringLiteral("1"))->rect, QRectF(160, 297 - 10 - 5, 40, 5));
    EXPECT_EQ(p.find(QStringLiteral("1"))->align, Align::Right);
    EXPECT_TRUE(p.find(QStringLiteral("Андреев А. А."))->font.bold);
    // The band's background box is placed before its label and spans the full 190 mm between the
    // margins, while the label is only 100 mm wide.
    EXPECT_EQ(p.items.front().background, QColor(0xF4, 0xF4, 0xF4)); // the title band's box
    EXPECT_EQ(p.items.front().rect, QRectF(10, 10, 190, 8));

    // The report follows the client filter of its query.
    q.setFilter(QStringLiteral("fio like 'Бор%'"));
    q.setFiltered(true);
    const Document& filtered = r.prepare();
    EXPECT_FALSE(filtered.pages[0].find(QStringLiteral("Андреев А. А.")));
    const QStringList texts = filtered.pages[0].texts();
    EXPECT_EQ(texts.mid(texts.indexOf(QStringLiteral("Итого:"))),
              (QStringList{QStringLiteral("Итого:"), n("20.00"), QStringLiteral("1"), QStringLiteral("1")}));
}

TEST_F(ReportTest, EmptyResultGivesOnePageWithHeadersAndFooters)
{
    // No row passes this filter. The report still prints one page by default, with the title, the
    // report footer's 0.00 and count 0, and the page number. No group band appears.
    q.setFilter(QStringLiteral("fio = 'Никто'"));
    q.setFiltered(true);
    Report r;
    buildGrouped(r);
    const Document& doc = r.prepare();
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(doc.pages[0].texts(),
              (QStringList{QStringLiteral("Отчёт"), QStringLiteral("Итого:"), n("0.00"), QStringLiteral("0"), QStringLiteral("1")}));

    // With printIfEmpty off, the same empty result gives no pages at all.
    r.printIfEmpty = false;
    EXPECT_EQ(r.prepare().pageCount(), 0);
}

TEST_F(ReportTest, LongReportRepeatsItsHeaderAndNumbersThePages)
{
    // The rows are padded to three digits so the sorted names run from 001 to 150 in order.
    exec(QStringLiteral("insert into accounts_dep.probe(fio, nom, summa) select 'Работник ' || lpad(g::text, 3, '0'), 'Рама', g"
                        " from generate_series(1, 150) g"));
    q.reopen();
    q.setFilter(QStringLiteral("fio like 'Работник%'"));
    q.setFiltered(true);
    // This constructor binds the query at once, in place of setQuery().
    Report r(&q);
    r.page.orientation = Orientation::Landscape;
    Band& head = r.addHeader(8);
    head.repeatOnEveryPage = true;
    head.frame = Frame::topBottom();
    head.label(0, 80, QStringLiteral("Данные за: Март 2024 г.")).bold();
    head.label(80, 20, QStringLiteral("Итого"));
    r.addHeader(4).label(0, 80, QStringLiteral("только в начале"));
    r.detail.setHeight(6).field(0, 80, QStringLiteral("fio"));
    r.detail.field(80, 20, QStringLiteral("summa")).mask(QStringLiteral("#0"));
    r.reportFooter.setHeight(6).expr(80, 20, [](const Context& c) -> Value { return c.sum(QStringLiteral("summa")); });
    // 257 + 10 margin = 267, and 210 - 10 - 6 = 194, so the rect (267, 194, 20, 6) is where each
    // page number is looked for below.
    r.pageFooter.setHeight(6).pageNumber(257, 20).right();

    const Document& doc = r.prepare();
    EXPECT_EQ(doc.paper, QSizeF(297, 210));
    // 210 - 20 margins - 6 footer = 184 mm of body; page 1 gives 12 mm to the headers (28 rows),
    // every further page 8 mm (29 rows): 150 rows take 28 + 29 * 4 = 144, and 6 more on page 6.
    ASSERT_EQ(doc.pageCount(), 6);
    QStringList names;
    for (int i = 0; i < doc.pageCount(); ++i) {
        const Page& page = doc.pages[size_t(i)];
        SCOPED_TRACE(i + 1);
        const PlacedItem* title = page.find(QStringLiteral("Данные за: Март 2024 г."));
        ASSERT_TRUE(title);
        EXPECT_EQ(title->rect.top(), 10);
        EXPECT_EQ(bool(page.find(QStringLiteral("только в начале"))), i == 0);
        QStringList numbers; // what stands in the page footer's cell
        for (const PlacedItem& it : page.items)
            if (it.rect == QRectF(267, 194, 20, 6)) numbers << it.text;
        EXPECT_EQ(numbers, QStringList{QString::number(i + 1)});
        for (const PlacedItem& it : page.items) {
            // 200 mm is the landscape height less the 10 mm bottom margin. Nothing may be placed
            // past it.
            EXPECT_LE(it.rect.bottom(), 200 + 1e-9);
            if (it.text.startsWith(QStringLiteral("Работник"))) {
                names << it.text;
                EXPECT_LE(it.rect.bottom(), 194 + 1e-9); // above the page footer
            }
        }
    }
    ASSERT_EQ(names.size(), 150); // every row once, in order
    EXPECT_EQ(names.front(), QStringLiteral("Работник 001"));
    EXPECT_EQ(names.back(), QStringLiteral("Работник 150"));
    // Sorting the names collected page by page checks both that no row is repeated and that no row
    // jumps a page.
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    // 150 · 151 / 2 = 11325. It prints without a mask, in the report footer on the last page.
    EXPECT_TRUE(doc.pages.back().find(QStringLiteral("11325"))); // 1 + … + 150, on the last page only
    EXPECT_FALSE(doc.pages.front().find(QStringLiteral("11325")));

    // With pageFooterOnLastPage off, only the last page loses its number. Page 5 still shows "5".
    r.pageFooterOnLastPage = false;
    const Document& again = r.prepare();
    EXPECT_FALSE(again.pages.back().find(QStringLiteral("6")));
    EXPECT_TRUE(again.pages[4].find(QStringLiteral("5")));
}

TEST_F(ReportTest, GroupHeaderStaysWithItsFirstRow)
{
    // Portrait body: 297 - 20 = 277 mm. Header 10 mm, then 44 rows of 6 mm = 264 (ends at 286 mm):
    // 1 mm left, too little for a 2 mm group header and its 6 mm row.
    exec(QStringLiteral("delete from accounts_dep.probe;"
                        "insert into accounts_dep.probe(fio, nom, summa) select 'А', 'Рама ' || g, g from generate_series(1, 44) g;"
                        "insert into accounts_dep.probe(fio, nom, summa) values ('Б', 'Рама', 1)"));
    q.reopen();
    Report r(&q);
    r.addHeader(10).label(0, 50, QStringLiteral("Заголовок"));
    // A group header only 2 mm high must still move to the next page with its first 6 mm row.
    r.addGroup(QStringLiteral("fio")).header.setHeight(2).field(0, 50, QStringLiteral("fio"));
    r.detail.setHeight(6).field(0, 50, QStringLiteral("nom"));
    const Document& doc = r.prepare();
    ASSERT_EQ(doc.pageCount(), 2);
    EXPECT_FALSE(doc.pages[0].find(QStringLiteral("Б")));
    ASSERT_TRUE(doc.pages[1].find(QStringLiteral("Б")));
    // Page 2 starts at the 10 mm margin because the header was not set to repeat. The group header
    // comes first and its row follows at 10 + 2 = 12 mm.
    EXPECT_EQ(doc.pages[1].find(QStringLiteral("Б"))->rect.top(), 10); // no repeated header here
    EXPECT_EQ(doc.pages[1].find(QStringLiteral("Рама"))->rect.top(), 12);
}

TEST_F(ReportTest, ValuesAndMasks)
{
    // Row "x" covers every kind of value, and row "y" has nulls in every column the detail prints.
    exec(QStringLiteral(
        "delete from accounts_dep.probe;"
        "insert into accounts_dep.probe(fio, summa, kolvo, vid, d) values ('x', 2.68, 12.5, 'Резка', '2024-03-01'), ('y', null, null, null, null)"));
    q.reopen();
    Report r(&q);
    r.detail.setHeight(5);
    r.detail.field(0, 20, QStringLiteral("summa")).mask(QStringLiteral("#0.00"));
    r.detail.field(20, 20, QStringLiteral("kolvo")); // general form
    // 2.68 with "#0" rounds to "3".
    r.detail.field(40, 20, QStringLiteral("summa")).mask(QStringLiteral("#0"));
    // vid is char(10), so its padding blanks are dropped and "Резка" prints alone.
    r.detail.field(60, 20, QStringLiteral("vid")); // fixed text without its blanks
    r.detail
        .expr(80, 20,
              [](const Context& c) -> Value { // a division by zero prints blank
                  // 12.5 / 2.68 = 4.6641…, which prints as 4.664 under the mask. On the null row
                  // the division gives no printed value.
                  return c.num(QStringLiteral("kolvo")) / c.num(QStringLiteral("summa"));
              })
        .mask(QStringLiteral("#0.000"));
    // An empty Value prints nothing, so this cell is missing from the line read back.
    r.detail.expr(100, 20, [](const Context& c) -> Value { return {}; });
    r.detail.field(120, 20, QStringLiteral("d")); // a date day first
    const Document& doc = r.prepare();
    ASSERT_EQ(doc.pageCount(), 1);
    // line(10, 15) collects the texts of the first detail row: the top margin plus 5 mm of height.
    EXPECT_EQ(doc.pages[0].line(10, 15),
              (QStringList{n("2.68"), n("12.5"), QStringLiteral("3"), QStringLiteral("Резка"), n("4.664"), QStringLiteral("01.03.2024")}));
    EXPECT_EQ(doc.pages[0].line(15, 20), QStringList{}); // nulls print blank, 0/0 too

    // A misspelt field fails loudly; so does a report over a closed query.
    r.detail.field(0, 10, QStringLiteral("nosuch"));
    EXPECT_THROW(r.prepare(), db::DbError);
    // A report built over the closed query also throws on prepare().
    q.close();
    Report closed(&q);
    EXPECT_THROW(closed.prepare(), db::DbError);
}

TEST_F(ReportTest, PdfWrittenWithoutDisplayReadsBack)
{
    // These names are unpadded, so they sort as text, not by number. The test checks only totals
    // and page counts, so the order does not matter here.
    exec(QStringLiteral("insert into accounts_dep.probe(fio, nom, summa) select 'Работник ' || g, 'Рама', g"
                        " from generate_series(1, 100) g"));
    q.reopen();
    Report r;
    buildGrouped(r);
    const Document& doc = r.prepare();
    ASSERT_GT(doc.pageCount(), 1);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    QString error;
    // savePdf lays out the report itself if needed and writes each prepared page.
    ASSERT_TRUE(r.savePdf(path, &error)) << error.toStdString();
    EXPECT_EQ(pdfPages(path), doc.pageCount());
    const QString first = pdfText(path, {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1")});
    EXPECT_TRUE(first.contains(QStringLiteral("Отчёт"))) << first.toStdString();
    EXPECT_TRUE(first.contains(QStringLiteral("Андреев А. А.")));
    EXPECT_TRUE(first.contains(QStringLiteral("Готовая продукция")));
    EXPECT_TRUE(first.contains(n("14.750")));
    const QString all = pdfText(path);
    EXPECT_TRUE(all.contains(QStringLiteral("Итого:")));
    // The 100 new rows add 5050 to the fixture's 37.75.
    EXPECT_TRUE(all.contains(n("5087.75"))); // 37.75 + 1 + … + 100

    // A file that cannot be written is reported, and nothing is left behind.
    const QString bad = dir.filePath(QStringLiteral("no/such/folder/report.pdf"));
    EXPECT_FALSE(writePdf(doc, bad, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(bad));
}

TEST_F(ReportTest, PagesOfRowsBeforeAReopenAreNotShown)
{
    Report r;
    buildGrouped(r);
    r.prepare();
    exec(QStringLiteral("insert into accounts_dep.probe(fio, nom, summa) values ('Васильев В. В.', 'Рама', 1)"));
    // Reopening the query drops the prepared layout, so prepared() turns false.
    q.reopen();
    EXPECT_FALSE(r.prepared());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    // Saving lays the report out again from the reopened rows, so the new worker appears in the
    // file.
    ASSERT_TRUE(r.savePdf(path));
    EXPECT_TRUE(pdfText(path).contains(QStringLiteral("Васильев В. В.")));
    EXPECT_TRUE(r.prepared());
}

// Shaped texts are kept by resolution: the same painter drawing into one image at another
// resolution (as the preview does at another zoom) draws what a fresh painter draws.
TEST(PagePainterTest, TextsShapedAtOneResolutionAreNotReusedAtAnother)
{
    Page page;
    PlacedItem title;
    title.rect = QRectF(10, 10, 120, 8);
    title.text = QStringLiteral("Детальный отчет по рабочим 1234,56");
    page.items.push_back(title);
    auto draw = [&](PagePainter& painter, QImage& img, int dpi) {
        // The image covers the top 30 mm of a 210 mm wide page. At 300 dpi that is 2520 × 360
        // pixels.
        img = QImage(QSize(210 * dpi / 25, 30 * dpi / 25), QImage::Format_RGB32);
        // The resolution is stored in the image so the painter sees which dpi it draws at. 300 dpi
        // gives 11811 dots per metre after rounding.
        img.setDotsPerMeterX(int(dpi / 0.0254 + 0.5));
        img.setDotsPerMeterY(int(dpi / 0.0254 + 0.5));
        img.fill(Qt::white);
        QPainter p(&img);
        painter.paint(p, page);
    };
    PagePainter kept;
    QImage img;
    draw(kept, img, 96);
    // The second draw reuses the painter that last drew at 96 dpi. Its result must match a painter
    // that has only drawn at 300 dpi.
    draw(kept, img, 300);
    PagePainter fresh;
    QImage expected;
    draw(fresh, expected, 300);
    EXPECT_EQ(img, expected);
}

TEST_F(ReportTest, LaidOutAPageAtATimeAsWhole)
{
    addWorkers(300);
    Report r;
    buildGrouped(r);
    // The page layout is copied here, not held by reference, because the step-by-step run below
    // lays out again into the report's own document.
    const Document whole = r.prepare();
    ASSERT_GT(whole.pageCount(), 5);

    r.startPreparing();
    // prepareMore(n) lays out up to n more pages. It returns true only once the whole report is
    // done, so the first step returns false with one page ready.
    EXPECT_FALSE(r.prepareMore(1));
    EXPECT_EQ(r.pagesReady(), 1);
    EXPECT_TRUE(r.preparing());
    EXPECT_FALSE(r.prepared());
    int steps = 1;
    // Each false step adds exactly one page, and the loop ends on the call that finishes.
    while (!r.prepareMore(1)) {
        ++steps;
        EXPECT_EQ(r.pagesReady(), steps);
    }
    EXPECT_TRUE(r.prepared());
    ASSERT_EQ(r.pageCount(), whole.pageCount());
    for (int i = 0; i < whole.pageCount(); ++i) {
        const Page& a = whole.pages[size_t(i)];
        const Page& b = r.document().pages[size_t(i)];
        ASSERT_EQ(a.items.size(), b.items.size()) << i;
        for (size_t k = 0; k < a.items.size(); ++k) {
            EXPECT_EQ(a.items[k].text, b.items[k].text);
            EXPECT_EQ(a.items[k].rect, b.items[k].rect);
        }
    }

    // The rows reopened halfway: what is left of the layout is dropped, nothing is read from the
    // rows that went.
    r.startPreparing();
    r.prepareMore(2);
    // Reopening during layout stops it. The report is then neither preparing nor prepared, and
    // prepareMore() does nothing.
    q.reopen();
    EXPECT_FALSE(r.preparing());
    EXPECT_FALSE(r.prepared());
    EXPECT_FALSE(r.prepareMore(1));
    // A full prepare() after the reopen still gives the same number of pages.
    EXPECT_EQ(r.prepare().pageCount(), whole.pageCount());
}

// The preview shows the first page at once and draws a page only when it comes into view;
// paging, the page box, zoom and the keys move through every page.
TEST_F(ReportTest, PreviewDrawsThePagesThatComeIntoView)
{
    addWorkers(400);
    Report r;
    buildGrouped(r);
    // The page count comes from a separate report, so `r` itself reaches the preview unprepared
    // and is laid out there.
    int pages = 0;
    {
        Report whole;
        buildGrouped(whole);
        pages = whole.prepare().pageCount();
    }
    ASSERT_GT(pages, 8);
    r.zoom = Report::Zoom::PageWidth;
    ui::ModalScript script;
    bool checked = false;
    // The script runs on the preview dialog while preview() blocks. `checked` shows afterwards
    // that it really ran.
    script.then([&](QDialog* d) {
        auto* p = qobject_cast<PreviewWindow*>(d);
        ASSERT_TRUE(p);
        checked = true;
        EXPECT_EQ(d->objectName(), QStringLiteral("ReportPreview"));
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Отчёт за март"));
        EXPECT_TRUE(d->windowState() & Qt::WindowMaximized);
        QTRY_VERIFY(p->pagesPainted() > 0);
        EXPECT_EQ(p->lastPainted(), 0);
        EXPECT_EQ(p->currentPage(), 0);
        EXPECT_EQ(p->zoomMode(), PreviewWindow::ZoomMode::FitWidth);
        QTRY_VERIFY(p->complete());
        EXPECT_EQ(p->pageCount(), pages);
        auto* box = d->findChild<QSpinBox*>(QStringLiteral("pageBox"));
        ASSERT_TRUE(box);
        EXPECT_EQ(box->maximum(), pages);

        QTest::keyClick(d, Qt::Key_PageDown);
        EXPECT_EQ(p->currentPage(), 1);
        // The page box counts from 1, while currentPage() counts from 0.
        EXPECT_EQ(box->value(), 2);
        QTRY_COMPARE(p->lastPainted(), 1);
        QTest::keyClick(d, Qt::Key_End);
        EXPECT_EQ(p->currentPage(), pages - 1);
        QTRY_COMPARE(p->lastPainted(), pages - 1);
        QTest::keyClick(d, Qt::Key_PageUp);
        EXPECT_EQ(p->currentPage(), pages - 2);
        QTest::keyClick(d, Qt::Key_Home);
        EXPECT_EQ(p->currentPage(), 0);
        // Setting the box to 5 shows the fifth page, index 4.
        box->setValue(5);
        EXPECT_EQ(p->currentPage(), 4);
        d->findChild<QAction*>(QStringLiteral("nextPageAction"))->trigger();
        EXPECT_EQ(p->currentPage(), 5);
        QApplication::processEvents();
        // only what came into view was drawn, never the pages skipped over
        EXPECT_LT(p->pagesPainted(), pages);

        // zoom: the whole page, larger and smaller steps, back to the page's width
        const double width = p->zoomFactor();
        d->findChild<QAction*>(QStringLiteral("fitPageAction"))->trigger();
        EXPECT_EQ(p->zoomMode(), PreviewWindow::ZoomMode::FitPage);
        EXPECT_LT(p->zoomFactor(), width);
        EXPECT_EQ(p->currentPage(), 5);
        const double page = p->zoomFactor();
        // Ctrl+Plus leaves the fit modes and scales by 1.25. Ctrl+Minus divides by the same step
        // back to the page fit.
        QTest::keyClick(d, Qt::Key_Plus, Qt::ControlModifier);
        EXPECT_EQ(p->zoomMode(), PreviewWindow::ZoomMode::Custom);
        EXPECT_NEAR(p->zoomFactor(), page * 1.25, 1e-9);
        QTest::keyClick(d, Qt::Key_Minus, Qt::ControlModifier);
        EXPECT_NEAR(p->zoomFactor(), page, 1e-9);
        d->findChild<QAction*>(QStringLiteral("fitWidthAction"))->trigger();
        EXPECT_NEAR(p->zoomFactor(), width, 1e-9);
        EXPECT_EQ(p->currentPage(), 5);
        QTRY_COMPARE(p->lastPainted(), 5);

        // every control has a name a screen reader says
        for (QToolButton* b : d->findChildren<QToolButton*>()) {
            if (b->defaultAction()) {
                EXPECT_FALSE(b->accessibleName().isEmpty()) << b->defaultAction()->objectName().toStdString();
            }
        }
        QTest::keyClick(d, Qt::Key_Escape);
        EXPECT_FALSE(d->isVisible());
    });
    // The title becomes the window title checked in the script.
    r.title = QStringLiteral("Отчёт за март");
    r.preview();
    EXPECT_TRUE(checked);
}

// "Сохранить в PDF" and "Печать" take every page, laid out or not yet.
TEST_F(ReportTest, PreviewSavesAndPrintsEveryPage)
{
    // 400 extra rows give more pages than the preview has laid out when saving starts.
    addWorkers(400);
    Report r;
    buildGrouped(r);
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("сохранён.pdf"));
    const QString printed = dir.filePath(QStringLiteral("напечатан.pdf"));
    int pages = 0;
    ui::ModalScript script;
    script.then([&](QDialog* d) {
        auto* p = qobject_cast<PreviewWindow*>(d);
        ASSERT_TRUE(p);
        // the file chosen in the save dialog
        script.then([&](QDialog* files) {
            auto* f = qobject_cast<QFileDialog*>(files);
            ASSERT_TRUE(f);
            EXPECT_TRUE(f->selectedFiles().value(0).endsWith(QStringLiteral("Отчёт.pdf")));
            f->selectFile(saved);
            files->accept();
        });
        d->findChild<QAction*>(QStringLiteral("savePdfAction"))->trigger();
        // Saving laid out the remaining pages, so the preview is complete afterwards.
        EXPECT_TRUE(p->complete());
        pages = p->pageCount();
        // the printer: a file, as the print dialog left it
        p->printer().setOutputFormat(QPrinter::PdfFormat);
        p->printer().setOutputFileName(printed);
        script.then([](QDialog* print) {
            EXPECT_TRUE(qobject_cast<QPrintDialog*>(print));
            print->accept();
        });
        // The preview is made active again so that Ctrl+P reaches it after the file dialog closes.
        QApplication::setActiveWindow(d); // back from the save dialog
        QTest::keyClick(d, Qt::Key_P, Qt::ControlModifier);
        // Rejecting closes the preview and returns from preview(), after which the two files are
        // checked.
        d->reject();
    });
    r.title = QStringLiteral("Отчёт");
    r.preview();
    ASSERT_GT(pages, 8);
    EXPECT_EQ(pdfPages(saved), pages);
    EXPECT_EQ(pdfPages(printed), pages);
    const QString text = pdfText(printed);
    EXPECT_TRUE(text.contains(QStringLiteral("Андреев А. А.")));
    EXPECT_TRUE(text.contains(QStringLiteral("Итого:")));
    // No ".part" file is left next to the saved PDF.
    EXPECT_FALSE(QFile::exists(saved + QStringLiteral(".part")));
}

} // namespace
