#pragma once
// The month's time sheet in the unified form Т-13 (OKUD 0301008), read from the timesheet rows the
// program keeps (accounts_dep.h_tabel: the shift rows and the rows of hourly works), never from the
// records anew. Apart from any window, so the window, its printed form, its workbook, tests and the
// benchmark share it.
//
// A day's codes, the same for every plant:
//   on a working day of the production calendar: hours of shifts 1 and 2 and of day hourly works
//   "Я", of shift 3 and of night hourly works "Н", of overtime (shift 4) "С";
//   on a day off or a holiday: any hours "РВ", no hours "В";
//   a working day without hours stays empty. A day with hours of two or three codes shows them all,
//   as the form allows: "Я/С" over "8/2".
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

// One worker's hours of one day by what they are, from the timesheet rows.
struct T13DayHours {
    int day = 0;       // shifts 1 and 2, day hourly works
    int night = 0;     // shift 3, night hourly works
    int overtime = 0;  // shift 4
};

// One day of the form: codes over hours ("Я/С" over "8/2"); both empty for an empty day.
struct T13Day {
    QString codes, hours;
};

// One worker of the form.
struct T13Line {
    qint64 worker = 0;            // the worker's number in the timesheet rows
    QString name, position, personnelNumber;
    std::array<T13Day, 31> days;  // days past the month's end stay empty
    int halfDays[2] = {0, 0}, halfHours[2] = {0, 0};   // 1–15 and 16 to the end
    int monthDays = 0, monthHours = 0;
    int nightHours = 0, overtimeHours = 0, dayOffHours = 0;   // the hours coded Н, С and РВ
};

// The day's codes and hours from its hours, on a working day or a day off.
T13Day t13Day(const T13DayHours& h, bool dayOff);

// The month's statement: one row per worker with timesheet rows in the month, by name: the
// worker's number w_id, fio, position, personnel number tab_no (s_code), and `hours`, the days with
// hours as "day:day hours:night hours:overtime hours" joined by commas. Its parameters are set by
// setT13Month.
QString t13Statement();
void setT13Month(db::Query& q, int month, int year);

// The form's lines from the statement's open result, coded by the calendar, in its order.
std::vector<T13Line> t13Lines(const db::Query& q, ProductionCalendar& calendar, int month, int year);
// The same read on the connection at once.
std::vector<T13Line> readT13(db::Connection& c, ProductionCalendar& calendar, int month, int year);

// The form's header: organisation and department as the administrator typed them (kept in
// accounts_dep.settings for every workstation), the document's number and date, the period.
struct T13Header {
    QString organisation, department, number;
    QString date;                 // DD.MM.YYYY
    QString periodFrom, periodTo; // DD.MM.YYYY: the 1st and the month's last day
};

// accounts_dep.settings: the plant's texts every workstation prints the same.
QString readSetting(db::Connection& c, const QString& name);
void writeSetting(db::Connection& c, const QString& name, const QString& value);

} // namespace app
