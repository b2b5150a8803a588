#pragma once
// A month as a period: from its first day, included, to the first day of the next month, excluded
// (1 January of the next year for December).
#include <QDate>

namespace app {

inline QDate monthFirstDay(int month, int year) { return QDate(year, month, 1); }
inline QDate monthEndDay(int month, int year) { return QDate(year, month, 1).addMonths(1); }

// Saturday and Sunday: ticked as "Выходной", drawn red in the timesheets.
inline bool isWeekend(const QDate& d) { return d.dayOfWeek() == Qt::Saturday || d.dayOfWeek() == Qt::Sunday; }

} // namespace app
