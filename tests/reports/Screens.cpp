// Pictures of the reports window, of the first page of each of its four reports and of the preview
// window for docs/, on the demo plant's last month (the window's default period).
//   reports_screens "<ODBC-style connection string>" docs
#include "core/Forms.h"
#include "platform/ui/Modal.h"
#include "reports/ReportKit.h"
#include "reports/Unit16.h"
#include "reports/Unit17.h"
#include "reports/Unit18.h"
#include "reports/Unit20.h"
#include "reports/Unit21.h"

#include "support/Screens.h"

#include <QApplication>
#include <cstdio>

using namespace app;

namespace {

ReportPeriod period;

// Prepares the report as the window does and turns its first page into docs/<name>.png.
bool firstPage(db::Query& q, report::Report& rep, report::Item* title, const QString& prefix, const char* name)
{
    q.close();
    setPeriodParams(q, period.from, period.to);
    setProductKindFilter(q, 0);
    q.open();
    title->text = reportTitle(prefix, period.from, period.to);
    const bool saved = screens::savePage(rep, name);
    std::printf("%s: %d rows, %d pages\n", name, q.recordCount(), rep.pageCount());
    q.close();
    return saved;
}

} // namespace

int main(int argc, char** argv)
{
    return screens::run(argc, argv, [](Forms& f) {
        period = defaultReportPeriod(QDate::currentDate());

        TForm18* w = f.form18();
        w->DTPicker1->setDate(period.from);
        w->DTPicker2->setDate(period.to);
        w->show();
        screens::save(w, "reports-window");
        w->hide();

        bool ok = true;
        ok &= firstPage(f.form16()->t_Report, f.form16()->QuickRep1, f.form16()->QRLabel1,
                        QStringLiteral("   Отчет по рабочим за период с "), "report-workers");
        ok &= firstPage(f.form17()->t_Report, f.form17()->QuickRep1, f.form17()->QRLabel1,
                        QStringLiteral("   Отчет по продукции за период с "), "report-products");
        ok &= firstPage(f.form20()->w_Report, f.form20()->QuickRep1, f.form20()->QRLabel1,
                        QStringLiteral("   Детальный отчет по рабочим за период с "), "report-workers-detailed");
        ok &= firstPage(f.form21()->i_Report, f.form21()->QuickRep1, f.form21()->QRLabel1,
                        QStringLiteral("   Детальный отчет по продукции за период с "), "report-products-detailed");

        // the preview window as "Детальный отчет по рабочим" opens it
        ui::ModalScript script;
        script.then([](QDialog* preview) {
            preview->setWindowState(Qt::WindowNoState);   // the size of a usual screen's window
            preview->resize(1000, 760);
            screens::save(preview, "report-preview");
            preview->reject();
        });
        w->Button1->click();
        ok &= script.shown.size() == 1;
        return ok ? 0 : 1;
    });
}
