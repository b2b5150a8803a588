#pragma once
// Statement text helpers: named parameters, and numbers as parameters carry them.
#include <QString>
#include <optional>
#include <vector>

namespace db {

struct ParsedSql {
    QString text; // the statement with ":name" replaced by "$n"
    std::vector<QString> names; // parameter names in order of their first appearance
};

// Finds ":name" parameters. A "::" cast, text between quotes (single or double) and comments are left alone.
ParsedSql parseNamedParams(const QString& sql);

// A number as a parameter's text: a point as decimal separator, no grouping, shortest exact form.
// Values reach statements as parameters ($1, $2 ...), never inside the statement's text.
QString numberText(double value);
QString numberText(qint64 value);

// A number as a user typed it into a box, made a parameter's text: blanks around it, ASCII digits
// with at most one point or comma (none for a whole number, `fraction` 0), no sign; ".5" reads
// 0.5 and "5." reads 5. At most `whole` digits before the separator (leading zeros aside) and
// `fraction` after it. Anything else gives nothing, so typed text never reaches a statement as it
// stands (a box's validator does not guard text set by the program or pasted around it).
std::optional<QString> typedNumber(const QString& typed, int whole, int fraction = 0);

} // namespace db
