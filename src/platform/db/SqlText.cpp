/*
 * Rewrites statement text with named parameters into text with positional ones, and turns numbers
 * into the text a parameter carries. parseNamedParams walks the text one character at a time:
 * quoted runs and line comments are copied unchanged, and each ":name" becomes "$n", where n is
 * that name's place among the distinct names. typedNumber checks a typed number against digit
 * limits and gives it back with a point as its separator, or gives nothing.
 */
#include "SqlText.h"

#include "Format.h"

namespace db {

namespace {
bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }
} // namespace

ParsedSql parseNamedParams(const QString& sql)
{
    ParsedSql out;
    out.text.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = sql[i];
        // An unclosed quote runs j to the end, and the rest of the text is copied as it stands.
        if (c == u'\'' || c == u'"') { // quoted text or identifier, '' / "" inside
            const QChar q = c;
            qsizetype j = i + 1;
            while (j < n) {
                if (sql[j] == q) {
                    // A doubled quote is part of the quoted text, not its end.
                    if (j + 1 < n && sql[j + 1] == q) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out.text += sql.mid(i, j + 1 - i);
            i = j + 1;
            continue;
        }
        if (c == u'-' && i + 1 < n && sql[i + 1] == u'-') { // line comment
            qsizetype j = sql.indexOf(u'\n', i);
            if (j < 0) j = n;
            out.text += sql.mid(i, j - i);
            i = j;
            continue;
        }
        if (c == u':') {
            if (i + 1 < n && sql[i + 1] == u':') { // a cast
                out.text += QStringLiteral("::");
                i += 2;
                continue;
            }
            qsizetype j = i + 1;
            while (j < n && isNameChar(sql[j])) ++j;
            // Needs at least one name character, not starting with a digit, so ":" alone or ":1"
            // is copied as a plain colon.
            if (j > i + 1 && !sql[i + 1].isDigit()) {
                const QString name = sql.mid(i + 1, j - i - 1);
                int slot = -1;
                // Names match without regard to case, so ":id = :ID" gives "$1 = $1" with names
                // ["id"].
                for (size_t k = 0; k < out.names.size(); ++k)
                    if (out.names[k].compare(name, Qt::CaseInsensitive) == 0) {
                        slot = int(k);
                        break;
                    }
                if (slot < 0) {
                    slot = int(out.names.size());
                    out.names.push_back(name);
                }
                // Slots are 0-based and parameters 1-based: the third distinct name becomes "$3".
                out.text += u'$' + QString::number(slot + 1);
                i = j;
                continue;
            }
        }
        out.text += c;
        ++i;
    }
    return out;
}

QString numberText(double value) { return formatGeneral(value, u'.'); }
QString numberText(qint64 value) { return QString::number(value); }

// Trace for whole 3, fraction 2: " 007,50 " gives before "7" and after "50", so "7.50"; trailing
// zeros after the separator are kept.
std::optional<QString> typedNumber(const QString& typed, int whole, int fraction)
{
    const QString t = typed.trimmed();
    QString before, after;
    bool separator = false;
    for (const QChar c : t) {
        if (c >= u'0' && c <= u'9') (separator ? after : before) += c;
        else if ((c == u'.' || c == u',') && !separator && fraction > 0) separator = true;
        else return std::nullopt;
    }
    while (before.size() > 1 && before.front() == u'0') before.remove(0, 1);
    // A lone "0" survives the zero trimming, so "000" still gives "0".
    if (before.isEmpty() && after.isEmpty()) return std::nullopt; // "", "." or ","
    if (before.size() > whole || after.size() > fraction) return std::nullopt;
    // ".5" gives before "0", so the result is "0.5".
    if (before.isEmpty()) before = QStringLiteral("0");
    return after.isEmpty() ? before : before + u'.' + after;
}

} // namespace db
