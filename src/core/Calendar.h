#pragma once
// The production calendar every window asks: is a date a day off, is it a shortened working day,
// how many working days and hours of norm a month and a year have. The database keeps the days that
// differ from "Monday to Friday work, Saturday and Sunday off" (accounts_dep.calendar_day) and, per
// year, the decree that moved its days off (accounts_dep.calendar_year). A year the database does not
// hold follows the Labour Code alone and is shown as not confirmed by a decree.
#include <QDate>
#include <QString>
#include <map>

namespace db {
class Connection;
}

namespace app {

// The plain week's days off, before any calendar is asked.
bool isSaturdayOrSunday(const QDate& d);
// "4 ноября": the day and the month's name as a date is said.
QString dayAndMonth(const QDate& d);

// How a day differs from the plain week.
enum class DayKind : char {
    Plain = 0, // as Monday to Friday / Saturday and Sunday say
    Holiday = 'H', // a non-working public holiday (Labour Code, art. 112)
    MovedDayOff = 'O', // a weekday made a day off
    MovedWorkday = 'W', // a Saturday or Sunday made a working day
    Shortened = 'S', // a working day one hour shorter (the day before a holiday)
};

struct CalendarDay {
    DayKind kind = DayKind::Plain;
    QString note; // "День народного единства", "перенос с 3 января"
};

struct CalendarYear {
    int year = 0;
    bool stored = false; // the database holds the year (shipped or saved by the administrator)
    QString source; // the decree that moved the year's days off; empty: none confirms the year
    std::map<QDate, CalendarDay> days; // the days that differ from the plain week

    bool confirmed() const { return stored && !source.isEmpty(); }
    DayKind kind(const QDate& d) const;
    QString note(const QDate& d) const;
    bool isDayOff(const QDate& d) const;
    bool isShortened(const QDate& d) const { return kind(d) == DayKind::Shortened; }
};

// A year by the Labour Code alone: the holidays of art. 112 as the list stood that year, a holiday
// falling on a Saturday or Sunday moved to the next working day (the January ones excepted), and
// the working day just before a holiday shortened by an hour.
CalendarYear laborCodeYear(int year);
// The public holidays of art. 112 in that year, with their names.
std::map<QDate, QString> laborCodeHolidays(int year);

// The norm of a month (1 … 12), a quarter's or the year's (month 0), as the official production
// calendar prints it: 8, 7.2 or 4.8 hours a working day for a 40, 36 or 24-hour week, an hour less
// on a shortened day.
struct Norm {
    int calendarDays = 0, workingDays = 0, daysOff = 0, shortenedDays = 0;
    double hours(double weekHours) const { return workingDays * weekHours / 5 - shortenedDays; }
    // a quarter's or a year's norm is its months' added up
    Norm& operator+=(const Norm& n)
    {
        calendarDays += n.calendarDays;
        workingDays += n.workingDays;
        daysOff += n.daysOff;
        shortenedDays += n.shortenedDays;
        return *this;
    }
};
Norm monthNorm(const CalendarYear& y, int month);
Norm yearNorm(const CalendarYear& y);

// The calendar of one database: reads a year when first asked and keeps it till forget().
class ProductionCalendar {
public:
    explicit ProductionCalendar(db::Connection& c) : c_(c) {}

    bool isDayOff(const QDate& d) { return year(d.year()).isDayOff(d); }
    bool isShortened(const QDate& d) { return year(d.year()).isShortened(d); }
    QString note(const QDate& d) { return year(d.year()).note(d); }
    Norm norm(int year, int month) { return monthNorm(this->year(year), month); }

    const CalendarYear& year(int y);
    // Reads every year again at the next question: after an edit here or on another workstation.
    void forget() { years_.clear(); }
    // Writes the year's days and its source in one transaction, replacing what the database held.
    void saveYear(const CalendarYear& y);

private:
    db::Connection& c_;
    std::map<int, CalendarYear> years_;
};

// "Норма: 20 дн., 159 ч" — the month's norm of a 40-hour week, as the timesheet windows show it.
QString normText(const Norm& n);

} // namespace app
