// Pictures of the reports window, of the first page of each of its four reports and of the preview
// window for docs/, on the demo plant's last month (the window's default period).
//   reports_screens "<ODBC-style connection string>" docs
#include "desktop/Desktop.h"
#include "platform/ui/Modal.h"
#include "reports/ReportKit.h"
#include "reports/WorkersReport.h"
#include "reports/ProductsReport.h"
#include "reports/ReportsWindow.h"
#include "reports/WorkersDetailedReport.h"
#include "reports/ProductsDetailedReport.h"

#include "support/Screens.h"

#include <QApplication>
#include <cstdio>

using namespace app;

namespace {

ReportPeriod period;

// Prepares the report as the window does and turns its first page into docs/<name>.png.
bool firstPage(db::Query& q, report::Report& rep, report::Item* title, const QString& prefix, const char* name, db::Query* beside = nullptr)
{
    q.close();
    if (beside) {
        beside->close();
        setPeriodParams(*beside, period.from, period.to);
        beside->open();
    }
    setPeriodParams(q, period.from, period.to);
    setProductKindFilter(q, 0);
    q.open();
    title->text = reportTitle(prefix, period.from, period.to);
    const bool saved = screens::savePage(rep, name);
    std::printf("%s: %d rows, %d pages\n", name, q.recordCount(), rep.pageCount());
    q.close();
    if (beside) beside->close();
    return saved;
}

} // namespace

int main(int argc, char** argv)
{
    return screens::run(argc, argv, [](Desktop& desktop) {
        period = defaultReportPeriod(QDate::currentDate());

        ReportsWindow* w = desktop.window<ReportsWindow>();
        w->fromPicker->setDate(period.from);
        w->toPicker->setDate(period.to);
        w->show();
        screens::save(w, "reports-window");
        w->hide();

        bool ok = true;
        ok &= firstPage(desktop.window<WorkersReport>()->reportRows, desktop.window<WorkersReport>()->report,
                        desktop.window<WorkersReport>()->title, QStringLiteral("   Отчет по рабочим за период с "), "report-workers");
        ok &= firstPage(desktop.window<ProductsReport>()->reportRows, desktop.window<ProductsReport>()->report,
                        desktop.window<ProductsReport>()->title, QStringLiteral("   Отчет по продукции за период с "), "report-products");
        ok &= firstPage(desktop.window<WorkersDetailedReport>()->reportRows, desktop.window<WorkersDetailedReport>()->report,
                        desktop.window<WorkersDetailedReport>()->title, QStringLiteral("   Детальный отчет по рабочим за период с "),
                        "report-workers-detailed", &desktop.window<WorkersDetailedReport>()->workerFigures);
        ok &= firstPage(desktop.window<ProductsDetailedReport>()->reportRows, desktop.window<ProductsDetailedReport>()->report,
                        desktop.window<ProductsDetailedReport>()->title, QStringLiteral("   Детальный отчет по продукции за период с "),
                        "report-products-detailed");

        // the preview window as "Детальный отчет по рабочим" opens it
        ui::ModalScript script;
        script.then([](QDialog* preview) {
            preview->setWindowState(Qt::WindowNoState); // the size of a usual screen's window
            preview->resize(1000, 760);
            screens::save(preview, "report-preview");
            preview->reject();
        });
        w->workersDetailedButton->click();
        ok &= script.shown.size() == 1;
        return ok ? 0 : 1;
    });
}
