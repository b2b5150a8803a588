/*
 * Runs the reports window, where the user picks a period and a product kind and then either
 * previews one of four printed reports or exports rows to a workbook. Each report button gets its
 * report window from the desktop and passes that window's query, report and title item to
 * showReport. showReport sets the period and product kind on the query, opens it, sets the title
 * and previews the report. A ClosesQuery guard closes the query when the preview returns or
 * throws. The export fills exportRows the same way, and applyRole disables parts of the window for
 * restricted roles.
 */
#include "ReportsWindow.h"

#include "ReportKit.h"
#include "core/ShiftRecord.h"
#include "WorkersReport.h"
#include "ProductsReport.h"
#include "WorkersDetailedReport.h"
#include "ProductsDetailedReport.h"
#include "desktop/Desktop.h"
#include "desktop/StandbyNote.h"
#include "core/DataModule.h"
#include "platform/db/Format.h"
#include "platform/report/Report.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"

#include <optional>

namespace app {

// Made when first asked for (desktop/Desktop.h).
static const WindowRegistration<ReportsWindow> registration;

namespace sql {
// As the report by products reads its rows (see there), the mass not rounded.
const QStringList exportRows = {
    QStringLiteral("with g as (select i_id, o_id, color, sum(kol_vo-brak) k from accounts_dep.smena"),
    QStringLiteral("  where smena.data<:data2 and smena.data>=:data1 group by i_id, o_id, color),"),
    QStringLiteral("i as (select id::integer id, nom, massa, dense_rank() over (order by nom) nr from accounts_dep.izdel),"),
    QStringLiteral("v as (select o.id, o.naimen, vo.vid, dense_rank() over (order by vo.vid) vr"),
    QStringLiteral("  from accounts_dep.oper o join accounts_dep.vid_oper vo on vo.id = o.vid)"),
    QStringLiteral("select sum(g.k)::numeric as kolvo, v.vid, i.nom, v.naimen, g.color, i.massa*sum(g.k) as mass"),
    QStringLiteral("from g join i on i.id = g.i_id join v on v.id = g.o_id"),
    QStringLiteral("group by i.nr, g.color, v.naimen, v.vr, i.massa, i.nom, v.vid"),
    QStringLiteral("order by i.nr"),
};
} // namespace sql

namespace {

// Closes a report's query however the preview ends.
class ClosesQuery {
public:
    // The guard holds the query by reference, so the query must outlive it; copying is deleted so
    // that no copy can close the query a second time.
    explicit ClosesQuery(db::Query& q) : q_(q) {}
    ~ClosesQuery() { q_.close(); }
    ClosesQuery(const ClosesQuery&) = delete;
    ClosesQuery& operator=(const ClosesQuery&) = delete;

private:
    db::Query& q_;
};

} // namespace

ReportsWindow::ReportsWindow(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The product kind starts at the first choice; applyRole may move it to the second and lock it
    // there.
    productKindGroup->setItemIndex(0);
    workbook.setName(QStringLiteral("Выпуск продукции"));

    exportRows.setConnection(&desktop.dm().connection);
    readOnStandby(desktop.dm(), this, {&exportRows});
    showStandbyStatusIn(this, standbyLabel);
    exportRows.setSqlLines(sql::exportRows);
    // Both bounds are date-times, and the statement takes data1 inclusive and data2 exclusive.
    exportRows.paramByName(QStringLiteral("data1")).setType(db::ParamType::DateTime);
    exportRows.paramByName(QStringLiteral("data2")).setType(db::ParamType::DateTime);

    ui::on(workersReportButton, &QPushButton::clicked, this, [this] { showWorkersReport(); });
    ui::on(productsReportButton, &QPushButton::clicked, this, [this] { showProductsReport(); });
    ui::on(workersDetailedButton, &QPushButton::clicked, this, [this] { showWorkersDetailedReport(); });
    ui::on(productsDetailedButton, &QPushButton::clicked, this, [this] { showProductsDetailedReport(); });
    ui::on(exportButton, &QPushButton::clicked, this, [this] { exportWorkbook(); });
    ui::on(exitButton, &QPushButton::clicked, this, [this] { leave(); });
}

// Only the dates are reset here; the product kind keeps the user's last choice.
void ReportsWindow::open(const QDate& from, const QDate& to)
{
    fromPicker->setDate(from);
    toPicker->setDate(to);
    ui::showModal(this);
}

void ReportsWindow::showReport(db::Query& query, report::Report& rep, report::Item* title, const QString& prefix, db::Query* beside,
                               const PayCoefficient& k)
{
    const QDate from = fromPicker->date(), to = toPicker->date();
    // The query is closed before the parameters are set, so the open below always starts afresh
    // for the picked period.
    query.close();
    ClosesQuery closes(query);
    // Only a query passed as beside gets a guard; guards are destroyed in reverse order, so the
    // beside query is closed before the main one.
    std::optional<ClosesQuery> closesBeside;
    if (beside) {
        beside->close();
        closesBeside.emplace(*beside);
        // The beside query also takes the pay coefficient k.
        setPeriodParams(*beside, from, to, k);
    }
    setPeriodParams(query, from, to, k);
    // The product kind filter goes on the main query only, not on the beside query.
    setProductKindFilter(query, productKindGroup->itemIndex());
    const QString text = reportTitle(prefix, from, to);
    {
        // The hourglass covers only the opening and titling; it is gone before the preview starts.
        ui::Hourglass busy;
        // The beside query is read in full first, so its figures are at hand when the first
        // streamed rows are laid out.
        if (beside) beside->open();
        // the rows as they come: the preview lays out its first page from the first of them
        query.openStreaming();
        title->text = text;
        // For example, the prefix "   Отчет по продукции за период с " keeps its three leading
        // spaces on the printed label, but loses them in the preview window's title.
        rep.title = text.trimmed(); // the preview window is titled after what it shows
    }
    // the preview shows the first page as soon as it is laid out, and lays out the rest meanwhile
    rep.preview(this);
}

void ReportsWindow::showWorkersReport()
{
    WorkersReport* f = desktop.window<WorkersReport>();
    // The coefficient is read from the database again on every click, so a changed coefficient
    // shows in the next preview.
    f->coefficient = readPayCoefficient(desktop.dm().connection);
    showReport(f->reportRows, f->report, f->title, QStringLiteral("   Отчет по рабочим за период с "));
}

void ReportsWindow::showProductsReport()
{
    ProductsReport* f = desktop.window<ProductsReport>();
    showReport(f->reportRows, f->report, f->title, QStringLiteral("   Отчет по продукции за период с "));
}

void ReportsWindow::showWorkersDetailedReport()
{
    WorkersDetailedReport* f = desktop.window<WorkersDetailedReport>();
    f->coefficient = readPayCoefficient(desktop.dm().connection);
    // Only this report hands a beside query (its worker figures) and the coefficient to
    // showReport.
    showReport(f->reportRows, f->report, f->title, QStringLiteral("   Детальный отчет по рабочим за период с "), &f->workerFigures,
               f->coefficient);
}

void ReportsWindow::showProductsDetailedReport()
{
    ProductsDetailedReport* f = desktop.window<ProductsDetailedReport>();
    showReport(f->reportRows, f->report, f->title, QStringLiteral("   Детальный отчет по продукции за период с "));
}

void ReportsWindow::exportWorkbook()
{
    // The hourglass lasts for the whole export, including the writing loop, and ends on every
    // return.
    ui::Hourglass busy;
    exportRows.close();
    // The guard also closes exportRows when the workbook fails to open and the method returns
    // early.
    ClosesQuery closes(exportRows);
    setPeriodParams(exportRows, fromPicker->date(), toPicker->date());
    setProductKindFilter(exportRows, productKindGroup->itemIndex());
    exportRows.open();
    if (!workbook.open()) return; // the message is shown; the cursor comes back

    // The record count sets the range of the progress shown on the export button.
    const int total = exportRows.recordCount();
    ExportProgress progress(exportButton, total);
    exportRows.first();
    const QStringList heads = {QStringLiteral("Наименование"), QStringLiteral("Операция"), QStringLiteral("Вид продукции"),
                               QStringLiteral("Коробки"), QStringLiteral("Кол-во")};
    // The headings fill row 1, columns 1 to 5, in the same order as the loop writes the fields.
    for (int c = 0; c < heads.size(); ++c) workbook.write(c + 1, 1, heads[c]);

    int written = 0;
    while (!exportRows.eof()) {
        // Data starts in row 2, so the third record (written = 2) goes to row 4.
        const int row = written + 2;
        const QString vid = exportRows.fieldByName(QStringLiteral("vid")).asString().trimmed();
        const int color = exportRows.fieldByName(QStringLiteral("color")).asInt();
        const int naimen = exportRows.fieldByName(QStringLiteral("naimen")).asInt();
        const double mass = exportRows.fieldByName(QStringLiteral("mass")).asFloat();
        const double kolvo = exportRows.fieldByName(QStringLiteral("kolvo")).asFloat();
        workbook.write(1, row, exportRows.fieldByName(QStringLiteral("nom")).asString());
        // The operation column joins the trimmed kind of operation with the note for the colour
        // code.
        workbook.write(2, row, vid + exportColourNote(color));
        workbook.write(3, row, productKindText(naimen));
        workbook.write(4, row, db::formatGeneral(mass));
        // kolvo is written as a whole number, without decimals.
        workbook.write(5, row, QString::number(qint64(db::roundHalfEven(kolvo, 0))));
        exportRows.next();
        progress.step(++written);
    }
    // The workbook is made visible only after the last row has been written.
    workbook.show();
}

void ReportsWindow::applyRole(Role role)
{
    const Rights may = rightsOf(role);
    // Without this right, only the detailed report by products and the exit button stay enabled.
    if (!may.reportsByWorkers)
        for (QPushButton* b : {workersDetailedButton, productsReportButton, workersReportButton, exportButton}) b->setEnabled(false);
    if (!may.everyProductKind) {
        // This overrides the constructor's first choice and fixes the product kind to the second
        // one.
        productKindGroup->setItemIndex(1);
        productKindGroup->setEnabled(false);
    }
}

// Closes the modal window with a rejected result.
void ReportsWindow::leave() { reject(); }

} // namespace app
