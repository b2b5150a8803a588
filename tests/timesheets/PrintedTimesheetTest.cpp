// The printed monthly timesheet on the test's database: empty month, row totals with empty days,
// the header repeated with the title on every page and the pages numbered, a PDF of a real month.
#include "desktop/Desktop.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "support/Plant.h"
#include "support/TestDb.h"
#include "timesheets/PrintedTimesheet.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>

using namespace testing_support;
using app::PrintedTimesheet;
using namespace app::timesheet_print;

namespace {

template <class Base>
class PrintedTimesheetFixture : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        desktop = std::make_unique<app::Desktop>(this->conn.connectionString(), [](int) {});
        printed = std::make_unique<PrintedTimesheet>(*desktop);
    }
    void TearDown() override
    {
        printed.reset();
        desktop.reset(); // the program's connection goes before the database does
        Base::TearDown();
    }
    // What the print command does before the preview: the month, the title, prepare.
    const report::Document& prepare(int month, int year, const QString& title)
    {
        printed->monthSums.close();
        printed->monthSums.paramByName(QStringLiteral("mnth")).setAsInteger(month);
        printed->monthSums.paramByName(QStringLiteral("yea")).setAsInteger(year);
        printed->monthSums.open();
        printed->title->text = title;
        return printed->report.prepare();
    }
    // A timesheet row of a worker: shift, month, year and day cells {day, hours}.
    void sheetRow(qint64 worker, int shift, int month, int year, std::initializer_list<std::pair<int, int>> days)
    {
        QString cols = QStringLiteral("w_id, smena, month, year"),
                vals = QStringLiteral("%1, %2, %3, %4").arg(worker).arg(shift).arg(month).arg(year);
        for (auto [d, h] : days) {
            cols += QStringLiteral(", d%1").arg(d);
            vals += QStringLiteral(", %1").arg(h);
        }
        this->exec(QStringLiteral("insert into accounts_dep.h_tabel(%1) values(%2)").arg(cols, vals));
    }
    // Left edge of a day's cell on the page.
    static double dayX(int day) { return 10 + firstDay + (day - 1) * dayWidth; }

    std::unique_ptr<app::Desktop> desktop;
    std::unique_ptr<PrintedTimesheet> printed;
};

using PrintedTimesheetTest = PrintedTimesheetFixture<DbTest>;
using PrintedTimesheetDemoTest = PrintedTimesheetFixture<DemoDbTest>;

QStringList headTexts(const QString& title)
{
    QStringList out{title};
    for (int d = 1; d <= 31; ++d) out << QString::number(d);
    out << QStringLiteral("Итого");
    return out;
}

TEST_F(PrintedTimesheetTest, EmptyMonthPrintsOnePageWithTheHeaderAndThePageNumberOnly)
{
    const report::Document& doc = prepare(3, 2024, QStringLiteral("Март 2024 г."));
    EXPECT_EQ(doc.paper, QSizeF(297, 210));
    ASSERT_EQ(doc.pageCount(), 1);
    EXPECT_EQ(doc.pages[0].texts(), headTexts(QStringLiteral("Март 2024 г.")) << QStringLiteral("1"));
    const report::PlacedItem* title = doc.pages[0].find(QStringLiteral("Март 2024 г."));
    EXPECT_EQ(title->rect.topLeft(), QPointF(10, 10));
    EXPECT_TRUE(title->font.bold);
    // the page number at the right edge of the printable area, at its foot
    const report::PlacedItem& number = doc.pages[0].items.back();
    EXPECT_EQ(number.text, QStringLiteral("1"));
    EXPECT_EQ(number.rect.right(), 287);
    EXPECT_EQ(number.rect.bottom(), 200);
    EXPECT_EQ(number.align, report::Align::Right);
}

TEST_F(PrintedTimesheetTest, DayCellsSumEveryRowOfTheMonthAndTheTotalCountsEmptyDaysAsZero)
{
    Plant plant(conn);
    const qint64 ivanov = plant.worker(QStringLiteral("Иванов И. И."));
    const qint64 petrov = plant.worker(QStringLiteral("Петров П. П."));
    sheetRow(ivanov, 1, 3, 2024, {{1, 8}, {3, 9}, {31, 8}});
    sheetRow(ivanov, 2, 3, 2024, {{1, 4}}); // another shift, same day: adds up
    sheetRow(ivanov, 0, 3, 2024, {{2, 3}}); // auxiliary works' row: counted too
    sheetRow(ivanov, 1, 4, 2024, {{1, 11}}); // another month: not here
    sheetRow(ivanov, 1, 3, 2023, {{1, 11}}); // another year: not here
    sheetRow(petrov, 3, 3, 2024, {{15, 12}});

    const report::Document& doc = prepare(3, 2024, QStringLiteral("Март 2024 г."));
    ASSERT_EQ(doc.pageCount(), 1);
    const report::Page& p = doc.pages[0];
    // the header band is 7 mm high from the top margin; lines of 5 mm follow in name order
    EXPECT_EQ(p.line(17, 22), (QStringList{QStringLiteral("Иванов И. И."), QStringLiteral("12"), QStringLiteral("3"), QStringLiteral("9"),
                                           QStringLiteral("8"), QStringLiteral("32")}));
    EXPECT_EQ(p.line(22, 27), (QStringList{QStringLiteral("Петров П. П."), QStringLiteral("12"), QStringLiteral("12")}));

    const auto cellOf = [&](const QString& text, double top) -> const report::PlacedItem* {
        for (const report::PlacedItem& it : p.items)
            if (it.text == text && qFuzzyCompare(it.rect.top(), top)) return &it;
        return nullptr;
    };
    ASSERT_TRUE(cellOf(QStringLiteral("12"), 17));
    EXPECT_DOUBLE_EQ(cellOf(QStringLiteral("12"), 17)->rect.left(), dayX(1));
    EXPECT_DOUBLE_EQ(cellOf(QStringLiteral("9"), 17)->rect.left(), dayX(3));
    EXPECT_DOUBLE_EQ(cellOf(QStringLiteral("8"), 17)->rect.left(), dayX(31));
    EXPECT_DOUBLE_EQ(cellOf(QStringLiteral("32"), 17)->rect.left(), 10 + total);
    EXPECT_TRUE(cellOf(QStringLiteral("32"), 17)->font.bold);
    EXPECT_EQ(cellOf(QStringLiteral("12"), 17)->font.size, 9);
    EXPECT_EQ(cellOf(QStringLiteral("12"), 17)->align, report::Align::Center);
    EXPECT_DOUBLE_EQ(cellOf(QStringLiteral("12"), 22)->rect.left(), dayX(15));
    // the day heads stand over their cells
    EXPECT_DOUBLE_EQ(p.find(QStringLiteral("15"))->rect.left(), dayX(15));
}

// People are paid from this page: two workers who share a name are two lines, each with their own
// hours, never one line with both workers' hours added up.
TEST_F(PrintedTimesheetTest, WorkersOfTheSameNamePrintAsLinesOfTheirOwn)
{
    Plant plant(conn);
    const qint64 first = plant.worker(QStringLiteral("Иванов И. И."));
    const qint64 second = plant.worker(QStringLiteral("Иванов И. И."));
    sheetRow(first, 1, 3, 2024, {{1, 8}, {2, 8}});
    sheetRow(first, 2, 3, 2024, {{1, 2}});
    sheetRow(second, 3, 3, 2024, {{1, 11}});

    const report::Document& doc = prepare(3, 2024, QStringLiteral("Март 2024 г."));
    ASSERT_EQ(doc.pageCount(), 1);
    QList<QStringList> lines{doc.pages[0].line(17, 22), doc.pages[0].line(22, 27)};
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines[0], (QStringList{QStringLiteral("Иванов И. И."), QStringLiteral("10"), QStringLiteral("8"), QStringLiteral("18")}));
    EXPECT_EQ(lines[1], (QStringList{QStringLiteral("Иванов И. И."), QStringLiteral("11"), QStringLiteral("11")}));
    EXPECT_TRUE(doc.pages[0].line(27, 32).isEmpty());
}

TEST_F(PrintedTimesheetTest, LongListRepeatsTheHeaderWithTheTitleAndNumbersThePages)
{
    exec(QStringLiteral("insert into accounts_dep.person(fio) select 'Работник ' || lpad(g::text, 3, '0') from generate_series(1, 100) g;"
                        "insert into accounts_dep.h_tabel(w_id, smena, month, year, d1, d2)"
                        " select p.s_code::integer, 1, 2, 2024, 8, null from cmn_contractor.person p where p.s_caption like 'Работник%'"));
    const report::Document& doc = prepare(2, 2024, QStringLiteral("Февраль 2024 г."));
    // 210 mm less the margins (20), the page footer (6) and the header (7) leave 177 mm: 35 lines of 5 mm
    ASSERT_EQ(doc.pageCount(), 3);
    QStringList names;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i + 1);
        const report::Page& p = doc.pages[size_t(i)];
        EXPECT_EQ(p.line(10, 17), headTexts(QStringLiteral("Февраль 2024 г.")));
        EXPECT_EQ(p.items.back().text, QString::number(i + 1));
        EXPECT_EQ(p.items.back().rect.bottom(), 200);
        for (const report::PlacedItem& it : p.items)
            if (it.text.startsWith(QStringLiteral("Работник"))) {
                names << it.text;
                EXPECT_LE(it.rect.bottom(), 194 + 1e-9);
            }
    }
    EXPECT_EQ(names.size(), 100);
    EXPECT_EQ(names.first(), QStringLiteral("Работник 001"));
    EXPECT_EQ(names.last(), QStringLiteral("Работник 100"));
    EXPECT_EQ(doc.pages[2].line(17, 22), (QStringList{QStringLiteral("Работник 071"), QStringLiteral("8"), QStringLiteral("8")}));
}

TEST_F(PrintedTimesheetDemoTest, PdfOfARealMonthReadsBack)
{
    const QString ym = scalarText(
        QStringLiteral("select year || ' ' || month from accounts_dep.h_tabel group by year, month order by count(*) desc limit 1"));
    ASSERT_FALSE(ym.isEmpty());
    const int year = ym.section(u' ', 0, 0).toInt(), month = ym.section(u' ', 1, 1).toInt();
    const QString firstName = scalarText(
        QStringLiteral("select p.s_caption from accounts_dep.h_tabel h join cmn_contractor.person p on h.w_id = p.s_code::integer"
                       " where h.month = %1 and h.year = %2 order by 1 limit 1")
            .arg(month)
            .arg(year));
    const QStringList months{QStringLiteral("Январь"),   QStringLiteral("Февраль"), QStringLiteral("Март"),   QStringLiteral("Апрель"),
                             QStringLiteral("Май"),      QStringLiteral("Июнь"),    QStringLiteral("Июль"),   QStringLiteral("Август"),
                             QStringLiteral("Сентябрь"), QStringLiteral("Октябрь"), QStringLiteral("Ноябрь"), QStringLiteral("Декабрь")};
    const QString title = months[month - 1] + u' ' + QString::number(year) + QStringLiteral(" г.");
    const report::Document& doc = prepare(month, year, title);
    ASSERT_GE(doc.pageCount(), 1);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tabel.pdf"));
    QString error;
    ASSERT_TRUE(printed->report.savePdf(path, &error)) << error.toStdString();
    if (const QByteArray keep = qgetenv("ORBIS_KEEP_PDF"); !keep.isEmpty()) { // for a look at the page
        QFile::remove(QString::fromLocal8Bit(keep));
        QFile::copy(path, QString::fromLocal8Bit(keep));
    }
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    ASSERT_TRUE(p.waitForFinished(30000));
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(text.contains(title)) << text.toStdString();
    EXPECT_EQ(text.count(title), doc.pageCount()); // the title on every page
    EXPECT_TRUE(text.contains(QStringLiteral("Итого")));
    EXPECT_TRUE(text.contains(firstName)) << firstName.toStdString();
    // the day heads read in order on one line
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("1\\s+2\\s+3\\s+4\\s+5\\s+6\\s+7\\s+8\\s+9\\s+10\\s+11"))));
}

} // namespace
