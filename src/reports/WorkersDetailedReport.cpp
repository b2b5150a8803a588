#include "WorkersDetailedReport.h"

#include "ReportKit.h"
#include "ReportsWindow.h"
#include "desktop/Desktop.h"
#include "desktop/StandbyNote.h"
#include "core/DataModule.h"

namespace app {

// Its place in the start-up order (desktop/Desktop.h).
static const WindowRegistration<WorkersDetailedReport> registration(180);

namespace sql {
// The worker's hourly-paid works (day and night, auxiliary and average-piecework, amounts and
// hours), each over its own pair of dates, are summed once per worker in `a` and joined to the
// worker's records, instead of eight sub-selections of fatigue for every printed row; a worker
// without works reads 0. `a` holds one row per worker, so joining it multiplies no record, and
// grouping by its columns as well splits no group.
// Grouping and sorting 99,000 rows by names in the Russian collation took a third of what
// remained: the names, marks and kinds of operations are ranked once in that collation (p, i, v),
// and the rows are grouped and sorted by the ranks, which equal texts share and which keep the
// texts' order.
// The bonus and the piece price are the record's: oper has a price column of its own (cena), so
// both are named with their table.
// The report's worker footer is a worker's, so the rows carry the worker's number (w_id) and a
// worker's rows stand together even beside a namesake's. The period's hourly works of all workers
// (f_sum7_all, f_sum8_all) are the sums of each worker's amounts of a kind, day or night, each rounded
// to the kopeck as the worker's line is; net_aux_all is every worker's hourly works without the
// coefficient, each worker's rounded to the kopeck, for the grand total without it.
const QStringList workersDetailedReportRows = {
    QStringLiteral("with a as (select f.id_p,"),
    QStringLiteral("sum(f.cnt*f.price) filter (where f.d_date<:data2 and f.d_date>=:data1 and f.id_o=7777 and f.i_night=0) f_sum7,"),
    QStringLiteral("sum(f.cnt*f.price) filter (where f.d_date<:data4 and f.d_date>=:data3 and f.id_o=7777 and f.i_night=1) f_sum7_n,"),
    QStringLiteral("sum(f.cnt*f.price) filter (where f.d_date<:data6 and f.d_date>=:data5 and f.id_o=7778 and f.i_night=0) f_sum8,"),
    QStringLiteral("sum(f.cnt*f.price) filter (where f.d_date<:data8 and f.d_date>=:data7 and f.id_o=7778 and f.i_night=1) f_sum8_n,"),
    QStringLiteral("sum(f.cnt) filter (where f.d_date<:data12 and f.d_date>=:data11 and f.id_o=7777 and f.i_night=0) f_sum7h,"),
    QStringLiteral("sum(f.cnt) filter (where f.d_date<:data14 and f.d_date>=:data13 and f.id_o=7777 and f.i_night=1) f_sum7h_n,"),
    QStringLiteral("sum(f.cnt) filter (where f.d_date<:data16 and f.d_date>=:data15 and f.id_o=7778 and f.i_night=0) f_sum8h,"),
    QStringLiteral("sum(f.cnt) filter (where f.d_date<:data18 and f.d_date>=:data17 and f.id_o=7778 and f.i_night=1) f_sum8h_n"),
    QStringLiteral("from accounts_dep.fatigue f"),
    QStringLiteral("where f.d_date<greatest(:data2,:data4,:data6,:data8,:data12,:data14,:data16,:data18)"),
    QStringLiteral("and f.d_date>=least(:data1,:data3,:data5,:data7,:data11,:data13,:data15,:data17)"),
    QStringLiteral("group by f.id_p),"),
    QStringLiteral("p as (select s_code, s_caption, dense_rank() over (order by s_caption) fr from cmn_contractor.person),"),
    QStringLiteral("i as (select id, marka, dense_rank() over (order by marka) mr from accounts_dep.izdel),"),
    QStringLiteral("v as (select id, vid, dense_rank() over (order by vid) vr from accounts_dep.vid_oper)"),
    QStringLiteral("select s_caption fio, i.marka, v.vid, oper.naimen, sum(time) as sum_time,"),
    QStringLiteral("sum(smena.kol_vo)::numeric(10,2) as kolvo, sum(smena.brak) as brk, sum((kol_vo-brak)*"),
    QStringLiteral("smena.cena)::numeric(10,2) as summa, color, sum(smena.prize*(kol_vo-brak)*smena.cena/100)::numeric(10,2) as s_prize,"),
    QStringLiteral("coalesce(a.f_sum7,0)::numeric(10,2) f_sum7, coalesce(a.f_sum7_n,0)::numeric(10,2) f_sum7_n,"),
    QStringLiteral("coalesce(a.f_sum8,0)::numeric(10,2) f_sum8, coalesce(a.f_sum8_n,0)::numeric(10,2) f_sum8_n,"),
    QStringLiteral("coalesce(a.f_sum7h,0)::numeric(10,2) f_sum7h, coalesce(a.f_sum7h_n,0)::numeric(10,2) f_sum7h_n,"),
    QStringLiteral("coalesce(a.f_sum8h,0)::numeric(10,2) f_sum8h, coalesce(a.f_sum8h_n,0)::numeric(10,2) f_sum8h_n,"),
    QStringLiteral("(select coalesce(sum(x.s),0)::numeric(10,2) f_sum7_all from (select sum(f.cnt*f.price)::numeric(10,2) s from accounts_dep.fatigue f"),
    QStringLiteral(" where f.d_date<:data20 and f.d_date>=:data19 and f.id_o=7777 group by f.id_p, f.i_night) x),"),
    QStringLiteral("(select coalesce(sum(x.s),0)::numeric(10,2) f_sum8_all from (select sum(f.cnt*f.price)::numeric(10,2) s from accounts_dep.fatigue f"),
    QStringLiteral(" where f.d_date<:data22 and f.d_date>=:data21 and f.id_o=7778 group by f.id_p, f.i_night) x),"),
    QStringLiteral("smena.w_id,"),
    QStringLiteral("(select coalesce(sum(round((coalesce(x.f_sum7,0)::numeric(10,2)+coalesce(x.f_sum7_n,0)::numeric(10,2)"),
    QStringLiteral("+coalesce(x.f_sum8,0)::numeric(10,2)+coalesce(x.f_sum8_n,0)::numeric(10,2))/1.2, 2)),0) from a x) net_aux_all"),
    QStringLiteral("from p, i, accounts_dep.oper, accounts_dep.smena left join a on a.id_p=smena.w_id, v"),
    QStringLiteral("where smena.o_id=oper.id and smena.w_id=s_code::integer and smena.i_id=i.id and oper.vid=v.id"),
    QStringLiteral("and smena.data<:data10 and smena.data>=:data9"),
    QStringLiteral("group by fr, mr, vr, oper.naimen, color, w_id, s_caption, i.marka, v.vid,"),
    QStringLiteral("a.f_sum7, a.f_sum7_n, a.f_sum8, a.f_sum8_n, a.f_sum7h, a.f_sum7h_n, a.f_sum8h, a.f_sum8h_n"),
    QStringLiteral("order by fr, smena.w_id, mr, vr, oper.naimen"),
};
} // namespace sql

namespace {

namespace col {
constexpr double marka = 0, markaW = 38;
constexpr double vid = 38, vidW = 34;
constexpr double color = 72, colorW = 12;
constexpr double kind = 84, kindW = 30;
constexpr double hours = 114, hoursW = 14;
constexpr double brk = 128, brkW = 14;
constexpr double qty = 142, qtyW = 24;
constexpr double sum = 166, sumW = 24;
// the worker footer's block: caption, hours, amount with р/к, amount without
constexpr double caption = 60, captionW = 54;
constexpr double amount = 128, amountW = 30;
constexpr double net = 158, netW = 32;
} // namespace col

constexpr double detailLine = 4;      // 8 points
constexpr double footLine = 4.5;      // 9 points
constexpr double bigLine = 5.5;       // 11 points

QRectF at(double x, double w, int lineNo, double h) { return QRectF(x, lineNo * h, w, h); }

double num(const report::Context& c, const char* field) { return c.num(QString::fromLatin1(field)); }

// The worker's hourly-paid hours and amounts, the same on every row of the worker.
double auxHours(const report::Context& c)
{
    return num(c, "f_sum7h") + num(c, "f_sum7h_n") + num(c, "f_sum8h") + num(c, "f_sum8h_n");
}
double auxAmount(const report::Context& c)
{
    return num(c, "f_sum7") + num(c, "f_sum7_n") + num(c, "f_sum8") + num(c, "f_sum8_n");
}

} // namespace

// Piece-work earnings per hour of piece work; a worker whose records carry no hours earns
// nothing per hour rather than an infinite amount.
double pieceworkHourPrice(double summa, double hours) { return hours == 0 ? 0 : summa / hours; }

report::Item* layOutDetailedReportByWorkers(report::Report& rep, db::Query& q)
{
    using namespace report_look;
    using report::Context;
    using report::Value;
    const ReportFrame frame = beginReport(rep, q, 7);
    const QString m2 = QStringLiteral("#0.00");

    // a footer per worker, not per name: two namesakes get a footer each
    report::Group& byWorker = rep.addGroup(QStringLiteral("w_id"));
    report::Band& wh = byWorker.header.setHeight(6);
    wh.background = groupBand;
    wh.field(0, col::hours - 2, QStringLiteral("fio")).bold();
    wh.label(col::hours, col::hoursW, QStringLiteral("Часы")).bold().center().background(white);
    wh.label(col::brk, col::brkW, QStringLiteral("Брак")).bold().center().background(white);
    wh.label(col::qty, col::qtyW, QStringLiteral("Количество")).bold().center().background(white);
    wh.label(col::sum, col::sumW, QStringLiteral("Сумма")).bold().center().background(white);

    report::Band& d = rep.detail.setHeight(detailLine);
    d.font.size = 8;
    d.field(col::marka, col::markaW, QStringLiteral("marka"));
    d.field(col::vid, col::vidW, QStringLiteral("vid")).center();
    d.field(col::color, col::colorW, QStringLiteral("color")).center();
    d.expr(col::kind, col::kindW, expr::productKind());
    d.field(col::hours, col::hoursW, QStringLiteral("sum_time")).center();
    d.field(col::brk, col::brkW, QStringLiteral("brk")).center();
    d.field(col::qty, col::qtyW, QStringLiteral("kolvo")).center();
    d.field(col::sum, col::sumW, QStringLiteral("summa")).center().mask(m2);

    // The worker's footer: the sums under the detail columns, then a block of a caption, hours,
    // the amount with р/к and without it for each kind of work and the whole.
    report::Band& wf = byWorker.footer.setHeight(9 * footLine + 1);
    wf.font.size = 9;
    wf.font.bold = true;
    wf.frame = report::Frame::below();
    wf.expr(at(col::brk, col::brkW, 0, footLine), expr::sum(QStringLiteral("brk"))).center().background(totalCell);
    wf.expr(at(col::qty, col::qtyW, 0, footLine), expr::sum(QStringLiteral("kolvo"))).center().background(totalCell);
    wf.expr(at(col::sum, col::sumW, 0, footLine), expr::sum(QStringLiteral("summa"))).center().mask(m2).background(totalCell);

    wf.label(at(col::hours, col::hoursW, 1, footLine), QStringLiteral("Часы")).center();
    wf.label(at(col::amount, col::amountW, 1, footLine), QStringLiteral("Сумма с р/к (р.)")).center();
    wf.label(at(col::net, col::netW, 1, footLine), QStringLiteral("Сумма без р/к (р.)")).center();

    struct AuxLine {
        const char* caption;
        const char* hours;
        const char* amount;
    };
    const AuxLine aux[] = {
        {"Хоз. раб. (дн.)", "f_sum7h", "f_sum7"},
        {"Хоз. раб. (нч.)", "f_sum7h_n", "f_sum7_n"},
        {"Ср. сд. (дн.)", "f_sum8h", "f_sum8"},
        {"Ср. сд. (нч.)", "f_sum8h_n", "f_sum8_n"},
    };
    int lineNo = 2;
    for (const AuxLine& a : aux) {
        const QString amount = QString::fromLatin1(a.amount);
        wf.label(at(col::caption, col::captionW, lineNo, footLine), QString::fromUtf8(a.caption));
        wf.field(at(col::hours, col::hoursW, lineNo, footLine), QString::fromLatin1(a.hours)).center();
        wf.field(at(col::amount, col::amountW, lineNo, footLine), amount).center();
        wf.expr(at(col::net, col::netW, lineNo, footLine), [amount](const Context& c) -> Value { return tidy(c.num(amount) / kCoefficient); })
            .center();
        ++lineNo;
    }
    // 7: piece work
    wf.label(at(col::caption, col::captionW, 6, footLine), QStringLiteral("Сдел."));
    wf.expr(at(col::hours, col::hoursW, 6, footLine), expr::sum(QStringLiteral("sum_time"))).center().mask(m2);
    wf.expr(at(col::amount, col::amountW, 6, footLine), expr::sum(QStringLiteral("summa"))).center().mask(m2);
    wf.expr(at(col::net, col::netW, 6, footLine),
            [](const Context& c) -> Value { return netOfCoefficient(c.sum(QStringLiteral("summa"))); })
        .center().mask(m2);
    // 8: everything
    wf.label(at(col::caption, col::captionW, 7, footLine), QStringLiteral("Итого:"));
    wf.expr(at(col::hours, col::hoursW, 7, footLine),
            [](const Context& c) -> Value { return c.sum(QStringLiteral("sum_time")) + auxHours(c); })
        .center().mask(m2);
    wf.expr(at(col::amount, col::amountW, 7, footLine),
            [](const Context& c) -> Value { return c.sum(QStringLiteral("summa")) + auxAmount(c); })
        .center().mask(m2);
    wf.expr(at(col::net, col::netW, 7, footLine),
            [](const Context& c) -> Value { return netOfCoefficient(c.sum(QStringLiteral("summa")) + auxAmount(c)); })
        .center().mask(m2);
    // 9: piece-work earnings per hour
    wf.label(at(col::caption, col::captionW, 8, footLine), QStringLiteral("Цена ср. сд. за 1 ч.:"));
    const auto hourPrice = [](const Context& c) {
        return pieceworkHourPrice(c.sum(QStringLiteral("summa")), c.sum(QStringLiteral("sum_time")));
    };
    wf.expr(at(col::amount, col::amountW, 8, footLine), [hourPrice](const Context& c) -> Value { return hourPrice(c); })
        .center().mask(m2);
    wf.expr(at(col::net, col::netW, 8, footLine), [hourPrice](const Context& c) -> Value { return hourPrice(c) / kCoefficient; })
        .center().mask(m2);

    // Report footer: the quantity and piece work of everyone, the period's hourly-paid works of
    // every worker, the total.
    report::Band& rf = rep.reportFooter.setHeight(4 * bigLine);
    rf.background = white;
    rf.frame = report::Frame::all();
    rf.font.bold = true;
    rf.font.size = 11;
    const auto grand = [](const Context& c) {
        return c.sum(QStringLiteral("summa")) + num(c, "f_sum7_all") + num(c, "f_sum8_all");
    };
    // Without р/к: every worker's line as his footer rounds it, added up; the workers with hourly works
    // alone (no footer here) with the rest, so that the total is the pay sheet's.
    const auto grandNet = [](const Context& c) {
        double net = num(c, "net_aux_all");   // every worker's hourly works, each rounded
        QString worker;
        double piece = 0, aux = 0;
        auto close = [&] {
            if (!worker.isEmpty()) net += netOfCoefficient(piece + aux) - netOfCoefficient(aux);
        };
        c.each([&](const report::Row& r) {
            const QString w = r.text(QStringLiteral("w_id"));
            if (w != worker) {
                close();
                worker = w;
                piece = 0;
                aux = r.num(QStringLiteral("f_sum7")) + r.num(QStringLiteral("f_sum7_n")) + r.num(QStringLiteral("f_sum8")) + r.num(QStringLiteral("f_sum8_n"));
            }
            piece += r.num(QStringLiteral("summa"));
        });
        close();
        return net;
    };
    rf.expr(at(col::qty, col::qtyW, 0, bigLine), expr::sum(QStringLiteral("kolvo"))).center();
    rf.expr(at(col::sum, col::sumW, 0, bigLine), expr::sum(QStringLiteral("summa"))).center().mask(m2);
    rf.label(at(col::caption, col::amount - col::caption - 2, 1, bigLine), QStringLiteral("Хоз.р.:")).right();
    rf.expr(at(col::amount, col::amountW, 1, bigLine), expr::value(QStringLiteral("f_sum7_all"))).center().mask(m2);
    rf.expr(at(col::net, col::netW, 1, bigLine), [](const Context& c) -> Value { return netOfCoefficient(num(c, "f_sum7_all")); })
        .center().mask(m2);
    rf.label(at(col::caption, col::amount - col::caption - 2, 2, bigLine), QStringLiteral("Ср.сд.:")).right();
    rf.expr(at(col::amount, col::amountW, 2, bigLine), expr::value(QStringLiteral("f_sum8_all"))).center().mask(m2);
    rf.expr(at(col::net, col::netW, 2, bigLine), [](const Context& c) -> Value { return netOfCoefficient(num(c, "f_sum8_all")); })
        .center().mask(m2);
    rf.label(at(col::caption, col::amount - col::caption - 2, 3, bigLine), QStringLiteral("Итого:")).right();
    rf.expr(at(col::amount, col::amountW, 3, bigLine), [grand](const Context& c) -> Value { return grand(c); }).center().mask(m2);
    rf.expr(at(col::net, col::netW, 3, bigLine), [grandNet](const Context& c) -> Value { return grandNet(c); })
        .center().mask(m2);
    return frame.title;
}

WorkersDetailedReport::WorkersDetailedReport(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setObjectName(QStringLiteral("WorkersDetailedReport"));
    reportRows.setConnection(&desktop.dm().connection);
    readOnStandby(desktop.dm(), desktop.window<ReportsWindow>(), {&reportRows});   // the reports window shows it
    reportRows.setSqlLines(sql::workersDetailedReportRows);
    for (int i = 1; i <= 22; ++i) reportRows.paramByName(QStringLiteral("data%1").arg(i)).setType(db::ParamType::DateTime);
    title = layOutDetailedReportByWorkers(report, reportRows);
}

} // namespace app
