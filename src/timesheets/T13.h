#pragma once
// The month's time sheet in the unified form Т-13 (OKUD 0301008), read from the timesheet rows the
// program keeps (accounts_dep.h_tabel: the shift rows and the rows of hourly works) and the month's
// absences, never from the records anew. Apart from any window, so the window, its printed form, its
// workbook, tests and the benchmark share it.
//
// A day's codes, the same for every plant (the guide says them with examples):
//   a day's hours of a shift are laid from the shift's start by the plant's clock (core/ShiftClock.h);
//   the part between 22:00 and 06:00 is night, "Н"; night hourly works are night; a shift that
//   crosses midnight is coded on the date of its records;
//   on a working day of the production calendar: the rest of shifts 1–3 and day hourly works "Я",
//   overtime (shift 4) outside the night "С";
//   on a day off or a holiday: the hours outside the night "РВ", the night hours "Н" ("РВ/Н" over "2/6",
//   "0/8" for a shift wholly at night: work on a day off is always marked РВ);
//   a day of an absence: its letter ("ОТ"), hours empty; a day off without hours "В";
//   a working day without hours and without an absence "НН" (up to today; later days stay empty).
// A day with hours of two or three codes shows them all, as the form allows: "Я/С" over "8/2".
#include "core/ShiftClock.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace db {
class Connection;
class Query;
}

namespace app {

class ProductionCalendar;
struct Absence;

// One worker's hours of one day as the timesheet rows hold them.
struct T13DayHours {
    std::array<int, 4> shifts{};   // shifts 1–3 and overtime (4)
    int hourlyDay = 0, hourlyNight = 0;
    int total() const { return shifts[0] + shifts[1] + shifts[2] + shifts[3] + hourlyDay + hourlyNight; }
};

// The day's minutes as the form counts them.
struct T13DayParts {
    int day = 0;            // outside the night, overtime aside
    int night = 0;          // between 22:00 and 06:00, overtime's night too
    int overtime = 0;       // overtime outside the night
    int overtimeNight = 0;  // overtime in the night (also in `night`)
    int total() const { return day + night + overtime; }
};
// Night by the clock: each shift's hours laid from its start; night hourly works are night.
T13DayParts splitDay(const T13DayHours& h, const ShiftClock& clock);

// One day of the form: codes over hours ("Я/С" over "8/2"); both empty for an empty day.
struct T13Day {
    QString codes, hours;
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
    qint64 worker = 0;            // the worker's number in the timesheet rows
    QString name, position, personnelNumber;
    std::array<T13Day, 31> days;  // days past the month's end: "X"
    int halfDays[2] = {0, 0}, halfMinutes[2] = {0, 0};   // worked in 1–15 and 16 to the end
    int monthDays = 0, monthMinutes = 0;
    // By kind of hours: the days with such hours and their minutes. Day: hours coded Я; night: every
    // hour between 22:00 and 06:00, whatever the day; overtime: every overtime hour on a working day;
    // days off: every hour on a day off or a holiday.
    struct Kind {
        int days = 0, minutes = 0;
    };
    std::array<Kind, kT13Kinds> kinds{};
    const Kind& kind(T13Kind k) const { return kinds[size_t(k)]; }
    // Absences by code in the order of their first day: {"ОТ", 14}, {"НН", 2}.
    std::vector<std::pair<QString, int>> absences;
    std::vector<int> missingDays;   // working days without hours and without an absence (coded НН)
    std::vector<int> clashDays;     // days with hours and an absence both (the hours are printed)
};

// The month's statement: one row per worker with timesheet rows or an absence in the month, by name:
// the worker's number w_id, fio, position, personnel number tab_no (s_code), and `hours`, the days
// with hours as "day:shift 1:shift 2:shift 3:overtime:day works:night works" joined by commas. Its
// parameters are set by setT13Month.
QString t13Statement();
void setT13Month(db::Query& q, int month, int year);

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
std::vector<T13Line> readT13(db::Connection& c, ProductionCalendar& calendar, int month, int year, const QDate& today = QDate::currentDate());

// "Рабочие дни без часов и без неявки: Антонов А. А. — 5, 6; …" for the lines that have such days
// (at most `workers` of them named, then "и ещё N"); empty when none has.
QString missingDaysText(const std::vector<T13Line>& lines, int workers = 15);

// The plant's pay data of a kind of hours: its code of pay kind and account (columns 7 and 8).
struct T13PayCode {
    QString code, account;
};

// The form's header: organisation, department and OKPO as the administrator typed them (kept in
// accounts_dep.settings for every workstation), the document's number and date, the period, and the
// plant's pay codes of the kinds of hours.
struct T13Header {
    QString organisation, department, okpo, number;
    QString date;                 // DD.MM.YYYY
    QString periodFrom, periodTo; // DD.MM.YYYY: the 1st and the month's last day
    std::array<T13PayCode, kT13Kinds> pay;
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

} // namespace app
