#include "PrintedTimesheet.h"

#include "ShiftTimesheetWindow.h"
#include "desktop/Desktop.h"
#include "desktop/StandbyNote.h"
#include "core/DataModule.h"

namespace app {

// Made when first asked for (desktop/Desktop.h).
static const WindowRegistration<PrintedTimesheet> registration;

namespace sql {
const QStringList monthSums = {
    QStringLiteral("select person.s_caption fio,sum(d1) as sd1,sum(d2) as sd2,sum(d3) as sd3,sum(d4) as sd4,"),
    QStringLiteral("sum(d5) as sd5,sum(d6) as sd6,sum(d7) as sd7,sum(d8) as sd8,sum(d9) as sd9,"),
    QStringLiteral("sum(d10) as sd10,sum(d11) as sd11,sum(d12) as sd12,sum(d13) as sd13,"),
    QStringLiteral("sum(d14) as sd14,sum(d15) as sd15,sum(d16) as sd16,sum(d17) as sd17,"),
    QStringLiteral("sum(d18) as sd18,sum(d19) as sd19,sum(d20) as sd20,sum(d21) as sd21,"),
    QStringLiteral("sum(d22) as sd22,sum(d23) as sd23,sum(d24) as sd24,sum(d25) as sd25,"),
    QStringLiteral("sum(d26) as sd26,sum(d27) as sd27,sum(d28) as sd28,sum(d29) as sd29,"),
    QStringLiteral("sum(d30) as sd30,sum(d31) as sd31 from accounts_dep.h_tabel, cmn_contractor.person person where"),
    QStringLiteral("h_tabel.w_id=person.s_code::t_integer and month=:mnth and"),
    QStringLiteral("year=:yea group by h_tabel.w_id, fio order by fio"),
};
} // namespace sql

namespace {

// The day cells' field names sd1 … sd31, made once.
const QStringList& dayFields()
{
    static const QStringList names = [] {
        QStringList n;
        for (int d = 1; d <= 31; ++d) n << QStringLiteral("sd%1").arg(d);
        return n;
    }();
    return names;
}

} // namespace

report::Item* layOutPrintedTimesheet(report::Report& rep, db::Query& hTabel)
{
    using namespace timesheet_print;
    using report::Frame;
    rep.setQuery(&hTabel);
    rep.page.orientation = report::Orientation::Landscape;
    rep.page.left = rep.page.top = rep.page.right = rep.page.bottom = 10;
    rep.printIfEmpty = true;
    rep.pageFooterOnLastPage = true;
    rep.zoom = report::Report::Zoom::WholePage;

    // QRGroup1: the title and the column heads, at the top of every page.
    report::Band& QRGroup1 = rep.addHeader(7);
    QRGroup1.repeatOnEveryPage = true;
    QRGroup1.frame = Frame::topBottom();
    QRGroup1.font.bold = true;
    report::Item* title = &QRGroup1.label(0, fioWidth, QStringLiteral("Данные за:"));
    for (int d = 1; d <= 31; ++d)
        QRGroup1.label(firstDay + (d - 1) * dayWidth, dayWidth, QString::number(d)).center().frame(Frame::leftRight());
    QRGroup1.label(total, totalWidth, QStringLiteral("Итого")).center();

    // QRBand1: a worker's line.
    report::Band& QRBand1 = rep.detail;
    QRBand1.setHeight(5);
    QRBand1.frame = Frame::topBottom();
    QRBand1.field(0, fioWidth, QStringLiteral("fio"));
    for (int d = 1; d <= 31; ++d)
        QRBand1.field(firstDay + (d - 1) * dayWidth, dayWidth, dayFields()[d - 1]).pt(9).center().frame(Frame::leftRight());
    // sd1+…+sd31: an empty day counts 0.
    QRBand1
        .expr(total, totalWidth,
              [](const report::Context& c) -> report::Value {
                  double sum = 0;
                  for (const QString& f : dayFields()) sum += c.num(f);
                  return sum;
              })
        .pt(9)
        .bold()
        .center();

    // QRBand2: the page footer with the page number at the right edge.
    rep.pageFooter.setHeight(6);
    rep.pageFooter.pageNumber(rep.page.printableWidth() - 30, 30).right();
    return title;
}

PrintedTimesheet::PrintedTimesheet(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setObjectName(QStringLiteral("PrintedTimesheet"));
    monthSums.setConnection(&desktop.dm().connection);
    readOnStandby(desktop.dm(), desktop.window<ShiftTimesheetWindow>(), {&monthSums}); // the shift-time timesheet prints and exports it
    monthSums.setSqlLines(sql::monthSums);
    monthSums.paramByName(QStringLiteral("mnth")).setType(db::ParamType::Integer);
    monthSums.paramByName(QStringLiteral("yea")).setType(db::ParamType::Integer);

    title = layOutPrintedTimesheet(report, monthSums);
}

} // namespace app
