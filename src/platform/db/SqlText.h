#pragma once
// Statement text helpers: named parameters and the pieces that input contributes to a statement.
#include <QDate>
#include <QString>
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

// A date as statement text, DD.MM.YYYY.
QString sqlDate(const QDate& date);

} // namespace db
