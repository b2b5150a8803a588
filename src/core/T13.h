#pragma once
// The month's time sheet in the unified form Т-13 (OKUD 0301008), read from the timesheet rows the
// program keeps (accounts_dep.h_tabel: the shift rows and the rows of hourly works), the month's
// absences and the workers' staff data, never from the records anew. One form per department, each
// with its head. Apart from any window, so the window, its printed form, its workbook, the hand-over
// to payroll, tests and the benchmark share it.
//
// Who is listed: every worker employed on any day of the month (hired on or before its last day, not
// dismissed before its first), with or without hours; and every worker with hours or an absence in
// the month whatever his dates say (a worker without a date of hiring is listed only so). The days
// before his hiring and after his dismissal stay empty, never НН.
//
// A day's codes, the same for every plant (the guide says them with examples):
//   a shift's hours are laid from the shift's start by the plant's clock (core/ShiftClock.h) on the
//   calendar days they fall on: a shift of 22:00–06:00 recorded on the 4th gives the 4th 2 hours and
//   the 5th 6 (and the last day of the month before gives the 1st its hours after midnight); the part
//   between 22:00 and 06:00 is night, "Н"; hourly works stay on their date, night ones night;
//   on a working day of the production calendar: the rest of shifts 1–3 and day hourly works "Я",
//   overtime (shift 4) outside the night "С";
//   on a day off or a holiday: the hours outside the night "РВ", the night hours "Н" ("РВ/Н" over "2/6",
//   "0/8" for a shift wholly at night: work on a day off is always marked РВ); each part of a shift
//   crossing midnight is coded by the day it falls on, so only a holiday's own hours are РВ;
//   a day of an absence: its letter ("ОТ"), hours empty; a day off without hours "В";
//   a working day without hours and without an absence "НН" (up to today; later days stay empty).
// A day with hours of two or three codes shows them all, as the form allows: "Я/С" over "8/2".
#include "core/ShiftClock.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace db {
class Connection;
class Query;
} // namespace db

namespace app {

class ProductionCalendar;
struct Absence;

// One worker's hours of one day as the timesheet rows hold them.
struct T13DayHours {
    std::array<int, 4> shifts{}; // shifts 1–3 and overtime (4)
    int hourlyDay = 0, hourlyNight = 0;
    int total() const { return shifts[0] + shifts[1] + shifts[2] + shifts[3] + hourlyDay + hourlyNight; }
};

// The minutes a day holds, as the form counts them.
struct T13DayParts {
    int day = 0; // outside the night, overtime aside
    int night = 0; // between 22:00 and 06:00, overtime's night too
    int overtime = 0; // overtime outside the night
    int overtimeNight = 0; // overtime in the night (also in `night`)
    int fromDayBefore = 0; // of all these, what a shift of the day before brought past midnight
    int total() const { return day + night + overtime; }
};
// The month's days, index 1 … 31 (0 unused), from the cells: index 0 the last day before the month,
// 1 … `days` the month's. Each shift's hours are laid from its start by the clock onto the days they
// fall on (what runs past the month's end is the next month's); hourly works stay on their day.
using T13MonthCells = std::array<T13DayHours, 32>;
std::array<T13DayParts, 32> layMonth(const T13MonthCells& cells, const ShiftClock& clock, int days);

// One day of the form: codes over hours ("Я/С" over "8/2"); both empty for an empty day.
struct T13Day {
    QString codes, hours;
    bool operator==(const T13Day&) const = default;
};
// The day's codes and hours from its parts, on a working day or a day off.
T13Day t13Day(const T13DayParts& p, bool dayOff);
// Hours as the form writes them: "8", "7,5" (the system's decimal point); "" for none.
QString t13Hours(int minutes);

// The kinds of hours the pay columns 7–9 give data for.
enum class T13Kind { Day, Night, Overtime, DayOff };
constexpr int kT13Kinds = 4;
// "Я", "Н", "С", "РВ"
QString t13KindCode(T13Kind k);

// One worker of the form.
struct T13Line {
    qint64 worker = 0; // the worker's number in the timesheet rows
    QString name, position, personnelNumber;
    int departmentId = 0; // 0: of no department
    QString department, headPosition, headName; // his department and its head
    QDate hired, dismissed; // invalid: not set
    std::array<T13Day, 31> days; // days past the month's end: "X"
    std::array<int, 31> minutes{}; // worked on each day
    int halfDays[2] = {0, 0}, halfMinutes[2] = {0, 0}; // worked in 1–15 and 16 to the end
    int monthDays = 0, monthMinutes = 0;
    // By kind of hours: the days with such hours and their minutes. Day: hours coded Я; night: every
    // hour between 22:00 and 06:00, whatever the day; overtime: every overtime hour on a working day;
    // days off: every hour on a day off or a holiday.
    struct Kind {
        int days = 0, minutes = 0;
        bool operator==(const Kind&) const = default;
    };
    std::array<Kind, kT13Kinds> kinds{};
    const Kind& kind(T13Kind k) const { return kinds[size_t(k)]; }
    // Absences by code in the order of their first day: {"ОТ", 14}, {"НН", 2}.
    std::vector<std::pair<QString, int>> absences;
    std::vector<int> missingDays; // working days without hours and without an absence (coded НН)

    // What the clerk is asked about before the form is printed (t13Warnings):
    std::vector<int> clashDays; // days with hours and an absence both (the hours are printed)
    std::array<QString, 31> absence; // on those days: the absence's letter
    std::vector<int> shortenedOver; // shortened pre-holiday days with more hours than their norm
    std::vector<int> crossings; // days a shift of the day before ran into, the one a day off, the other not
    std::vector<int> outsideDays; // days with hours before his hiring or after his dismissal
};

// The month's statement: one row per worker listed, by department and name: the worker's number
// w_id, fio, tab_no (the personnel number), position, department_id (0: none), department,
// head_position, head_name, hired and dismissed (YYYY-MM-DD or empty), and `hours`, the days with
// hours as "day:shift 1:shift 2:shift 3:overtime:day works:night works" joined by commas, day 0 the
// last day of the month before (its shifts that run past midnight). Parameters set by setT13Month;
// department: an id, 0 for the workers of none, kAllDepartments for every worker.
constexpr int kAllDepartments = -1;
QString t13Statement();
void setT13Month(db::Query& q, int month, int year, int department = kAllDepartments);

// What the form is coded with besides the rows: the calendar, the shift clock, the month's absences,
// and today (a working day after it is not yet missing).
struct T13Coding {
    ProductionCalendar& calendar;
    ShiftClock clock;
    std::vector<Absence> absences;
    QDate today;
};
// The form's lines from the statement's open result, in its order.
std::vector<T13Line> t13Lines(const db::Query& q, const T13Coding& coding, int month, int year);
// The same read on the connection at once (the clock and the absences read there too).
std::vector<T13Line> readT13(db::Connection& c, ProductionCalendar& calendar, int month, int year,
                             const QDate& today = QDate::currentDate(), int department = kAllDepartments);

// "Рабочие дни без часов и без неявки: Антонов А. А. — 5, 6; …" for the lines that have such days
// (at most `workers` of them named, then "и ещё N"); empty when none has.
QString missingDaysText(const std::vector<T13Line>& lines, int workers = 15);

// What to look at before the form is signed, one line per worker and day: hours on a day of an
// absence, more hours than the norm on a shortened day, a shift crossing midnight into or out of a
// day off, hours before hiring or after dismissal.
struct T13Warning {
    QString personnelNumber, name;
    int day = 0;
    QString text; // "8 ч в день неявки «Б»"
};
std::vector<T13Warning> t13Warnings(const std::vector<T13Line>& lines, int month, int year);

// The plant's pay data of a kind of hours: its code of pay kind and account (columns 7 and 8).
struct T13PayCode {
    QString code, account;
};

// One form of the month: a department's, or the workers' of none; its head signs it.
struct T13Form {
    int departmentId = 0;
    QString department, headPosition, headName;
    size_t first = 0, count = 0; // its lines among the month's
    QString number; // the document's number
    QString date; // DD.MM.YYYY
    int correction = 0; // 0: the primary one; 1, 2, …: corrective
    QString corrects; // a corrective one: "к табелю № 12 от 01.12.2026"
    QStringList changes; // a corrective one: what changed since the one it corrects
    bool issued = false; // the form as it was issued (nothing changed since)
    // "Корректирующий № 1 к табелю № 12 от 01.12.2026"; empty for a primary one
    QString kindText() const;
};
// The forms of the lines, in their order (the statement sorts them by department).
std::vector<T13Form> t13Forms(const std::vector<T13Line>& lines);

// The form's header: organisation and OKPO as the administrator typed them (kept in
// accounts_dep.settings for every workstation), the period, the plant's pay codes of the kinds of
// hours, whether the month is closed, and the month's forms with their numbers.
struct T13Header {
    QString organisation, okpo;
    QString date; // DD.MM.YYYY
    QString periodFrom, periodTo; // DD.MM.YYYY: the 1st and the month's last day
    std::array<T13PayCode, kT13Kinds> pay;
    QString closedNote; // "Месяц закрыт 05.12.2026"; empty for an open month
    std::vector<T13Form> forms;
    std::vector<int> formOfLine; // the form of each line (setForms)
    void setForms(std::vector<T13Form> f);
    // The form line `i` stands in (a form of its own when no forms were set).
    const T13Form& formOf(size_t line) const;
};

// A line of the pay columns 7–9: the code, the account and "days (hours)" of one kind of hours.
struct T13PayRow {
    QString code, account, daysHours;
};
// The worker's pay rows: a kind with hours whose code the plant has set, in the order day, night,
// overtime, days off. None until the plant sets its codes: the time codes are never put there.
std::vector<T13PayRow> t13PayRows(const T13Line& l, const T13Header& h);

// The settings the header keeps ("t13.organisation", …, "t13.pay.night.code", …).
T13Header readT13Settings(db::Connection& c);
// Writes those of `h` that differ from what is kept, in one transaction.
void writeT13Settings(db::Connection& c, const T13Header& h);

// The lines as a time sheet issued keeps them (accounts_dep.issued_timesheet.lines), and back.
QByteArray issuedLines(const std::vector<T13Line>& lines, size_t first, size_t count);
std::vector<T13Line> linesFromIssued(const QByteArray& json);
// What changed from the lines issued to the lines now, one line per worker: "Иванов И. И. (1001):
// 5 — Я 8 → Б; 6 — Я 8 → Б; за месяц 20 дн. 160 ч → 18 дн. 144 ч"; empty when nothing did.
QStringList t13Changes(const std::vector<T13Line>& issued, const std::vector<T13Line>& now, size_t first, size_t count);

} // namespace app
