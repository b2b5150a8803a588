/*
 * A hidden window holding the detailed report by products: its query and the banded layout over
 * it. The constructor binds the query to the connection and lets the reports window show its
 * standby note. It then sets the SQL, marks data1 and data2 as date-times and lays out the report,
 * keeping the title item for the caller to fill. The SQL sums shift records per item, operation
 * and colour, then joins items and operations ranked with dense_rank. It groups and sorts by those
 * ranks, so equal names stay together in name order.
 */
#include "ProductsDetailedReport.h"

#include "ReportKit.h"
#include "ReportsWindow.h"
#include "desktop/Desktop.h"
#include "desktop/StandbyNote.h"
#include "core/DataModule.h"

namespace app {

// Made when first asked for (desktop/Desktop.h).
static const WindowRegistration<ProductsDetailedReport> registration;

namespace sql {
// As the report by products reads its rows (see there): the records added up by item, operation and
// colour first, then by the rows the report shows, sorted by the ranks of the names.
const QStringList productsDetailedReportRows = {
    QStringLiteral("with g as (select i_id, o_id, color, sum(kol_vo) k, sum(brak) b, sum((kol_vo-brak)*cena) s from accounts_dep.smena"),
    QStringLiteral("  where smena.data<:data2 and smena.data>=:data1 group by i_id, o_id, color),"),
    QStringLiteral("i as (select id::integer id, nom, marka, massa, dense_rank() over (order by nom) nr,"),
    QStringLiteral("  dense_rank() over (order by marka) mr from accounts_dep.izdel),"),
    QStringLiteral("v as (select o.id, o.naimen, vo.vid, dense_rank() over (order by vo.vid) vr"),
    QStringLiteral("  from accounts_dep.oper o join accounts_dep.vid_oper vo on vo.id = o.vid)"),
    QStringLiteral("select i.marka, v.vid vid, v.naimen, i.nom, sum(g.k)::numeric as kolvo, sum(g.b)::bigint as brk, sum(g.s) as summa,"),
    QStringLiteral("g.color, round((i.massa*sum(g.k))::numeric,2) as mass"),
    QStringLiteral("from g join i on i.id = g.i_id join v on v.id = g.o_id"),
    QStringLiteral("group by i.nr, i.mr, v.vr, v.naimen, g.color, i.massa, i.nom, i.marka, v.vid"),
    QStringLiteral("order by i.nr, i.mr, v.vr, v.naimen"),
};
} // namespace sql

namespace {

namespace col {
// Each column starts where the one before it ends, e.g. kind 92 plus 32 gives brk 124. The last
// column ends at 171 plus 19, which is 190.
constexpr double marka = 0, markaW = 40;
constexpr double vid = 40, vidW = 40;
constexpr double color = 80, colorW = 12;
constexpr double kind = 92, kindW = 32;
constexpr double brk = 124, brkW = 14;
constexpr double mass = 138, massW = 18;
constexpr double qty = 156, qtyW = 15;
constexpr double sum = 171, sumW = 19;
} // namespace col

// The height of a detail row, of a product footer and of the column captions.
constexpr double line = 5;

} // namespace

report::Item* layOutDetailedReportByProducts(report::Report& rep, db::Query& q)
{
    using namespace report_look;
    // The header is 12 high. beginReport puts the title on its first 6, and the captions sit at
    // 6.5 with a height of 5, ending at 11.5.
    const ReportFrame frame = beginReport(rep, q, 12);
    frame.title->pt(9);
    report::Band& head = *frame.header;
    const auto caption = [&head](double x, double w, const QString& text) {
        // The white background sets the captions apart from the title band's grey. Only the four
        // numeric columns get a caption.
        head.label(QRectF(x, 6.5, w, line), text).bold().center().background(white);
    };
    caption(col::brk, col::brkW, QStringLiteral("Брак"));
    caption(col::mass, col::massW, QStringLiteral("Коробки"));
    caption(col::qty, col::qtyW, QStringLiteral("Кол-во"));
    caption(col::sum, col::sumW, QStringLiteral("Сумма"));

    // The group breaks whenever nom changes, so it relies on the query's order by i.nr, the rank
    // of nom, to keep each product's rows together.
    report::Group& byProduct = rep.addGroup(QStringLiteral("nom"));
    report::Band& ph = byProduct.header.setHeight(6);
    ph.background = groupBand;
    ph.field(0, rep.page.printableWidth(), QStringLiteral("nom")).bold();

    report::Band& d = rep.detail.setHeight(line);
    d.field(col::marka, col::markaW, QStringLiteral("marka"));
    d.field(col::vid, col::vidW, QStringLiteral("vid"));
    d.field(col::color, col::colorW, QStringLiteral("color")).center();
    // The kind comes from the operation's naimen field, which the query selects as v.naimen.
    d.expr(col::kind, col::kindW, expr::productKind());
    d.field(col::brk, col::brkW, QStringLiteral("brk")).center();
    d.field(col::mass, col::massW, QStringLiteral("mass")).center();
    d.field(col::qty, col::qtyW, QStringLiteral("kolvo")).center();
    // Each row's amount shows three decimals, while the product and report totals show two.
    d.field(col::sum, col::sumW, QStringLiteral("summa")).center().mask(QStringLiteral("#0.000"));

    report::Band& pf = byProduct.footer.setHeight(line);
    pf.font.bold = true;
    // The brk and kolvo totals have no mask. expr::sum rounds them to 12 significant digits
    // instead.
    pf.expr(col::brk, col::brkW, expr::sum(QStringLiteral("brk"))).center().background(totalCell);
    pf.expr(col::mass, col::massW, expr::sum(QStringLiteral("mass"))).center().mask(QStringLiteral("#0.00")).background(totalCell);
    pf.expr(col::qty, col::qtyW, expr::sum(QStringLiteral("kolvo"))).center().background(totalCell);
    pf.expr(col::sum, col::sumW, expr::sum(QStringLiteral("summa"))).center().mask(QStringLiteral("#0.00")).background(totalCell);

    report::Band& rf = rep.reportFooter.setHeight(6);
    rf.background = footerBand;
    rf.frame = report::Frame::all();
    // The label spans from the kind column to 2 short of brk: 124 - 92 - 2 gives a width of 30.
    rf.label(col::kind, col::brk - col::kind - 2, QStringLiteral("Итого:")).bold().pt(11).right();
    rf.expr(col::brk, col::brkW, expr::sum(QStringLiteral("brk"))).center();
    rf.expr(col::mass, col::massW, expr::sum(QStringLiteral("mass"))).center();
    rf.expr(col::qty, col::qtyW, expr::sum(QStringLiteral("kolvo"))).center();
    rf.expr(col::sum, col::sumW, expr::sum(QStringLiteral("summa"))).center().mask(QStringLiteral("#0.00"));
    // The caller writes the period title into this empty label before preparing.
    return frame.title;
}

ProductsDetailedReport::ProductsDetailedReport(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setObjectName(QStringLiteral("ProductsDetailedReport"));
    reportRows.setConnection(&desktop.dm().connection);
    // The window itself is never shown, so the standby note goes on the reports window.
    readOnStandby(desktop.dm(), desktop.window<ReportsWindow>(), {&reportRows}); // the reports window shows it
    reportRows.setSqlLines(sql::productsDetailedReportRows);
    // Both bounds are declared as date-time, which matches setPeriodParams binding them with
    // setAsDateTime.
    for (int i = 1; i <= 2; ++i) reportRows.paramByName(QStringLiteral("data%1").arg(i)).setType(db::ParamType::DateTime);
    title = layOutDetailedReportByProducts(report, reportRows);
}

} // namespace app
