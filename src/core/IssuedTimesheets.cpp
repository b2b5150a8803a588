/*
 * Reads and writes the issued Т-13 forms of accounts_dep.issued_timesheet. Every read selects
 * kColumns, whose order fromRow reads by index. markIssued goes form by form: it compares the
 * form's current lines with those its department issued last (t13Changes) and makes the form that
 * issued one, the next corrective one or a new primary one, and gives numbers to those to issue.
 * issueTimesheet then sends one form to the server and builds the record from the form and the
 * server's answer.
 */
#include "IssuedTimesheets.h"

#include "platform/db/Connection.h"
#include "platform/db/Format.h"

namespace app {

namespace {

// The order is what fromRow reads by index; a missing department reads as 0, and dates come as ISO
// text for QDate and QDateTime to parse.
const char* const kColumns =
    "t.id, t.year, t.month, coalesce(t.department_id, 0), t.department, t.number, to_char(t.doc_date, 'YYYY-MM-DD'),"
    " t.correction, to_char(t.issued_at, 'YYYY-MM-DD\"T\"HH24:MI:SS'), t.issued_by, t.lines::text";

IssuedTimesheet fromRow(const db::Result& r, int i)
{
    IssuedTimesheet t;
    t.id = r.integer(i, 0);
    t.year = int(r.integer(i, 1));
    t.month = int(r.integer(i, 2));
    t.departmentId = int(r.integer(i, 3));
    t.department = r.text(i, 4);
    t.number = r.text(i, 5);
    t.date = QDate::fromString(r.text(i, 6), Qt::ISODate);
    t.correction = int(r.integer(i, 7));
    t.issuedAt = QDateTime::fromString(r.text(i, 8), Qt::ISODate);
    t.issuedBy = r.text(i, 9);
    t.lines = r.text(i, 10).toUtf8();
    return t;
}

// 0 stands for the workers of no department and goes as null, which the queries match with "is not
// distinct from", since "= null" would match no row.
QVariant departmentParam(int id) { return id > 0 ? QVariant(id) : QVariant(); }

// The one a corrective one corrects: issued just before it.
std::optional<IssuedTimesheet> lastIssuedBefore(db::Connection& c, const IssuedTimesheet& t)
{
    // Called only for a corrective one (correction > 0), so correction - 1 names the form it
    // corrected in the same month and department.
    const db::Result r = c.exec(QStringLiteral("select %1 from accounts_dep.issued_timesheet t"
                                               " where t.year = $1 and t.month = $2 and t.department_id is not distinct from $3::integer"
                                               "   and t.correction = $4")
                                    .arg(QLatin1String(kColumns)),
                                {t.year, t.month, departmentParam(t.departmentId), t.correction - 1});
    if (!r.rows()) return std::nullopt;
    return fromRow(r, 0);
}

} // namespace

QString IssuedTimesheet::caption() const { return QStringLiteral("№ %1 от %2").arg(number, db::formatDate(date)); }

std::optional<IssuedTimesheet> lastIssued(db::Connection& c, int year, int month, int departmentId)
{
    const db::Result r = c.exec(QStringLiteral("select %1 from accounts_dep.issued_timesheet t"
                                               " where t.year = $1 and t.month = $2 and t.department_id is not distinct from $3::integer"
                                               " order by t.correction desc limit 1")
                                    .arg(QLatin1String(kColumns)),
                                {year, month, departmentParam(departmentId)});
    if (!r.rows()) return std::nullopt;
    return fromRow(r, 0);
}

std::vector<IssuedTimesheet> issuedOfMonth(db::Connection& c, int year, int month)
{
    const db::Result r = c.exec(QStringLiteral("select %1 from accounts_dep.issued_timesheet t where t.year = $1 and t.month = $2"
                                               " order by t.department, t.correction")
                                    .arg(QLatin1String(kColumns)),
                                {year, month});
    std::vector<IssuedTimesheet> out;
    for (int i = 0; i < r.rows(); ++i) out.push_back(fromRow(r, i));
    return out;
}

QString nextTimesheetNumber(db::Connection& c, int year)
{
    // Only numbers of 1 to 15 digits count, so a number with letters is passed over and the cast
    // cannot fail; the year is the document date's. A year with none gives 0 + 1, "1".
    const db::Result r = c.exec(QStringLiteral("select coalesce(max(number::bigint), 0) + 1 from accounts_dep.issued_timesheet"
                                               " where extract(year from doc_date) = $1 and number ~ '^[0-9]{1,15}$'"),
                                {year});
    return r.text(0, 0);
}

void markIssued(db::Connection& c, int year, int month, const std::vector<T13Line>& lines, std::vector<T13Form>& forms,
                const QString& firstNumber, const QDate& date)
{
    // A first number that reads as a whole number is counted on from form to form ("12", "13",
    // ...); any other text goes on the first form to issue and the rest stay empty.
    bool figure = false;
    qint64 number = firstNumber.trimmed().toLongLong(&figure);
    bool first = true;
    for (T13Form& f : forms) {
        f.date = db::formatDate(date);
        // Every form is reset first, so nothing an earlier call set on it remains.
        f.issued = false;
        f.correction = 0;
        f.corrects.clear();
        f.changes.clear();
        const std::optional<IssuedTimesheet> last = lastIssued(c, year, month, f.departmentId);
        if (last) {
            // The last issued lines are compared with the current ones over this form's own range
            // of lines (first, count).
            const QStringList changes = t13Changes(linesFromIssued(last->lines), lines, f.first, f.count);
            if (changes.isEmpty()) {
                // nothing changed since: the form as issued
                f.issued = true;
                f.number = last->number;
                f.date = db::formatDate(last->date);
                f.correction = last->correction;
                if (last->correction > 0) {
                    if (const auto before = lastIssuedBefore(c, *last)) f.corrects = QStringLiteral("к табелю ") + before->caption();
                }
                // An unchanged form keeps its issued number: neither the running number nor
                // `first` moves, so the next form to issue still takes firstNumber.
                continue;
            }
            // A changed form becomes the next corrective one and names the last issued as the one
            // it corrects.
            f.correction = last->correction + 1;
            f.corrects = QStringLiteral("к табелю ") + last->caption();
            f.changes = changes;
        }
        if (figure) f.number = QString::number(number++);
        else f.number = first ? firstNumber.trimmed() : QString();
        first = false;
    }
}

IssuedTimesheet issueTimesheet(db::Connection& c, int year, int month, const T13Form& form, const std::vector<T13Line>& lines)
{
    const QByteArray json = issuedLines(lines, form.first, form.count);
    // A department of 0 goes as null; the form's date text is read as dd.MM.yyyy.
    const db::Result r = c.exec(QStringLiteral("select id, correction, to_char(issued_at, 'YYYY-MM-DD\"T\"HH24:MI:SS')"
                                               "  from accounts_dep.issue_timesheet($1, $2, $3::integer, $4, $5::date, $6::jsonb)"),
                                {year, month, departmentParam(form.departmentId), form.number,
                                 QDate::fromString(form.date, QStringLiteral("dd.MM.yyyy")), QString::fromUtf8(json)});
    // Built from the form, the sent JSON and the server's id, correction and issue time rather
    // than read back; issuedBy stays empty.
    IssuedTimesheet t;
    t.id = r.integer(0, 0);
    t.year = year;
    t.month = month;
    t.departmentId = form.departmentId;
    t.department = form.department;
    t.number = form.number;
    t.date = QDate::fromString(form.date, QStringLiteral("dd.MM.yyyy"));
    t.correction = int(r.integer(0, 1));
    t.issuedAt = QDateTime::fromString(r.text(0, 2), Qt::ISODate);
    t.lines = json;
    return t;
}

} // namespace app
