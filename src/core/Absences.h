#pragma once
// A worker's absences ("Табель → Неявки"): the days a worker was away, each with its code from the
// unified forms' list (К 06, ОТ 09, Б 19, НН 30, …) and a note. The time sheet Т-13 codes those days
// with the letter and counts them in its absence columns. An absence never lies over a day the
// timesheet holds hours for, nor over another absence of the same worker. Absences are timesheet
// data: every write goes through here, in one transaction.
#include <QDate>
#include <QString>
#include <optional>
#include <vector>

namespace db {
class Connection;
}

namespace app {

// A code of the list (accounts_dep.absence_kind).
struct AbsenceKind {
    int code = 0; // the form's number: 9
    QString letter, name; // "ОТ", "Ежегодный основной оплачиваемый отпуск"
    // "ОТ 09 — Ежегодный основной оплачиваемый отпуск", as the list offers it
    QString caption() const;
};
std::vector<AbsenceKind> absenceKinds(db::Connection& c);

// The codes of annual paid leave: the public holidays inside it are not days of the leave (Labour
// Code, art. 120), the time sheet codes them "В".
bool isAnnualLeave(int code);

struct Absence {
    qint64 id = 0; // 0: not saved yet
    qint64 worker = 0; // accounts_dep.person.id, as the records name the worker
    QString workerName; // as read
    int kind = 0;
    QString letter; // as read
    QDate from, to; // both included
    QString note;
};

class ProductionCalendar;

// The days of the absence that fall in the month, as the time sheet Т-13 counts them: a public
// holiday inside an annual leave is no day of it.
int absenceDaysInMonth(const Absence& a, int month, int year, ProductionCalendar& calendar);

// The absences that have days in the month, by worker's name and first day.
std::vector<Absence> monthAbsences(db::Connection& c, int month, int year);

// Writes a new absence (id 0; its id is set) or the changed one, in one transaction. Refused with the
// reason, nothing written: a day of it with hours in the worker's timesheet ("3 ноября (8 ч)"), another
// absence of the worker on one of its days, dates the wrong way round, no worker or no code.
std::optional<QString> saveAbsence(db::Connection& c, Absence& a);
void deleteAbsence(db::Connection& c, qint64 id);

} // namespace app
