#include "ProductsReport.h"

#include "ReportKit.h"
#include "ReportsWindow.h"
#include "desktop/Desktop.h"
#include "desktop/StandbyNote.h"
#include "core/DataModule.h"

namespace app {

// Made when first asked for (desktop/Desktop.h).
static const WindowRegistration<ProductsReport> registration;

namespace sql {
// The month's records are added up by item, operation and colour first (numbers only), then by the
// product's name, kind of operation, product kind, colour and unit mass, the rows the report shows;
// names and kinds are ranked once in the Russian collation and the rows sorted by the ranks, which
// equal texts share and which keep the texts' order. Grouping and sorting by the texts themselves
// compared them in that collation a million times.
const QStringList productsReportRows = {
    QStringLiteral("with g as (select i_id, o_id, color, sum(kol_vo-brak) k from accounts_dep.smena"),
    QStringLiteral("  where smena.data<:data2 and smena.data>=:data1 group by i_id, o_id, color),"),
    QStringLiteral("i as (select id::integer id, nom, massa, dense_rank() over (order by nom) nr from accounts_dep.izdel),"),
    QStringLiteral("v as (select o.id, o.naimen, vo.vid, dense_rank() over (order by vo.vid) vr"),
    QStringLiteral("  from accounts_dep.oper o join accounts_dep.vid_oper vo on vo.id = o.vid)"),
    QStringLiteral("select sum(g.k)::numeric as kolvo, v.vid, i.nom, v.naimen, g.color, round((i.massa*sum(g.k))::numeric,2) as mass"),
    QStringLiteral("from g join i on i.id = g.i_id join v on v.id = g.o_id"),
    QStringLiteral("group by i.nr, g.color, v.naimen, v.vr, i.massa, i.nom, v.vid"),
    QStringLiteral("order by i.nr"),
};
} // namespace sql

namespace {

namespace col {
constexpr double kind = 0, kindW = 40;
constexpr double vid = 40, vidW = 55;
constexpr double note = 95, noteW = 35;
constexpr double mass = 130, massW = 30;
constexpr double qty = 160, qtyW = 30;
} // namespace col

constexpr double line = 5;

} // namespace

report::Item* layOutReportByProducts(report::Report& rep, db::Query& q)
{
    using namespace report_look;
    const ReportFrame frame = beginReport(rep, q, 12);
    report::Band& head = *frame.header;
    head.label(QRectF(col::mass, 6.5, col::massW, line), QStringLiteral("Коробки")).bold().center().background(white);
    head.label(QRectF(col::qty, 6.5, col::qtyW, line), QStringLiteral("Количество")).bold().center().background(white);

    report::Group& byProduct = rep.addGroup(QStringLiteral("nom"));
    report::Band& ph = byProduct.header.setHeight(6);
    ph.background = groupBand;
    ph.field(0, rep.page.printableWidth(), QStringLiteral("nom")).bold();

    report::Band& d = rep.detail.setHeight(line);
    d.expr(col::kind, col::kindW, expr::productKind());
    d.field(col::vid, col::vidW, QStringLiteral("vid")).center();
    d.expr(col::note, col::noteW, expr::colourNote());
    d.field(col::mass, col::massW, QStringLiteral("mass")).center();
    d.field(col::qty, col::qtyW, QStringLiteral("kolvo")).center();

    report::Band& pf = byProduct.footer.setHeight(line);
    pf.font.bold = true;
    pf.expr(col::mass, col::massW, expr::sum(QStringLiteral("mass"))).center().background(totalCell);
    pf.expr(col::qty, col::qtyW, expr::sum(QStringLiteral("kolvo"))).center().background(totalCell);

    report::Band& rf = rep.reportFooter.setHeight(6);
    rf.background = footerBand;
    rf.frame = report::Frame::all();
    rf.label(col::note, col::mass - col::note - 2, QStringLiteral("Итого:")).bold().right();
    rf.expr(col::mass, col::massW, expr::sum(QStringLiteral("mass"))).center().mask(QStringLiteral("#0"));
    rf.expr(col::qty, col::qtyW, expr::sum(QStringLiteral("kolvo"))).center().bold();
    return frame.title;
}

ProductsReport::ProductsReport(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setObjectName(QStringLiteral("ProductsReport"));
    reportRows.setConnection(&desktop.dm().connection);
    readOnStandby(desktop.dm(), desktop.window<ReportsWindow>(), {&reportRows}); // the reports window shows it
    reportRows.setSqlLines(sql::productsReportRows);
    for (int i = 1; i <= 2; ++i) reportRows.paramByName(QStringLiteral("data%1").arg(i)).setType(db::ParamType::DateTime);
    title = layOutReportByProducts(report, reportRows);
}

} // namespace app
