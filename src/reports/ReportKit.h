#pragma once
// What the period reports share: the period and its parameters, the product-kind filter, the
// titles, the colour notes, the coefficient р/к, and the frame every printed layout stands in
// (paper, title band, spacer, page numbers, colours).
#include "core/PayLines.h"
#include "platform/report/Report.h"

#include <QColor>
#include <QDate>
#include <QString>

namespace db {
class Query;
}

namespace app {

// The coefficient р/к: the right-hand money column of a report shows amounts divided by it. It is the
// plant's setting (core/PayLines.h), read when a report is prepared; a layout reads it through a
// pointer to its window's copy, and the one shipped (1.2) where none is given.
const PayCoefficient& coefficientOr(const PayCoefficient* k);

// A half-open period: `from` included, `to` excluded.
struct ReportPeriod {
    QDate from, to;
};

// The whole calendar month before today's: its 1st to the 1st of today's month (in January,
// 1 December of the year before to 1 January).
ReportPeriod defaultReportPeriod(const QDate& today);

// Every parameter data1 … dataN of the query: the odd ones the start, the even ones the end of
// the period, as date-times at midnight. Each pair bounds one sub-selection by the same period.
// A parameter "coefficient" gets the coefficient р/к.
void setPeriodParams(db::Query& query, const QDate& from, const QDate& to, const PayCoefficient& k = {});

// The product-kind choice of the reports window as a filter on the opened result:
// 0 "Все" no filter, 1 "Готовая продукция" naimen=0, 2 "Заготовки" naimen=1.
void setProductKindFilter(db::Query& query, int itemIndex);


// "<prefix><from> по <to>", both dates as picked, in the short date form.
QString reportTitle(const QString& prefix, const QDate& from, const QDate& to);

// Colour notes: in the printed reports " (грунт)", " (RAL: 9)" or a blank; in the export
// " (грунт)", " (цвет: 9)" or nothing.
QString reportColourNote(int color);
QString exportColourNote(int color);

namespace report_look {
const QColor titleBand(0xF4, 0xF4, 0xF4);
const QColor groupBand(0xE0, 0xE0, 0xE0);
const QColor totalCell(0xEF, 0xEF, 0xEF);
const QColor footerBand(0xDC, 0xDC, 0xDC);
const QColor white(0xFF, 0xFF, 0xFF);
} // namespace report_look

// A4 portrait, 10 mm margins, printed also without rows, preview zoomed to the page width; the
// report header (title band, `height` mm, the bold title on its first 6 mm) and a spacer
// under it; the page number at the right foot of every page.
struct ReportFrame {
    report::Band* header = nullptr;
    report::Item* title = nullptr;
};
ReportFrame beginReport(report::Report& rep, db::Query& query, double headerHeight);

// A computed amount as the reports write numbers without a mask: to 15 significant digits, so
// that 100/1.2 shows 83,3333333333333 and not the binary 83,33333333333333. Sums of many rows
// carry more binary noise (a month of boxes adds up to 9696,82999999999): they are written to
// 12 digits, which is still a kopeck of a hundred million.
double tidy(double value, int digits = 15);

// Expressions of the layouts.
namespace expr {
report::Expression value(const QString& field); // the band row's value
report::Expression sum(const QString& field); // over the band's rows
report::Expression sumDivided(const QString& field, const PayCoefficient* k); // sum(field/1.2)
report::Expression productKind(); // IF(naimen=0,…)
report::Expression colourNote(); // the printed colour note
} // namespace expr

} // namespace app
