/*
 * Helpers shared by the period reports. They compute the default period, bind date and coefficient
 * parameters by name and set the product-kind filter. They also build titles and colour notes, set
 * up the common page frame and supply expression factories for the layouts. The expressions
 * capture field names by value. sumDivided keeps only a pointer to the coefficient, so the value
 * in force when the report is evaluated is used, not the one at layout time.
 */
#include "ReportKit.h"

#include "core/ShiftRecord.h"

#include "platform/db/Connection.h"
#include "platform/db/Format.h"
#include "platform/db/Query.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdlib>

namespace app {

ReportPeriod defaultReportPeriod(const QDate& today)
{
    const int m = today.month(), y = today.year();
    const QDate from = m == 1 ? QDate(y - 1, 12, 1) : QDate(y, m - 1, 1);
    return {from, QDate(y, m, 1)};
}

void setPeriodParams(db::Query& query, const QDate& from, const QDate& to, const PayCoefficient& k)
{
    // Static, so the pattern is built once. Case-insensitive, so "DATA3" matches as well.
    static const QRegularExpression dataN(QStringLiteral("^data(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
    const QDateTime start(from, QTime(0, 0)), end(to, QTime(0, 0));
    db::Params& params = query.params();
    for (int i = 0; i < params.count(); ++i) {
        // The coefficient is bound as text from sqlText, not as a number.
        if (params[i].name().compare(QStringLiteral("coefficient"), Qt::CaseInsensitive) == 0) {
            params[i].setAsString(k.sqlText());
            continue;
        }
        const QRegularExpressionMatch m = dataN.match(params[i].name());
        if (!m.hasMatch()) continue;
        // The number's parity decides: data1 and data3 get the start, while data2, data10 and
        // data0 get the end.
        params[i].setAsDateTime(m.captured(1).toInt() % 2 == 1 ? start : end);
    }
}

void setProductKindFilter(db::Query& query, int itemIndex)
{
    switch (itemIndex) {
    case 1:
        query.setFilter(QStringLiteral("naimen=0"));
        query.setFiltered(true);
        break;
    case 2:
        query.setFilter(QStringLiteral("naimen=1"));
        query.setFiltered(true);
        break;
    // Any other index, including 0 or -1, removes the filter.
    default:
        query.setFiltered(false);
        break;
    }
}

QString reportTitle(const QString& prefix, const QDate& from, const QDate& to)
{
    return prefix + db::formatDate(from) + QStringLiteral(" по ") + db::formatDate(to);
}

QString reportColourNote(int color)
{
    // Zero or below means no colour; the print gets a single space rather than an empty text.
    if (color <= 0) return QStringLiteral(" ");
    if (color == 1) return QStringLiteral(" (грунт)");
    return QStringLiteral(" (RAL: %1)").arg(color);
}

QString exportColourNote(int color)
{
    // Unlike the printed note, no colour here gives an empty string.
    if (color <= 0) return QString();
    if (color == 1) return QStringLiteral(" (грунт)");
    return QStringLiteral(" (цвет: %1)").arg(color);
}

ReportFrame beginReport(report::Report& rep, db::Query& query, double headerHeight)
{
    rep.setQuery(&query);
    rep.page.orientation = report::Orientation::Portrait;
    rep.page.left = rep.page.top = rep.page.right = rep.page.bottom = 10;
    rep.printIfEmpty = true;
    rep.pageFooterOnLastPage = true;
    rep.zoom = report::Report::Zoom::PageWidth;

    ReportFrame f;
    f.header = &rep.addHeader(headerHeight);
    f.header->background = report_look::titleBand;
    // The title starts empty; callers set its text.
    f.title = &f.header->label(QRectF(0, 0, rep.page.printableWidth(), 6), QString()).bold();
    rep.addHeader(1); // spacer

    rep.pageFooter.setHeight(6);
    // The page number takes the rightmost 30 of the printable width.
    rep.pageFooter.pageNumber(rep.page.printableWidth() - 30, 30).right();
    return f;
}

const PayCoefficient& coefficientOr(const PayCoefficient* k)
{
    static const PayCoefficient shipped;
    return k ? *k : shipped;
}

// Rounds by way of decimal text, e.g. 0.1+0.2 becomes "0.3" at 15 digits and then 0.3. Infinities
// and NaN are returned as they are.
double tidy(double value, int digits) { return std::isfinite(value) ? QString::number(value, 'g', digits).toDouble() : value; }

namespace {
constexpr int sumDigits = 12;
}

namespace expr {

using report::Context;
using report::Row;
using report::Value;

report::Expression value(const QString& field)
{
    return [field](const Context& c) -> Value { return c.num(field); };
}

report::Expression sum(const QString& field)
{
    return [field](const Context& c) -> Value { return tidy(c.sum(field), sumDigits); };
}

report::Expression sumDivided(const QString& field, const PayCoefficient* k)
{
    // The pointer is read on each evaluation. Each row is divided before summing, then the sum is
    // rounded to 12 digits.
    return [field, k](const Context& c) -> Value {
        const double by = coefficientOr(k).value();
        return tidy(c.sum([&field, by](const Row& r) { return r.num(field) / by; }), sumDigits);
    };
}

report::Expression productKind()
{
    // The field is truncated to int before the kind's text is looked up.
    return [](const Context& c) -> Value { return productKindText(int(c.num(QStringLiteral("naimen")))); };
}

report::Expression colourNote()
{
    return [](const Context& c) -> Value { return reportColourNote(int(c.num(QStringLiteral("color")))); };
}

} // namespace expr

} // namespace app
