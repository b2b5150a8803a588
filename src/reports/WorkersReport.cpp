#include "WorkersReport.h"

#include "ReportKit.h"
#include "ReportsWindow.h"
#include "desktop/Desktop.h"
#include "desktop/StandbyNote.h"
#include "core/DataModule.h"

namespace app {

// Made when first asked for (desktop/Desktop.h).
static const WindowRegistration<WorkersReport> registration;

namespace sql {
// The rows: the workers in name order, and for each, in one look-up along the index of a worker's
// records by date, the worker's records of the period grouped by product, group, kind of operation,
// product kind and colour. The rows of the first workers come while the rest are still being read,
// so the preview shows its first page at once. The hourly-paid works the rows show are the worker's
// own, each over its own pair of dates: his auxiliary and average-piecework amounts in the
// nomenclature group of the row's item, read along the index of a worker's works by date once a
// worker and joined by group (gs), and all his works of the period (w, joined to the workers); a
// worker without works reads 0. Neither multiplies a row: gs holds a row per group and w one per
// worker. Names and products' names are ranked once in the Russian collation (p, i) and the rows
// sorted by the ranks, which equal texts share and which keep the texts' order: two namesakes' rows
// stand together under their one name, by product, as the report groups them.
const QStringList workersReportRows = {
    QStringLiteral("with w as (select f.id_p, sum(f.cnt*f.price) f_sum78 from accounts_dep.fatigue f"),
    QStringLiteral("  where f.d_date<:data8 and f.d_date>=:data7 group by f.id_p),"),
    QStringLiteral("i as materialized (select id::integer id, nom, id_nom, dense_rank() over (order by nom) nr from accounts_dep.izdel),"),
    QStringLiteral(
        "v as materialized (select o.id, o.naimen, vo.vid from accounts_dep.oper o join accounts_dep.vid_oper vo on vo.id = o.vid)"),
    QStringLiteral("select p.s_caption fio, r.kolvo, r.vid, r.summa, r.nom, r.naimen, r.color, r.f_sum7, r.f_sum8, p.f_sum78,"),
    QStringLiteral(
        "(select coalesce(sum(f.cnt*f.price),0)::numeric(20,2) f_sum7_all from accounts_dep.fatigue f where f.d_date<:data10 and f.d_date>=:data9 and f.id_o=7777),"),
    QStringLiteral(
        "(select coalesce(sum(f.cnt*f.price),0)::numeric(20,2) f_sum8_all from accounts_dep.fatigue f where f.d_date<:data12 and f.d_date>=:data11 and f.id_o=7778)"),
    QStringLiteral("from (select p0.s_caption, p0.w_id, p0.fr, coalesce(w.f_sum78,0)::numeric(20,2) f_sum78"),
    QStringLiteral(
        "  from (select s_caption, s_code::integer w_id, dense_rank() over (order by s_caption) fr from cmn_contractor.person) p0"),
    QStringLiteral("  left join w on w.id_p = p0.w_id order by p0.fr) p"),
    QStringLiteral("cross join lateral (select x.nr, x.nom, x.vid, x.naimen, x.color, x.kolvo, x.summa,"),
    QStringLiteral("  coalesce(gs.f_sum7,0)::numeric(20,2) f_sum7, coalesce(gs.f_sum8,0)::numeric(20,2) f_sum8"),
    QStringLiteral("  from (select i.nr, min(i.nom)::varchar(255) nom, i.id_nom, v.vid, v.naimen, smena.color,"),
    QStringLiteral("    sum(smena.kol_vo-smena.brak)::numeric(20,2) kolvo, sum((smena.kol_vo-smena.brak)*smena.cena)::numeric(20,2) summa"),
    QStringLiteral("    from accounts_dep.smena join i on i.id = smena.i_id join v on v.id = smena.o_id"),
    QStringLiteral("    where smena.w_id = p.w_id and smena.data<:data2 and smena.data>=:data1"),
    QStringLiteral("    group by i.nr, i.id_nom, v.vid, v.naimen, smena.color) x"),
    QStringLiteral("  left join (select f.id_nom,"),
    QStringLiteral("    sum(f.cnt*f.price) filter (where f.d_date<:data4 and f.d_date>=:data3 and f.id_o=7777) f_sum7,"),
    QStringLiteral("    sum(f.cnt*f.price) filter (where f.d_date<:data6 and f.d_date>=:data5 and f.id_o=7778) f_sum8"),
    QStringLiteral("    from accounts_dep.fatigue f where f.id_p = p.w_id::numeric"),
    QStringLiteral(
        "    and f.d_date<greatest(:data4,:data6) and f.d_date>=least(:data3,:data5) group by f.id_nom) gs on gs.id_nom = x.id_nom) r"),
    QStringLiteral("order by p.fr, r.nr"),
};
} // namespace sql

namespace {

// Columns in mm from the printable area's left edge.
namespace col {
constexpr double kind = 0, kindW = 40;
constexpr double vid = 40, vidW = 45;
constexpr double note = 85, noteW = 30;
constexpr double qty = 115, qtyW = 20;
constexpr double sum = 135, sumW = 27;
constexpr double net = 162, netW = 28; // amounts without р/к
} // namespace col

constexpr double line = 5; // mm, a line of 10 points
constexpr double bigLine = 5.5; // mm, a line of 11 points

QRectF at(double x, double w, int lineNo, double h = line) { return QRectF(x, lineNo * h, w, h); }

} // namespace

report::Item* layOutReportByWorkers(report::Report& rep, db::Query& q, const PayCoefficient* k)
{
    using namespace report_look;
    using report::Context;
    using report::Value;
    const ReportFrame frame = beginReport(rep, q, 7);
    const QString summa = QStringLiteral("summa");

    // QRGroup2: the worker, with the caption of the right-hand money column.
    report::Group& byWorker = rep.addGroup(QStringLiteral("fio"));
    report::Band& workerHead = byWorker.header.setHeight(6);
    workerHead.background = groupBand;
    workerHead.field(0, col::net - 2, QStringLiteral("fio")).bold();
    workerHead.label(col::net, col::netW, QStringLiteral("Сумма без Р/К")).bold().center();

    // QRGroup3: the product.
    report::Group& byProduct = rep.addGroup(QStringLiteral("nom"));
    byProduct.header.setHeight(line).field(0, col::net, QStringLiteral("nom")).bold();

    report::Band& d = rep.detail.setHeight(line);
    d.expr(col::kind, col::kindW, expr::productKind());
    d.field(col::vid, col::vidW, QStringLiteral("vid")).center();
    d.expr(col::note, col::noteW, expr::colourNote());
    d.field(col::qty, col::qtyW, QStringLiteral("kolvo")).center();
    d.field(col::sum, col::sumW, summa).center().mask(QStringLiteral("#0.000"));

    // Footer of the product: the worker's hourly-paid works in the product's group (the row's
    // values, the same on every row of the group), the product's sums, and their total.
    report::Band& pf = byProduct.footer.setHeight(2 * line);
    pf.font.bold = true;
    pf.label(at(0, 16, 0), QStringLiteral("Хоз.р.:"));
    pf.field(at(16, 24, 0), QStringLiteral("f_sum7")).background(white);
    pf.label(at(40, 17, 0), QStringLiteral("Ср. сд.:"));
    pf.field(at(57, 28, 0), QStringLiteral("f_sum8")).background(white);
    pf.expr(at(col::qty, col::qtyW, 0), expr::sum(QStringLiteral("kolvo"))).center().background(white);
    pf.expr(at(col::sum, col::sumW, 0), expr::sum(summa)).center().mask(QStringLiteral("#0.000")).background(white);
    pf.expr(at(col::net, col::netW, 0), expr::sumDivided(summa, k)).center().mask(QStringLiteral("#0.000")).background(white);
    const auto productTotal = [](const Context& c) {
        return c.sum(QStringLiteral("summa")) + c.num(QStringLiteral("f_sum7")) + c.num(QStringLiteral("f_sum8"));
    };
    pf.label(at(col::note, col::sum - col::note - 2, 1), QStringLiteral("Итого:")).right();
    pf.expr(at(col::sum, col::sumW, 1), [productTotal](const Context& c) -> Value { return productTotal(c); })
        .center()
        .mask(QStringLiteral("#0.000"))
        .background(white);
    pf.expr(at(col::net, col::netW, 1), [productTotal, k](const Context& c) -> Value { return productTotal(c) / coefficientOr(k).value(); })
        .center()
        .mask(QStringLiteral("#0.000"))
        .background(white);

    // Footer of the worker, ruled below: piece-work earnings, then with all the worker's
    // hourly-paid works of the period (f_sum78, the row's value).
    report::Band& wf = byWorker.footer.setHeight(2 * line);
    wf.frame = report::Frame::below();
    wf.expr(at(col::sum, col::sumW, 0), expr::sum(summa)).center().mask(QStringLiteral("#0.00")).background(totalCell);
    wf.expr(at(col::net, col::netW, 0), expr::sumDivided(summa, k)).center().mask(QStringLiteral("#0.00")).background(totalCell);
    const auto workerTotal = [](const Context& c) { return c.sum(QStringLiteral("summa")) + c.num(QStringLiteral("f_sum78")); };
    wf.expr(at(col::sum, col::sumW, 1), [workerTotal](const Context& c) -> Value { return workerTotal(c); })
        .center()
        .mask(QStringLiteral("#0.000"))
        .background(totalCell);
    wf.expr(at(col::net, col::netW, 1), [workerTotal, k](const Context& c) -> Value { return workerTotal(c) / coefficientOr(k).value(); })
        .center()
        .mask(QStringLiteral("#0.000"))
        .background(totalCell);

    // Report footer: piece work, the period's hourly-paid works of every worker, the total.
    report::Band& rf = rep.reportFooter.setHeight(4 * bigLine);
    rf.background = footerBand;
    rf.frame = report::Frame::all();
    rf.font.bold = true;
    rf.font.size = 11;
    const QString m2 = QStringLiteral("#0.00");
    const auto grand = [](const Context& c) {
        return c.sum(QStringLiteral("summa")) + c.num(QStringLiteral("f_sum7_all")) + c.num(QStringLiteral("f_sum8_all"));
    };
    const double capX = col::note, capW = col::sum - col::note - 2;
    rf.expr(at(col::sum, col::sumW, 0, bigLine), expr::sum(summa)).center().mask(m2);
    rf.expr(at(col::net, col::netW, 0, bigLine), expr::sumDivided(summa, k)).center().mask(m2);
    rf.label(at(capX, capW, 1, bigLine), QStringLiteral("Хоз.р.:")).right();
    rf.expr(at(col::sum, col::sumW, 1, bigLine), expr::value(QStringLiteral("f_sum7_all"))).center().mask(m2);
    rf.expr(at(col::net, col::netW, 1, bigLine),
            [k](const Context& c) -> Value { return c.num(QStringLiteral("f_sum7_all")) / coefficientOr(k).value(); })
        .center()
        .mask(m2);
    rf.label(at(capX, capW, 2, bigLine), QStringLiteral("Ср.сд.:")).right();
    rf.expr(at(col::sum, col::sumW, 2, bigLine), expr::value(QStringLiteral("f_sum8_all"))).center().mask(m2);
    rf.expr(at(col::net, col::netW, 2, bigLine),
            [k](const Context& c) -> Value { return c.num(QStringLiteral("f_sum8_all")) / coefficientOr(k).value(); })
        .center()
        .mask(m2);
    rf.label(at(capX, capW, 3, bigLine), QStringLiteral("Итого:")).right();
    rf.expr(at(col::sum, col::sumW, 3, bigLine), [grand](const Context& c) -> Value { return grand(c); }).center().mask(m2);
    rf.expr(at(col::net, col::netW, 3, bigLine), [grand, k](const Context& c) -> Value { return grand(c) / coefficientOr(k).value(); })
        .center()
        .mask(m2);
    return frame.title;
}

WorkersReport::WorkersReport(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setObjectName(QStringLiteral("WorkersReport"));
    reportRows.setConnection(&desktop.dm().connection);
    readOnStandby(desktop.dm(), desktop.window<ReportsWindow>(), {&reportRows}); // the reports window shows it
    reportRows.setSqlLines(sql::workersReportRows);
    for (int i = 1; i <= 12; ++i) reportRows.paramByName(QStringLiteral("data%1").arg(i)).setType(db::ParamType::DateTime);
    title = layOutReportByWorkers(report, reportRows, &coefficient);
}

} // namespace app
