#pragma once
// The time sheets Т-13 issued ("Выдать"): each department's form of a month with its number, date,
// kind (the primary one, then corrective ones numbered on), who issued it and when, and its lines
// as printed (accounts_dep.issued_timesheet, written by the server's accounts_dep.issue_timesheet,
// which checks every worker's hours against the timesheet it keeps and refuses a closed month).
// A form printed later is the one issued while nothing changed, else a corrective one that says
// what changed since.
#include "core/T13.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace db {
class Connection;
}

namespace app {

struct IssuedTimesheet {
    qint64 id = 0;
    int year = 0, month = 0;
    int departmentId = 0; // 0: the workers of no department
    QString department;
    QString number;
    QDate date;
    int correction = 0; // 0: primary
    QDateTime issuedAt;
    QString issuedBy;
    QByteArray lines; // the lines as issued (linesFromIssued)
    // "№ 12 от 01.12.2026"
    QString caption() const;
};

// The last one issued of the month's department; nothing when none was.
std::optional<IssuedTimesheet> lastIssued(db::Connection& c, int year, int month, int departmentId);
// Every one issued of the month, the latest of each department last.
std::vector<IssuedTimesheet> issuedOfMonth(db::Connection& c, int year, int month);
// The number the year's next one takes: the greatest number of the year's issued + 1 ("1" for the first).
QString nextTimesheetNumber(db::Connection& c, int year);

// Sets on each form what the issued ones say: a form whose lines are those issued last is that one
// (its number, date and kind, `issued`); one changed since is the next corrective one, with what
// changed and which it corrects; one never issued is a primary one. Numbers of forms to issue are
// given from `firstNumber` on (a number that is not a figure stays on the first alone).
void markIssued(db::Connection& c, int year, int month, const std::vector<T13Line>& lines, std::vector<T13Form>& forms,
                const QString& firstNumber, const QDate& date);

// Issues a form: its lines as they are printed, its number and date. The server's refusal (a closed
// month, a number the year has used, hours that differ from its timesheet) is thrown as db::DbError.
IssuedTimesheet issueTimesheet(db::Connection& c, int year, int month, const T13Form& form, const std::vector<T13Line>& lines);

} // namespace app
