#pragma once
// Statement text helpers: named parameters and the pieces that input contributes to a statement.
#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace db {

struct ParsedSql {
    QString text;                 // the statement with ":name" replaced by "$n"
    std::vector<QString> names;   // parameter names in order of their first appearance
};

// Finds ":name" parameters. A "::" cast, text between quotes (single or double) and comments are left alone.
ParsedSql parseNamedParams(const QString& sql);

// Text put between the statement's own single quotes: every apostrophe doubled,
// so «Д'Артаньян» is stored as typed and never ends the literal early.
QString sqlQuote(const QString& text);

// A number as statement text: a point as decimal separator, no grouping, shortest exact form.
QString sqlNumber(double value);
QString sqlNumber(qint64 value);

// A number as a user typed it into a box, made statement text: blanks around it, ASCII digits
// with at most one point or comma (none for a whole number, `fraction` 0), no sign; ".5" reads
// 0.5 and "5." reads 5. At most `whole` digits before the separator (leading zeros aside) and
// `fraction` after it. Anything else gives nothing, so typed text never reaches a statement as it
// stands (a box's validator does not guard text set by the program or pasted around it).
std::optional<QString> sqlTypedNumber(const QString& typed, int whole, int fraction = 0);

// A date as statement text, DD.MM.YYYY.
QString sqlDate(const QDate& date);

} // namespace db
