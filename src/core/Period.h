#pragma once
// A month as a period: from its first day, included, to the first day of the next month, excluded
// (1 January of the next year for December). Which days are off is the production calendar's
// (core/Calendar.h).
#include <QDate>
#include <QStringList>

namespace app {

inline QDate monthFirstDay(int month, int year) { return QDate(year, month, 1); }
inline QDate monthEndDay(int month, int year) { return QDate(year, month, 1).addMonths(1); }

// "Январь" … "Декабрь", as the month lists name them.
inline QString monthName(int month)
{
    static const char* const names[] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                        "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
    return month >= 1 && month <= 12 ? QString::fromUtf8(names[month - 1]) : QString();
}

// The year choice of the timesheet windows and the calendar: 2007 up to the year after `today`'s.
inline QStringList timesheetYears(const QDate& today)
{
    QStringList years;
    for (int y = 2007; y <= today.year() + 1; ++y) years << QString::number(y);
    return years;
}

} // namespace app
