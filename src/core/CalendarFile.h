#pragma once
// A year of the production calendar read from the XML file public calendars publish (xmlcalendar.ru
// and the payroll programs that take it):
//   <calendar year="2028" date="2027.09.20">
//     <holidays><holiday id="1" title="Новогодние каникулы"/>…</holidays>
//     <days><day d="01.01" t="1" h="1"/> <day d="05.02" t="1" f="01.02"/> <day d="02.22" t="2"/> …</days>
//   </calendar>
// d the day as MM.DD; t 1 a day off, 2 a shortened working day, 3 a working day on a Saturday or
// Sunday; h the holiday the day off is; f the date a day off was moved from. Days the file does not
// list follow the plain week. And what saving such a year would change in the calendar kept.
#include "Calendar.h"

#include <QByteArray>
#include <QStringList>
#include <optional>

namespace app {

// The year the file holds, its source saying where it came from ("Файл «2028.xml» от 20.09.2027").
// A file that is not such a calendar gives nothing and `error` says where it is wrong
// ("строка 12: день «02.30»: такой даты в 2028 году нет").
std::optional<CalendarYear> readCalendarFile(const QByteArray& xml, const QString& fileName, QString* error);

// What `after` changes against `before`, a line per day whose state changes, in date order:
// "5 ноября, пт: рабочий → выходной (перенос с 2 января)".
QStringList calendarChanges(const CalendarYear& before, const CalendarYear& after);

} // namespace app
