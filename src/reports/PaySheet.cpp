#include "PaySheet.h"

#include "ReportKit.h"
#include "platform/db/Format.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/sheet/Workbook.h"

namespace app {

const char* const kPayMoney[] = {"piece_sum", "aux_day", "aux_night", "avg_day", "avg_night", "total"};
const char* const kPayHours[] = {"piece_h", "aux_day_h", "aux_night_h", "avg_day_h", "avg_night_h", "total_h"};

namespace {

const char* const kKindCaptions[] = {"Сдельно", "Хоз. раб. (дн.)", "Хоз. раб. (нч.)", "Ср. сд. (дн.)", "Ср. сд. (нч.)", "Итого"};

QString ru(const char* s) { return QString::fromUtf8(s); }

// Columns of the printed sheet, mm from the printable area's left edge.
constexpr double kNoX = 0, kNoW = 7, kTabX = 7, kTabW = 14, kNameX = 21, kNameW = 47;
constexpr double kKindX = 68, kHoursW = 11, kSumW = 20, kKindW = kHoursW + kSumW;
constexpr double kNetX = kKindX + kPayKinds * kKindW, kNetW = 22;

QString money(double v) { return db::formatMask(v, QStringLiteral("#0.00")); }

} // namespace


QString paySheetStatement()
{
    // The piece part as the detailed report by workers has it: its rows (worker, item, kind of
    // operation, product kind, colour) each rounded to the kopeck, then added up; the hourly works
    // of the worker's number by kind and day or night, each sum rounded as the report rounds it.
    // The report's rows are told apart by names; here each name stands for the least id that bears
    // it (a worker's name with their number, an item's mark, an operation's kind with its name), so
    // the month's records are grouped by numbers, not sorted by texts: the same rows, half the time.
    return QStringLiteral(
        "with persons as (\n"
        "  select p.id, p.s_caption, p.s_code, case when p.s_code ~ '^[0-9]{1,9}$' then p.s_code::integer end as num\n"
        "    from cmn_contractor.person p\n"
        "), piece as (\n"
        "  select r.w_id, sum(r.sum_time) as piece_h, sum(r.summa) as piece_sum from (\n"
        "    select smena.w_id, sum(time) as sum_time, sum((kol_vo-brak)*smena.cena)::numeric(10,2) as summa\n"
        "      from accounts_dep.smena\n"
        "      join (select num, min(id) over (partition by num, s_caption) as k from persons) person on person.num = smena.w_id\n"
        "      join (select id, min(id) over (partition by marka)::bigint as k from accounts_dep.izdel) izdel on izdel.id = smena.i_id\n"
        "      join (select oper.id, min(oper.id) over (partition by vid_oper.vid, oper.naimen) as k\n"
        "              from accounts_dep.oper join accounts_dep.vid_oper on vid_oper.id = oper.vid) oper on oper.id = smena.o_id\n"
        "     where smena.data < :to and smena.data >= :from\n"
        "     group by person.k, izdel.k, oper.k, smena.color, smena.w_id) r\n"
        "   group by r.w_id\n"
        "), works as (\n"
        "  select f.id_p as w_id,\n"
        "         coalesce(sum(f.cnt) filter (where f.id_o = 7777 and f.i_night = 0), 0) as aux_day_h,\n"
        "         coalesce(sum(f.cnt*f.price) filter (where f.id_o = 7777 and f.i_night = 0), 0)::numeric(10,2) as aux_day,\n"
        "         coalesce(sum(f.cnt) filter (where f.id_o = 7777 and f.i_night = 1), 0) as aux_night_h,\n"
        "         coalesce(sum(f.cnt*f.price) filter (where f.id_o = 7777 and f.i_night = 1), 0)::numeric(10,2) as aux_night,\n"
        "         coalesce(sum(f.cnt) filter (where f.id_o = 7778 and f.i_night = 0), 0) as avg_day_h,\n"
        "         coalesce(sum(f.cnt*f.price) filter (where f.id_o = 7778 and f.i_night = 0), 0)::numeric(10,2) as avg_day,\n"
        "         coalesce(sum(f.cnt) filter (where f.id_o = 7778 and f.i_night = 1), 0) as avg_night_h,\n"
        "         coalesce(sum(f.cnt*f.price) filter (where f.id_o = 7778 and f.i_night = 1), 0)::numeric(10,2) as avg_night\n"
        "    from accounts_dep.fatigue f\n"
        "   where f.d_date < :to2 and f.d_date >= :from2\n"
        "   group by f.id_p\n"
        "), lines as (\n"
        "  select w.w_id, coalesce(p.piece_h, 0) as piece_h, coalesce(p.piece_sum, 0) as piece_sum,\n"
        "         coalesce(k.aux_day_h, 0) as aux_day_h, coalesce(k.aux_day, 0) as aux_day,\n"
        "         coalesce(k.aux_night_h, 0) as aux_night_h, coalesce(k.aux_night, 0) as aux_night,\n"
        "         coalesce(k.avg_day_h, 0) as avg_day_h, coalesce(k.avg_day, 0) as avg_day,\n"
        "         coalesce(k.avg_night_h, 0) as avg_night_h, coalesce(k.avg_night, 0) as avg_night\n"
        "    from (select w_id::numeric as w_id from piece union select w_id from works) w\n"
        "    left join piece p on p.w_id = w.w_id\n"
        "    left join works k on k.w_id = w.w_id\n"
        ")\n"
        "select l.*, coalesce(bynum.s_caption, byid.s_caption, '') as fio, coalesce(bynum.s_code, byid.s_code, '') as tab_no,\n"
        "       l.piece_h + l.aux_day_h + l.aux_night_h + l.avg_day_h + l.avg_night_h as total_h,\n"
        "       l.piece_sum + l.aux_day + l.aux_night + l.avg_day + l.avg_night as total,\n"
        "       round((l.piece_sum + l.aux_day + l.aux_night + l.avg_day + l.avg_night) / 1.2, 2) as net\n"
        "  from lines l\n"
        "  left join persons bynum on bynum.num = l.w_id\n"
        "  left join persons byid on byid.id = l.w_id and bynum.id is null\n"
        " order by fio, l.w_id");
}

void setPayPeriod(db::Query& q, const QDate& from, const QDate& to)
{
    for (const char* p : {"from", "from2"}) q.paramByName(QString::fromLatin1(p)).setAsDate(from);
    for (const char* p : {"to", "to2"}) q.paramByName(QString::fromLatin1(p)).setAsDate(to);
}

void layOutPaySheet(report::Report& rep, db::Query& query, const QString* title)
{
    using report::Frame;
    rep.setQuery(&query);
    rep.page.orientation = report::Orientation::Landscape;
    rep.printIfEmpty = true;
    rep.pageFooterOnLastPage = true;
    rep.zoom = report::Report::Zoom::PageWidth;

    report::Band& head = rep.addHeader(9);
    head.background = report_look::titleBand;
    head.expr(QRectF(0, 0, 200, 6), [title](const report::Context&) -> report::Value { return *title; }).bold().pt(11);
    head.label(QRectF(0, 6, kNetX + kNetW, 3), ru("Суммы — с коэффициентом р/к; «Без р/к» — итог работника, делённый на 1,2, до копейки; итоги — суммы строк. "
                                                 "Часы и суммы — как в детальном отчёте по рабочим."))
        .pt(6.5);
    rep.addHeader(2);

    // column heads on every page
    report::Band& heads = rep.addHeader(9);
    heads.repeatOnEveryPage = true;
    heads.font.bold = true;
    auto cap = [&heads](double x, double y, double w, double h, const QString& t) -> report::Item& {
        return heads.label(QRectF(x, y, w, h), t).pt(7).bold().center().frame(Frame::all());
    };
    cap(kNoX, 0, kNoW, 9, ru("№"));
    cap(kTabX, 0, kTabW, 9, ru("Таб. №"));
    cap(kNameX, 0, kNameW, 9, ru("Фамилия И. О."));
    for (int k = 0; k < kPayKinds; ++k) {
        const double x = kKindX + k * kKindW;
        cap(x, 0, kKindW, 4.5, ru(kKindCaptions[k]));
        cap(x, 4.5, kHoursW, 4.5, ru("часы"));
        cap(x + kHoursW, 4.5, kSumW, 4.5, ru("сумма"));
    }
    cap(kNetX, 0, kNetW, 9, ru("Без р/к"));

    // a worker
    report::Band& d = rep.detail;
    d.setHeight(4.6);
    d.expr(QRectF(kNoX, 0, kNoW, 4.6), [](const report::Context& c) -> report::Value { return double(c.row().record() + 1); })
        .pt(7)
        .right()
        .frame(Frame::all());
    d.field(QRectF(kTabX, 0, kTabW, 4.6), QStringLiteral("tab_no")).pt(7).center().frame(Frame::all());
    d.field(QRectF(kNameX, 0, kNameW, 4.6), QStringLiteral("fio")).pt(7).frame(Frame::all());
    for (int k = 0; k < kPayKinds; ++k) {
        const double x = kKindX + k * kKindW;
        const QString h = ru(kPayHours[k]), m = ru(kPayMoney[k]);
        // zeros left blank: a sheet of a thousand lines reads by what is there
        d.expr(QRectF(x, 0, kHoursW, 4.6), [h](const report::Context& c) -> report::Value {
             const double v = c.num(h);
             return v == 0 ? report::Value{} : report::Value{v};
         })
            .pt(7)
            .right()
            .frame(Frame::all())
            .bold(k == kPayKinds - 1);
        d.expr(QRectF(x + kHoursW, 0, kSumW, 4.6), [m](const report::Context& c) -> report::Value {
             const double v = c.num(m);
             return v == 0 ? report::Value{} : report::Value{v};
         })
            .mask(QStringLiteral("#0.00"))
            .pt(7)
            .right()
            .frame(Frame::all())
            .bold(k == kPayKinds - 1);
    }
    d.field(QRectF(kNetX, 0, kNetW, 4.6), QStringLiteral("net"))
        .mask(QStringLiteral("#0.00"))
        .pt(7)
        .right()
        .bold()
        .frame(Frame::all());

    // the totals
    report::Band& foot = rep.reportFooter;
    foot.setHeight(6);
    foot.background = report_look::footerBand;
    foot.frame = Frame::all();
    foot.label(QRectF(kNameX, 0, kNameW, 6), ru("Итого:")).bold().pt(8).right();
    foot.expr(QRectF(kNoX, 0, kNameX, 6), [](const report::Context& c) -> report::Value { return ru("работников: ") + QString::number(c.count()); })
        .pt(7);
    for (int k = 0; k < kPayKinds; ++k) {
        const double x = kKindX + k * kKindW;
        const QString h = ru(kPayHours[k]), m = ru(kPayMoney[k]);
        foot.expr(QRectF(x, 0, kHoursW, 6), [h](const report::Context& c) -> report::Value { return tidy(c.sum(h), 12); }).pt(7).bold().right();
        foot.expr(QRectF(x + kHoursW, 0, kSumW, 6), [m](const report::Context& c) -> report::Value { return c.sum(m); })
            .mask(QStringLiteral("#0.00"))
            .pt(7)
            .bold()
            .right();
    }
    foot.expr(QRectF(kNetX, 0, kNetW, 6), [](const report::Context& c) -> report::Value { return c.sum(QStringLiteral("net")); })
        .mask(QStringLiteral("#0.00"))
        .pt(7)
        .bold()
        .right();

    rep.pageFooter.setHeight(5);
    rep.pageFooter.pageNumber(rep.page.printableWidth() - 30, 30).right().pt(7);
}

int writePaySheet(sheet::Workbook& wb, db::Query& query, const QString& title)
{
    using sheet::Style;
    Style framed;
    framed.border = true;
    framed.middle = true;
    Style head = framed;
    head.align = Style::Align::Center;
    head.wrap = true;
    const int sFramed = wb.addStyle(framed), sHead = wb.addStyle(head);
    auto put = [&](int col, int row, const QString& text, int style, bool bold = false, bool asText = false) {
        wb.write(1, col, row, text, asText, bold);
        wb.format(1, col, row, style);
    };
    // columns: №, Таб. №, name, then hours and amount of each kind, then without р/к
    const int firstKind = 4, net = firstKind + 2 * kPayKinds;
    wb.write(1, 1, 1, title, true, true);
    const int h1 = 3, h2 = 4;
    for (int c : {1, 2, 3, net}) {
        put(c, h1, c == 1 ? ru("№") : c == 2 ? ru("Таб. №") : c == 3 ? ru("Фамилия И. О.") : ru("Без р/к"), sHead, true);
        put(c, h2, QString(), sHead);
        wb.merge(1, c, h1, c, h2);
    }
    for (int k = 0; k < kPayKinds; ++k) {
        const int c = firstKind + 2 * k;
        put(c, h1, ru(kKindCaptions[k]), sHead, true);
        put(c + 1, h1, QString(), sHead);
        wb.merge(1, c, h1, c + 1, h1);
        put(c, h2, ru("часы"), sHead, true);
        put(c + 1, h2, ru("сумма"), sHead, true);
    }
    const db::Query& q = query;
    const int n = q.recordCount();
    const int fNo = q.fieldIndex(QStringLiteral("tab_no")), fName = q.fieldIndex(QStringLiteral("fio")), fNet = q.fieldIndex(QStringLiteral("net"));
    int hoursField[kPayKinds], moneyField[kPayKinds];
    for (int k = 0; k < kPayKinds; ++k) {
        hoursField[k] = q.fieldIndex(ru(kPayHours[k]));
        moneyField[k] = q.fieldIndex(ru(kPayMoney[k]));
    }
    double totalHours[kPayKinds] = {}, totalMoney[kPayKinds] = {}, totalNet = 0;
    int row = h2 + 1;
    for (int r = 0; r < n; ++r, ++row) {
        put(1, row, QString::number(r + 1), sFramed);
        put(2, row, q.text(r, fNo).trimmed(), sFramed, false, true);
        put(3, row, q.text(r, fName).trimmed(), sFramed, false, true);
        for (int k = 0; k < kPayKinds; ++k) {
            const double h = q.value(r, hoursField[k]).toDouble(), m = q.value(r, moneyField[k]).toDouble();
            totalHours[k] += h;
            totalMoney[k] += m;
            put(firstKind + 2 * k, row, h == 0 ? QString() : db::formatGeneral(h), sFramed, k == kPayKinds - 1);
            put(firstKind + 2 * k + 1, row, m == 0 ? QString() : money(m), sFramed, k == kPayKinds - 1);
        }
        const double lineNet = q.value(r, fNet).toDouble();
        totalNet += lineNet;
        put(net, row, money(lineNet), sFramed, true);
    }
    put(1, row, QString(), sFramed);
    put(2, row, QString(), sFramed);
    put(3, row, ru("Итого:"), sFramed, true);
    for (int k = 0; k < kPayKinds; ++k) {
        put(firstKind + 2 * k, row, db::formatGeneral(tidy(totalHours[k], 12)), sFramed, true);
        put(firstKind + 2 * k + 1, row, money(totalMoney[k]), sFramed, true);
    }
    put(net, row, money(totalNet), sFramed, true);

    wb.setColumnWidth(1, 1, 5);
    wb.setColumnWidth(1, 2, 9);
    wb.setColumnWidth(1, 3, 32);
    for (int c = firstKind; c < net; ++c) wb.setColumnWidth(1, c, (c - firstKind) % 2 ? 12 : 7);
    wb.setColumnWidth(1, net, 12);
    wb.setRowHeight(1, h1, 26);
    sheet::PrintSetup print;
    print.landscape = true;
    print.fitToWidth = true;
    print.margin = 0.4;
    wb.setPrint(1, print);
    return row + 1;
}

} // namespace app
