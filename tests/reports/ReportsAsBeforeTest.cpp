// Every report's pages — its rows, its footers and its totals — as the statements before them gave
// them, on the demo plant: each report laid out over its rows as the reports window reads them now
// (the rows as they come, the detailed report's workers' hourly works beside them) and over the
// statements as they read before (ReportStatementsReference.h), for every product kind; the same
// lines on the same number of pages. Rows that the order leaves free (of one product, of one worker
// and mark) may stand in either order, so each document's lines are compared as a whole.
// bench_preview compares the rows on a month of the generated plant.
#include "reports/ProductsDetailedReport.h"
#include "reports/ProductsReport.h"
#include "reports/ReportKit.h"
#include "reports/ReportsWindow.h"
#include "reports/WorkersDetailedReport.h"
#include "reports/WorkersReport.h"
#include "support/ProgramTest.h"

#include "ReportStatementsReference.h"

#include <algorithm>

using namespace testing_support;
using namespace app;

namespace {

class ReportsAsBeforeTest : public ProgramTest {
protected:
    QString templateName() const override { return QStringLiteral("orbis_demo"); }

    static QStringList lines(const report::Document& doc)
    {
        QStringList out;
        for (const report::Page& p : doc.pages)
            for (const report::PlacedItem& it : p.items)
                if (!it.text.trimmed().isEmpty()) out << QStringLiteral("%1 %2").arg(it.text).arg(std::lround(it.rect.x() * 10));
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST_F(ReportsAsBeforeTest, EveryReportPrintsWhatItsStatementsBeforeGave)
{
    startProgram();
    const ReportPeriod month = defaultReportPeriod(QDate::currentDate());
    const ReportPeriod twoMonths{month.from, month.to.addMonths(1)};
    WorkersDetailedReport* detailed = desktop->window<WorkersDetailedReport>();
    struct Case {
        const char* what;
        db::Query* rows;
        db::Query* beside;
        report::Report* now;
        const QStringList& before;
        std::function<void(report::Report&, db::Query&)> layOut;
    };
    const Case cases[] = {
        {"by workers", &desktop->window<WorkersReport>()->reportRows, nullptr, &desktop->window<WorkersReport>()->report,
         reference::workersReportRowsAsWritten, [](report::Report& r, db::Query& q) { layOutReportByWorkers(r, q); }},
        {"by products", &desktop->window<ProductsReport>()->reportRows, nullptr, &desktop->window<ProductsReport>()->report,
         reference::productsReportRowsAsWritten, [](report::Report& r, db::Query& q) { layOutReportByProducts(r, q); }},
        {"detailed by workers", &detailed->reportRows, &detailed->workerFigures, &detailed->report,
         reference::workersDetailedReportRowsBefore,
         [](report::Report& r, db::Query& q) { layOutDetailedReportByWorkers(r, q, q); }}, // its one statement held both
        {"detailed by products", &desktop->window<ProductsDetailedReport>()->reportRows, nullptr,
         &desktop->window<ProductsDetailedReport>()->report, reference::productsDetailedReportRowsAsWritten,
         [](report::Report& r, db::Query& q) { layOutDetailedReportByProducts(r, q); }},
    };
    for (const ReportPeriod& period : {month, twoMonths})
        for (const Case& c : cases)
            for (int kind : {0, 1, 2}) {
                SCOPED_TRACE(std::string(c.what) + ", kind " + std::to_string(kind) + ", to "
                             + period.to.toString(Qt::ISODate).toStdString());
                // now, as the reports window opens it
                c.rows->close();
                if (c.beside) {
                    c.beside->close();
                    setPeriodParams(*c.beside, period.from, period.to);
                    c.beside->open();
                }
                setPeriodParams(*c.rows, period.from, period.to);
                setProductKindFilter(*c.rows, kind);
                c.rows->openStreaming();
                const QStringList now = lines(c.now->prepare());
                const int pages = c.now->pageCount();
                const int rows = c.rows->recordCount();
                c.rows->close();
                if (c.beside) c.beside->close();
                // before: the statement as it stood, every row at once
                db::Query before(&desktop->dm().connection);
                before.setSqlLines(c.before);
                for (int i = 0; i < before.params().count(); ++i) before.params()[i].setType(db::ParamType::DateTime);
                setPeriodParams(before, period.from, period.to);
                setProductKindFilter(before, kind);
                before.open();
                report::Report old;
                c.layOut(old, before);
                const QStringList then = lines(old.prepare());
                EXPECT_EQ(before.recordCount(), rows);
                EXPECT_EQ(old.pageCount(), pages);
                EXPECT_EQ(now, then);
                if (kind == 0) {
                    EXPECT_GT(rows, 10);
                }
            }
}

} // namespace
