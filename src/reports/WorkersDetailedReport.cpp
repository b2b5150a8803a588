#include "WorkersDetailedReport.h"

#include "ReportKit.h"
#include "ReportsWindow.h"
#include "desktop/Desktop.h"
#include "desktop/StandbyNote.h"
#include "core/DataModule.h"
#include "platform/db/DbError.h"

#include <QHash>
#include <cstdlib>
#include <memory>

namespace app {

// Made when first asked for (desktop/Desktop.h).
static const WindowRegistration<WorkersDetailedReport> registration;

namespace sql {
// The rows: the workers in name order (namesakes by number), and for each, in one look-up along the
// index of a worker's records by date (which holds every column read here, so the table itself is
// not visited), the worker's records of the period grouped by item mark, kind of operation, product
// kind and colour. The rows of the first workers come while the rest are still being read, so the
// preview shows its first page at once. The marks and kinds of operations are ranked once in the
// Russian collation (i, v), and each worker's rows grouped and sorted by the ranks, which equal
// texts share and which keep the texts' order; the names likewise (fr). Each worker's rows leave
// his look-up in their order and the workers come in theirs, so nothing is sorted again after them.
// The numbers stand before the texts in every row the server sorts, so it finds them without
// walking the texts.
// The bonus and the piece price are the record's: oper has a price column of its own (cena), so
// both are named with their table.
// What is the same on every row of a worker (his hourly works) is read beside it, once a worker
// (workersDetailedReportWorkers).
const QStringList workersDetailedReportRows = {
    QStringLiteral("with i as materialized (select id::integer id, dense_rank() over (order by marka) mr, marka from accounts_dep.izdel),"),
    QStringLiteral("v as materialized (select o.id, dense_rank() over (order by vo.vid) vr, o.naimen, rtrim(vo.vid) vid"),
    QStringLiteral("  from accounts_dep.oper o join accounts_dep.vid_oper vo on vo.id = o.vid)"),
    QStringLiteral("select p.s_caption fio, p.w_id, r.marka, r.vid, r.naimen, r.sum_time, r.kolvo, r.brk, r.summa, r.color, r.s_prize"),
    QStringLiteral("from (select s_code::integer w_id, dense_rank() over (order by s_caption) fr, s_caption"),
    QStringLiteral("  from cmn_contractor.person order by fr, w_id) p"),
    QStringLiteral("cross join lateral (select i.mr, v.vr, v.naimen, smena.color, min(i.marka)::varchar(254) marka, min(v.vid) vid,"),
    QStringLiteral("  sum(smena.time) sum_time, sum(smena.kol_vo)::numeric(20,2) kolvo, sum(smena.brak) brk,"),
    QStringLiteral("  sum((smena.kol_vo-smena.brak)*smena.cena)::numeric(20,2) summa,"),
    QStringLiteral("  sum(smena.prize*(smena.kol_vo-smena.brak)*smena.cena/100)::numeric(20,2) s_prize"),
    QStringLiteral("  from accounts_dep.smena join i on i.id = smena.i_id join v on v.id = smena.o_id"),
    QStringLiteral("  where smena.w_id = p.w_id and smena.data<:data10 and smena.data>=:data9"),
    QStringLiteral("  group by i.mr, v.vr, v.naimen, smena.color"),
    QStringLiteral("  order by i.mr, v.vr, v.naimen, smena.color) r"),
    QStringLiteral("order by p.fr, p.w_id"),
};

// A worker's hourly-paid works (day and night, auxiliary and average-piecework, amounts and hours),
// each over its own pair of dates, one row per worker who has any; a worker without a row has none.
// Beside them on every row the period's totals of all workers: f_sum7_all and f_sum8_all add each
// worker's amounts of a kind, day or night, each rounded to the kopeck as the worker's line is;
// net_aux_all is every worker's hourly works without the coefficient, each worker's rounded to the
// kopeck, for the grand total without it.
const QStringList workersDetailedReportWorkers = {
    QStringLiteral("with n as (select f.id_p, f.i_night,"),
    QStringLiteral("sum(f.cnt*f.price) filter (where f.d_date<:data2 and f.d_date>=:data1 and f.id_o=7777 and f.i_night=0) f7,"),
    QStringLiteral("sum(f.cnt*f.price) filter (where f.d_date<:data4 and f.d_date>=:data3 and f.id_o=7777 and f.i_night=1) f7n,"),
    QStringLiteral("sum(f.cnt*f.price) filter (where f.d_date<:data6 and f.d_date>=:data5 and f.id_o=7778 and f.i_night=0) f8,"),
    QStringLiteral("sum(f.cnt*f.price) filter (where f.d_date<:data8 and f.d_date>=:data7 and f.id_o=7778 and f.i_night=1) f8n,"),
    QStringLiteral("sum(f.cnt) filter (where f.d_date<:data12 and f.d_date>=:data11 and f.id_o=7777 and f.i_night=0) h7,"),
    QStringLiteral("sum(f.cnt) filter (where f.d_date<:data14 and f.d_date>=:data13 and f.id_o=7777 and f.i_night=1) h7n,"),
    QStringLiteral("sum(f.cnt) filter (where f.d_date<:data16 and f.d_date>=:data15 and f.id_o=7778 and f.i_night=0) h8,"),
    QStringLiteral("sum(f.cnt) filter (where f.d_date<:data18 and f.d_date>=:data17 and f.id_o=7778 and f.i_night=1) h8n,"),
    QStringLiteral("(sum(f.cnt*f.price) filter (where f.d_date<:data20 and f.d_date>=:data19 and f.id_o=7777))::numeric(20,2) t7,"),
    QStringLiteral("(sum(f.cnt*f.price) filter (where f.d_date<:data22 and f.d_date>=:data21 and f.id_o=7778))::numeric(20,2) t8"),
    QStringLiteral("from accounts_dep.fatigue f"),
    QStringLiteral("where f.d_date<greatest(:data2,:data4,:data6,:data8,:data12,:data14,:data16,:data18,:data20,:data22)"),
    QStringLiteral("and f.d_date>=least(:data1,:data3,:data5,:data7,:data11,:data13,:data15,:data17,:data19,:data21)"),
    QStringLiteral("group by f.id_p, f.i_night),"),
    QStringLiteral(
        "a as (select id_p::integer w_id, coalesce(sum(f7),0)::numeric(20,2) f_sum7, coalesce(sum(f7n),0)::numeric(20,2) f_sum7_n,"),
    QStringLiteral("coalesce(sum(f8),0)::numeric(20,2) f_sum8, coalesce(sum(f8n),0)::numeric(20,2) f_sum8_n,"),
    QStringLiteral("coalesce(sum(h7),0)::numeric(20,2) f_sum7h, coalesce(sum(h7n),0)::numeric(20,2) f_sum7h_n,"),
    QStringLiteral("coalesce(sum(h8),0)::numeric(20,2) f_sum8h, coalesce(sum(h8n),0)::numeric(20,2) f_sum8h_n,"),
    QStringLiteral("coalesce(sum(t7),0) all7, coalesce(sum(t8),0) all8 from n group by id_p)"),
    QStringLiteral("select w_id, f_sum7, f_sum7_n, f_sum8, f_sum8_n, f_sum7h, f_sum7h_n, f_sum8h, f_sum8h_n,"),
    QStringLiteral("(sum(all7) over ())::numeric(20,2) f_sum7_all, (sum(all8) over ())::numeric(20,2) f_sum8_all,"),
    QStringLiteral("sum(round((f_sum7+f_sum7_n+f_sum8+f_sum8_n)/cast(:coefficient as numeric), 2)) over () net_aux_all"),
    QStringLiteral("from a"),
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

constexpr double detailLine = 4; // 8 points
constexpr double footLine = 4.5; // 9 points
constexpr double bigLine = 5.5; // 11 points

QRectF at(double x, double w, int lineNo, double h) { return QRectF(x, lineNo * h, w, h); }

// The workers' hourly works (workersDetailedReportWorkers) found by the worker of a row of the
// report: read into an index once the query is opened, again after it is reopened.
class WorkerFigures {
public:
    enum Figure { Sum7, Sum7Night, Sum8, Sum8Night, Hours7, Hours7Night, Hours8, Hours8Night, All7, All8, NetAll, Count };

    explicit WorkerFigures(db::Query& q) : q_(q)
    {
        watch_ = QObject::connect(&q_, &db::Query::reset, &q_, [this] { indexed_ = false; });
    }
    ~WorkerFigures() { QObject::disconnect(watch_); }
    WorkerFigures(const WorkerFigures&) = delete;
    WorkerFigures& operator=(const WorkerFigures&) = delete;

    // The figure of the worker of the report's row; 0 for a worker without hourly works.
    double of(const report::Row& row, Figure f)
    {
        index();
        if (worker_ < 0) worker_ = row.column(QStringLiteral("w_id"));
        const auto at = recordOf_.constFind(qint64(row.num(worker_)));
        return at == recordOf_.cend() ? 0 : number(*at, f);
    }
    // A figure of the period, the same on every row (the first row's); 0 without hourly works.
    double period(Figure f)
    {
        index();
        return q_.recordCount() > 0 ? number(0, f) : 0;
    }
    // The worker's amounts of hourly works, and hours.
    double amount(const report::Row& row) { return of(row, Sum7) + of(row, Sum7Night) + of(row, Sum8) + of(row, Sum8Night); }
    double hours(const report::Row& row) { return of(row, Hours7) + of(row, Hours7Night) + of(row, Hours8) + of(row, Hours8Night); }

    static const char* name(Figure f)
    {
        static const char* const names[Count] = {"f_sum7",  "f_sum7_n",  "f_sum8",     "f_sum8_n",   "f_sum7h",    "f_sum7h_n",
                                                 "f_sum8h", "f_sum8h_n", "f_sum7_all", "f_sum8_all", "net_aux_all"};
        return names[f];
    }

private:
    void index()
    {
        if (indexed_) return;
        recordOf_.clear();
        worker_ = -1;
        if (q_.isActive()) {
            const int w = q_.fieldIndex(QStringLiteral("w_id"));
            for (int f = 0; f < Count; ++f) {
                columns_[f] = q_.fieldIndex(QString::fromLatin1(name(Figure(f))));
                if (columns_[f] < 0) throw db::DbError(QStringLiteral("Поле \"%1\" не найдено").arg(QString::fromLatin1(name(Figure(f)))));
            }
            for (int r = 0; r < q_.recordCount(); ++r)
                if (const char* id = q_.cell(r, w)) recordOf_.insert(std::strtoll(id, nullptr, 10), r);
        }
        indexed_ = true;
    }
    double number(int record, Figure f) const
    {
        const char* c = q_.cell(record, columns_[f]);
        return c ? std::strtod(c, nullptr) : 0;
    }

    db::Query& q_;
    QMetaObject::Connection watch_;
    bool indexed_ = false;
    int worker_ = -1; // w_id's column in the report's rows
    int columns_[Count] = {};
    QHash<qint64, int> recordOf_;
};

} // namespace

// Piece-work earnings per hour of piece work; a worker whose records carry no hours earns
// nothing per hour rather than an infinite amount.
double pieceworkHourPrice(double summa, double hours) { return hours == 0 ? 0 : summa / hours; }

report::Item* layOutDetailedReportByWorkers(report::Report& rep, db::Query& q, db::Query& workers, const PayCoefficient* k)
{
    using Figure = WorkerFigures::Figure;
    const auto figures = std::make_shared<WorkerFigures>(workers);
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
        Figure hours;
        Figure amount;
    };
    const AuxLine aux[] = {
        {"Хоз. раб. (дн.)", WorkerFigures::Hours7, WorkerFigures::Sum7},
        {"Хоз. раб. (нч.)", WorkerFigures::Hours7Night, WorkerFigures::Sum7Night},
        {"Ср. сд. (дн.)", WorkerFigures::Hours8, WorkerFigures::Sum8},
        {"Ср. сд. (нч.)", WorkerFigures::Hours8Night, WorkerFigures::Sum8Night},
    };
    int lineNo = 2;
    for (const AuxLine& a : aux) {
        const Figure hours = a.hours, amount = a.amount;
        wf.label(at(col::caption, col::captionW, lineNo, footLine), QString::fromUtf8(a.caption));
        wf.expr(at(col::hours, col::hoursW, lineNo, footLine), [figures, hours](const Context& c) -> Value {
              return figures->of(c.row(), hours);
          }).center();
        wf.expr(at(col::amount, col::amountW, lineNo, footLine), [figures, amount](const Context& c) -> Value {
              return figures->of(c.row(), amount);
          }).center();
        wf.expr(at(col::net, col::netW, lineNo, footLine),
                [figures, amount, k](const Context& c) -> Value { return netOf(figures->of(c.row(), amount), coefficientOr(k)); })
            .center()
            .mask(m2);
        ++lineNo;
    }
    // 7: piece work
    wf.label(at(col::caption, col::captionW, 6, footLine), QStringLiteral("Сдел."));
    wf.expr(at(col::hours, col::hoursW, 6, footLine), expr::sum(QStringLiteral("sum_time"))).center().mask(m2);
    wf.expr(at(col::amount, col::amountW, 6, footLine), expr::sum(QStringLiteral("summa"))).center().mask(m2);
    wf.expr(at(col::net, col::netW, 6, footLine),
            [k](const Context& c) -> Value { return netOf(c.sum(QStringLiteral("summa")), coefficientOr(k)); })
        .center()
        .mask(m2);
    // 8: everything
    wf.label(at(col::caption, col::captionW, 7, footLine), QStringLiteral("Итого:"));
    wf.expr(at(col::hours, col::hoursW, 7, footLine),
            [figures](const Context& c) -> Value { return c.sum(QStringLiteral("sum_time")) + figures->hours(c.row()); })
        .center()
        .mask(m2);
    wf.expr(at(col::amount, col::amountW, 7, footLine),
            [figures](const Context& c) -> Value { return c.sum(QStringLiteral("summa")) + figures->amount(c.row()); })
        .center()
        .mask(m2);
    wf.expr(at(col::net, col::netW, 7, footLine),
            [figures, k](const Context& c) -> Value {
                return netOf(c.sum(QStringLiteral("summa")) + figures->amount(c.row()), coefficientOr(k));
            })
        .center()
        .mask(m2);
    // 9: piece-work earnings per hour
    wf.label(at(col::caption, col::captionW, 8, footLine), QStringLiteral("Цена ср. сд. за 1 ч.:"));
    const auto hourPrice = [](const Context& c) {
        return pieceworkHourPrice(c.sum(QStringLiteral("summa")), c.sum(QStringLiteral("sum_time")));
    };
    wf.expr(at(col::amount, col::amountW, 8, footLine), [hourPrice](const Context& c) -> Value { return hourPrice(c); }).center().mask(m2);
    wf.expr(at(col::net, col::netW, 8, footLine),
            [hourPrice, k](const Context& c) -> Value { return hourPrice(c) / coefficientOr(k).value(); })
        .center()
        .mask(m2);

    // Report footer: the quantity and piece work of everyone, the period's hourly-paid works of
    // every worker, the total.
    report::Band& rf = rep.reportFooter.setHeight(4 * bigLine);
    rf.background = white;
    rf.frame = report::Frame::all();
    rf.font.bold = true;
    rf.font.size = 11;
    const auto grand = [figures](const Context& c) {
        return c.sum(QStringLiteral("summa")) + figures->period(WorkerFigures::All7) + figures->period(WorkerFigures::All8);
    };
    // Without р/к: every worker's line as his footer rounds it, added up; the workers with hourly works
    // alone (no footer here) with the rest, so that the total is the pay sheet's.
    const auto grandNet = [figures, k](const Context& c) {
        double net = figures->period(WorkerFigures::NetAll); // every worker's hourly works, each rounded
        bool any = false;
        double worker = 0, piece = 0, aux = 0;
        auto close = [&] {
            if (any) net += netOf(piece + aux, coefficientOr(k)) - netOf(aux, coefficientOr(k));
        };
        int wcol = -1, scol = -1;
        c.each([&](const report::Row& r) {
            if (wcol < 0) {
                wcol = r.column(QStringLiteral("w_id"));
                scol = r.column(QStringLiteral("summa"));
            }
            const double w = r.num(wcol);
            if (!any || w != worker) {
                close();
                any = true;
                worker = w;
                piece = 0;
                aux = figures->amount(r);
            }
            piece += r.num(scol);
        });
        close();
        return net;
    };
    rf.expr(at(col::qty, col::qtyW, 0, bigLine), expr::sum(QStringLiteral("kolvo"))).center();
    rf.expr(at(col::sum, col::sumW, 0, bigLine), expr::sum(QStringLiteral("summa"))).center().mask(m2);
    rf.label(at(col::caption, col::amount - col::caption - 2, 1, bigLine), QStringLiteral("Хоз.р.:")).right();
    rf.expr(at(col::amount, col::amountW, 1, bigLine), [figures](const Context&) -> Value { return figures->period(WorkerFigures::All7); })
        .center()
        .mask(m2);
    rf.expr(at(col::net, col::netW, 1, bigLine),
            [figures, k](const Context&) -> Value { return netOf(figures->period(WorkerFigures::All7), coefficientOr(k)); })
        .center()
        .mask(m2);
    rf.label(at(col::caption, col::amount - col::caption - 2, 2, bigLine), QStringLiteral("Ср.сд.:")).right();
    rf.expr(at(col::amount, col::amountW, 2, bigLine), [figures](const Context&) -> Value { return figures->period(WorkerFigures::All8); })
        .center()
        .mask(m2);
    rf.expr(at(col::net, col::netW, 2, bigLine),
            [figures, k](const Context&) -> Value { return netOf(figures->period(WorkerFigures::All8), coefficientOr(k)); })
        .center()
        .mask(m2);
    rf.label(at(col::caption, col::amount - col::caption - 2, 3, bigLine), QStringLiteral("Итого:")).right();
    rf.expr(at(col::amount, col::amountW, 3, bigLine), [grand](const Context& c) -> Value { return grand(c); }).center().mask(m2);
    rf.expr(at(col::net, col::netW, 3, bigLine), [grandNet](const Context& c) -> Value { return grandNet(c); }).center().mask(m2);
    return frame.title;
}

WorkersDetailedReport::WorkersDetailedReport(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setObjectName(QStringLiteral("WorkersDetailedReport"));
    reportRows.setConnection(&desktop.dm().connection);
    workerFigures.setConnection(&desktop.dm().connection);
    readOnStandby(desktop.dm(), desktop.window<ReportsWindow>(), {&reportRows, &workerFigures}); // the reports window shows it
    reportRows.setSqlLines(sql::workersDetailedReportRows);
    workerFigures.setSqlLines(sql::workersDetailedReportWorkers);
    for (int i = 1; i <= 22; ++i) {
        db::Query& q = i == 9 || i == 10 ? reportRows : workerFigures;
        q.paramByName(QStringLiteral("data%1").arg(i)).setType(db::ParamType::DateTime);
    }
    title = layOutDetailedReportByWorkers(report, reportRows, workerFigures, &coefficient);
}

} // namespace app
