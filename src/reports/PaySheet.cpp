#include "PaySheet.h"

#include "ReportKit.h"
#include "platform/db/Format.h"
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/sheet/Workbook.h"

#include <tuple>

namespace app {

namespace {

const char* const kKindCaptions[] = {"Сдельно", "Хоз. раб. (дн.)", "Хоз. раб. (нч.)", "Ср. сд. (дн.)", "Ср. сд. (нч.)", "Итого"};

QString ru(const char* s) { return QString::fromUtf8(s); }

// Columns of the printed sheet, mm from the printable area's left edge.
constexpr double kNoX = 0, kNoW = 7, kTabX = 7, kTabW = 14, kNameX = 21, kNameW = 47;
constexpr double kKindX = 68, kHoursW = 11, kSumW = 20, kKindW = kHoursW + kSumW;
constexpr double kNetX = kKindX + kPayKinds * kKindW, kNetW = 22;
constexpr double kWidth = kNetX + kNetW;
constexpr double kLineH = 7; // a worker's line: his name on two lines where it needs them

QString money(double v) { return db::formatMask(v, QStringLiteral("#0.00")); }

} // namespace

void layOutPaySheet(report::Report& rep, db::Query& query, const PaySheetHead* h)
{
    using report::Frame;
    using report::Context;
    using report::Value;
    rep.setQuery(&query);
    rep.page.orientation = report::Orientation::Landscape;
    rep.printIfEmpty = true;
    rep.pageFooterOnLastPage = true;
    rep.zoom = report::Report::Zoom::PageWidth;

    // the document's head
    report::Band& head = rep.addHeader(25);
    head.expr(QRectF(0, 0, kWidth, 5), [h](const Context&) -> Value { return h->organisation; }).bold().pt(9).frame(Frame::below());
    head.label(QRectF(0, 5, kWidth, 3), ru("(наименование организации)")).pt(5.5).center().font.italic = true;
    head.expr(QRectF(0, 9, kWidth, 6), [h](const Context&) -> Value { return h->title; }).bold().pt(11).center();
    head.expr(QRectF(0, 15, kWidth, 4),
              [h](const Context&) -> Value { return ru("Подразделение: ") + h->department + ru("; период ") + h->period; })
        .pt(8)
        .center();
    head.expr(QRectF(0, 20, kWidth, 4),
              [h](const Context&) -> Value {
                  return ru("Суммы — с районным коэффициентом (р/к); «Без р/к» — итог работника, делённый на ") + h->coefficient.text()
                         + ru(", до копейки; итоги — суммы строк. Часы и суммы — как в детальном отчёте по рабочим.");
              })
        .pt(6.5);

    // column heads on every page
    report::Band& heads = rep.addHeader(9);
    heads.repeatOnEveryPage = true;
    auto cap = [&heads](double x, double y, double w, double ht, const QString& t) -> report::Item& {
        return heads.label(QRectF(x, y, w, ht), t).pt(7).bold().center().frame(Frame::all());
    };
    cap(kNoX, 0, kNoW, 9, ru("№"));
    cap(kTabX, 0, kTabW, 9, ru("Таб. №"));
    cap(kNameX, 0, kNameW, 9, ru("Фамилия, имя, отчество"));
    for (int k = 0; k < kPayKinds; ++k) {
        const double x = kKindX + k * kKindW;
        cap(x, 0, kKindW, 4.5, ru(kKindCaptions[k]));
        cap(x, 4.5, kHoursW, 4.5, ru("часы"));
        cap(x + kHoursW, 4.5, kSumW, 4.5, ru("сумма"));
    }
    heads.expr(QRectF(kNetX, 0, kNetW, 9), [h](const Context&) -> Value { return ru("Без р/к (") + h->coefficient.text() + u')'; })
        .pt(7)
        .bold()
        .center()
        .frame(Frame::all())
        .wrap();

    // a worker
    report::Band& d = rep.detail;
    d.setHeight(kLineH);
    d.expr(QRectF(kNoX, 0, kNoW, kLineH), [](const Context& c) -> Value { return double(c.row().record() + 1); })
        .pt(7)
        .right()
        .frame(Frame::all());
    d.field(QRectF(kTabX, 0, kTabW, kLineH), QStringLiteral("tab_no")).pt(7).center().frame(Frame::all());
    // the name whole: on two lines where one does not hold it
    d.field(QRectF(kNameX, 0, kNameW, kLineH), QStringLiteral("fio")).pt(7).frame(Frame::all()).wrap();
    for (int k = 0; k < kPayKinds; ++k) {
        const double x = kKindX + k * kKindW;
        const QString hours = ru(kPayHours[k]), m = ru(kPayMoney[k]);
        // zeros left blank: a sheet of a thousand lines reads by what is there
        d.expr(QRectF(x, 0, kHoursW, kLineH),
               [hours](const Context& c) -> Value {
                   const double v = c.num(hours);
                   return v == 0 ? Value{} : Value{v};
               })
            .pt(7)
            .right()
            .frame(Frame::all())
            .bold(k == kPayKinds - 1);
        d.expr(QRectF(x + kHoursW, 0, kSumW, kLineH),
               [m](const Context& c) -> Value {
                   const double v = c.num(m);
                   return v == 0 ? Value{} : Value{v};
               })
            .mask(QStringLiteral("#0.00"))
            .pt(7)
            .right()
            .frame(Frame::all())
            .bold(k == kPayKinds - 1);
    }
    d.field(QRectF(kNetX, 0, kNetW, kLineH), QStringLiteral("net")).mask(QStringLiteral("#0.00")).pt(7).right().bold().frame(Frame::all());

    // the totals, and who made and who checked the sheet
    report::Band& foot = rep.reportFooter;
    foot.setHeight(6 + 24);
    foot.label(QRectF(0, 0, kWidth, 6), QString()).background(report_look::footerBand).frame(Frame::all());
    foot.label(QRectF(kNameX, 0, kNameW, 6), ru("Итого:")).bold().pt(8).right();
    foot.expr(QRectF(kNoX, 0, kNameX, 6), [](const Context& c) -> Value { return ru("работников: ") + QString::number(c.count()); }).pt(7);
    for (int k = 0; k < kPayKinds; ++k) {
        const double x = kKindX + k * kKindW;
        const QString hours = ru(kPayHours[k]), m = ru(kPayMoney[k]);
        foot.expr(QRectF(x, 0, kHoursW, 6), [hours](const Context& c) -> Value { return tidy(c.sum(hours), 12); }).pt(7).bold().right();
        foot.expr(QRectF(x + kHoursW, 0, kSumW, 6), [m](const Context& c) -> Value { return c.sum(m); })
            .mask(QStringLiteral("#0.00"))
            .pt(7)
            .bold()
            .right();
    }
    foot.expr(QRectF(kNetX, 0, kNetW, 6), [](const Context& c) -> Value { return c.sum(QStringLiteral("net")); })
        .mask(QStringLiteral("#0.00"))
        .pt(7)
        .bold()
        .right();
    const char* const signers[] = {"Составил", "Проверил"};
    for (int i = 0; i < 2; ++i) {
        const double y = 10 + i * 10;
        foot.label(QRectF(0, y, 25, 5), ru(signers[i])).pt(8);
        const double xs[] = {25, 85, 125};
        const double ws[] = {55, 35, 55};
        const char* const captions[] = {"(должность)", "(подпись)", "(расшифровка подписи)"};
        for (int k = 0; k < 3; ++k) {
            foot.label(QRectF(xs[k], y, ws[k], 5), QString()).frame(Frame::below());
            foot.label(QRectF(xs[k], y + 5, ws[k], 3), ru(captions[k])).pt(5.5).center().font.italic = true;
        }
        foot.label(QRectF(190, y, 70, 5), ru("«____» ______________ 20___ г.")).pt(8);
    }

    rep.pageFooter.setHeight(5);
    rep.pageFooter.pageNumber(rep.page.printableWidth() - 30, 30).right().pt(7);
}

int writePaySheet(sheet::Workbook& wb, db::Query& query, const PaySheetHead& h)
{
    using sheet::Style;
    Style framed;
    framed.border = true;
    framed.middle = true;
    Style nameStyle = framed;
    nameStyle.wrap = true;
    Style moneyStyle = framed;
    moneyStyle.numberFormat = QStringLiteral("0.00");
    Style headStyle = framed;
    headStyle.align = Style::Align::Center;
    headStyle.wrap = true;
    Style centred;
    centred.align = Style::Align::Center;
    Style titleStyle = centred;
    titleStyle.size = 12;
    Style caption = centred;
    caption.italic = true;
    caption.size = 7;
    Style line;
    line.lineBelow = true;
    const int sFramed = wb.addStyle(framed), sName = wb.addStyle(nameStyle), sMoney = wb.addStyle(moneyStyle),
              sHead = wb.addStyle(headStyle), sCentred = wb.addStyle(centred), sTitle = wb.addStyle(titleStyle),
              sCaption = wb.addStyle(caption), sLine = wb.addStyle(line);
    auto put = [&](int col, int row, const QString& text, int style, bool bold = false, bool asText = false) {
        wb.write(1, col, row, text, asText, bold);
        wb.format(1, col, row, style);
    };
    // columns: №, Таб. №, name, then hours and amount of each kind, then without р/к
    const int firstKind = 4, net = firstKind + 2 * kPayKinds;
    auto across = [&](int row, const QString& text, int style, bool bold = false) {
        put(1, row, text, style, bold, true);
        for (int c = 2; c <= net; ++c) wb.format(1, c, row, style);
        wb.merge(1, 1, row, net, row);
    };
    across(1, h.organisation, sLine, true);
    across(2, ru("(наименование организации)"), sCaption);
    across(3, h.title, sTitle, true);
    across(4, ru("Подразделение: ") + h.department + ru("; период ") + h.period, sCentred);
    const int h1 = 6, h2 = 7;
    for (int c : {1, 2, 3, net}) {
        put(c, h1,
            c == 1   ? ru("№")
            : c == 2 ? ru("Таб. №")
            : c == 3 ? ru("Фамилия, имя, отчество")
                     : ru("Без р/к (") + h.coefficient.text() + u')',
            sHead, true, true);
        put(c, h2, QString(), sHead);
        wb.merge(1, c, h1, c, h2);
    }
    for (int k = 0; k < kPayKinds; ++k) {
        const int c = firstKind + 2 * k;
        put(c, h1, ru(kKindCaptions[k]), sHead, true, true);
        put(c + 1, h1, QString(), sHead);
        wb.merge(1, c, h1, c + 1, h1);
        put(c, h2, ru("часы"), sHead, true, true);
        put(c + 1, h2, ru("сумма"), sHead, true, true);
    }
    const db::Query& q = query;
    const int n = q.recordCount();
    const int fNo = q.fieldIndex(QStringLiteral("tab_no")), fName = q.fieldIndex(QStringLiteral("fio")),
              fNet = q.fieldIndex(QStringLiteral("net"));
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
        put(3, row, q.text(r, fName).trimmed(), sName, false, true);
        for (int k = 0; k < kPayKinds; ++k) {
            const double hours = q.value(r, hoursField[k]).toDouble(), m = q.value(r, moneyField[k]).toDouble();
            totalHours[k] += hours;
            totalMoney[k] += m;
            put(firstKind + 2 * k, row, hours == 0 ? QString() : db::formatGeneral(hours), sFramed, k == kPayKinds - 1);
            put(firstKind + 2 * k + 1, row, m == 0 ? QString() : money(m), sMoney, k == kPayKinds - 1);
        }
        const double lineNet = q.value(r, fNet).toDouble();
        totalNet += lineNet;
        put(net, row, money(lineNet), sMoney, true);
    }
    put(1, row, QString(), sFramed);
    put(2, row, QString(), sFramed);
    put(3, row, ru("Итого:"), sFramed, true, true);
    for (int k = 0; k < kPayKinds; ++k) {
        put(firstKind + 2 * k, row, db::formatGeneral(tidy(totalHours[k], 12)), sFramed, true);
        put(firstKind + 2 * k + 1, row, money(totalMoney[k]), sMoney, true);
    }
    put(net, row, money(totalNet), sMoney, true);

    // who made and who checked it
    row += 2;
    for (const char* who : {"Составил", "Проверил"}) {
        put(1, row, ru(who), 0, false, true);
        wb.merge(1, 1, row, 2, row);
        for (const auto& [c1, c2, text] :
             {std::tuple{3, 3, "(должность)"}, std::tuple{4, 7, "(подпись)"}, std::tuple{8, 13, "(расшифровка подписи)"}}) {
            for (int c = c1; c <= c2; ++c) wb.format(1, c, row, sLine);
            if (c2 > c1) wb.merge(1, c1, row, c2, row);
            put(c1, row + 1, ru(text), sCaption, false, true);
            for (int c = c1 + 1; c <= c2; ++c) wb.format(1, c, row + 1, sCaption);
            if (c2 > c1) wb.merge(1, c1, row + 1, c2, row + 1);
        }
        row += 3;
    }

    wb.setColumnWidth(1, 1, 5);
    wb.setColumnWidth(1, 2, 9);
    wb.setColumnWidth(1, 3, 30);
    for (int c = firstKind; c < net; ++c) wb.setColumnWidth(1, c, (c - firstKind) % 2 ? 12 : 7);
    wb.setColumnWidth(1, net, 12);
    wb.setRowHeight(1, h1, 26);
    sheet::PrintSetup print;
    print.landscape = true;
    print.fitToWidth = true;
    print.margin = 0.4;
    print.repeatFirst = h1;
    print.repeatLast = h2;
    print.footer = QStringLiteral("&R&P");
    wb.setPrint(1, print);
    return row;
}

} // namespace app
