#pragma once
// Numbers and dates for people: one place formats them all.
// Shown and exported numbers use the system locale (Russian: decimal comma);
// statement text always uses a point (see SqlText.h).
#include <QChar>
#include <QDate>
#include <QString>

namespace db {

// The decimal separator of the system locale.
QChar systemDecimalPoint();

// Shortest text that reads back as the same double, in plain decimal digits, never an exponent:
// 2 -> "2", 12.3457 -> "12,3457" (Russian locale), 2000000 -> "2000000", 0.0005 -> "0,0005".
QString formatGeneral(double value, QChar decimalPoint = systemDecimalPoint());

// Display masks of the reports and grids: "#0.00", "#0.000", "#0", "#0.00#".
// Zeros after the point are digits always written, '#' digits written when not zero.
// Rounds half away from zero on the decimal digits of the value (2.675 -> "2,68").
QString formatMask(double value, const QString& mask, QChar decimalPoint = systemDecimalPoint());

// Rounds to the given number of decimals on the value's decimal digits, a half to the even
// neighbour: 12.34565 -> 12.3456, 12.34575 -> 12.3458, 2.5 -> 2 (digits 0).
double roundHalfEven(double value, int digits);

// The number a cell of the server's text holds ("-1234.50", "1e+20", "NaN", "Infinity"), the double
// nearest to it, as strtod reads it but without the locale and at a fraction of its cost; 0 for a
// text that is no number.
double parseNumber(const char* text);

// DD.MM.YYYY
QString formatDate(const QDate& date);

// Reads "DD.MM.YYYY", "D.M.YYYY" (day first); invalid QDate when it is not such a date.
QDate parseDayFirst(const QString& text);

} // namespace db
