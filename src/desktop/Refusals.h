#pragma once
// A window's refusals, said to the user before anything is written: a row still in use, a reserved
// row of the hourly works, a duplicate found by a count statement, a closed month.
#include <QDate>
#include <QString>
#include <initializer_list>

namespace db {
class Connection;
}

namespace app {

class DataModule;

// One kind of row that points at the row being deleted, and how many there are.
struct Use {
    QString what; // "сдельные работы"
    qint64 count;
};

// When anything uses the row: shows "<refusal>: <what> — <count>, …" ("Удаление", stop icon) and
// answers true. Nothing is shown when nothing uses it.
bool refusedWhileUsed(const QString& refusal, std::initializer_list<Use> uses);

// When a date falls in a closed month (core/ClosedMonths.h): shows "Месяц <месяц> <год> закрыт для
// изменений." and answers true, before anything is sent (the server refuses it all the same).
// Null dates are passed over.
bool refusedInClosedMonth(db::Connection& c, std::initializer_list<QDate> dates);

// When the id is reserved (core/HourlyKinds.h): shows "<subject> — служебная запись хоз. работ и ср.
// сдельной, её нельзя удалить или изменить." and answers true.
bool refusedAsReserved(qint64 id, const QString& subject);

} // namespace app
