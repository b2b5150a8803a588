#pragma once
// Hourly-paid works (accounts_dep.fatigue): the hour's price, writing and deleting one work
// together with the timesheet day cells it makes up, and the month's average-piecework prices.
// Apart from any window, so the journal, the entry dialog, tests and benchmarks share them.
#include "core/HourlyKinds.h"

#include <QChar>
#include <QDate>
#include <QString>
#include <optional>

namespace db {
class Connection;
}

namespace app {

// The price of one hour as it is written: the kind's norm price, doubled on a day off, then times
// 1.2 at night, exactly — a finite decimal, worked on the digits of the price's text ("12.37" at
// night gives "14.844", never 14.84), as statement text with a point and no trailing zeros. An
// empty or unreadable price gives nothing.
std::optional<QString> hourPriceText(const QString& normPrice, bool dayOff, bool night);
// `hours` hours at that price, rounded to the kopeck (a half away from zero, as the database
// rounds numeric), for reading in the dialog; -1 when the price is unreadable.
qint64 hourAmountKopecks(const QString& normPrice, bool dayOff, bool night, qint64 hours);

// Kopecks for people: always two decimals after the given point ("2880,00").
QString kopecksText(qint64 kopecks, QChar decimalPoint);

// One work as the entry dialog saves it.
struct WorkEntry {
    qint64 id = 0;                // the work changed; 0 for a new one
    qint64 worker = 0;            // accounts_dep.person.id
    qint64 kind = kindId(HourlyWorkKind::Auxiliary);
    qint64 group = 0;             // cmn_classifier.item.id
    int hours = 0;
    bool night = false;
    bool dayOff = false;          // the journal's "Выходной": i_holiday
    QDate date;                   // the journal's date (a changed work keeps its own)
    int shift = 1;                // i_smena of a new work
    QString price = QStringLiteral("0");   // the hour's price as statement text (hourPriceText)
};

// The work's insert (id 0) or update statement, as the entry dialog has always written it.
QString workStatement(const WorkEntry& w);

// Writes the work and rewrites, in the same transaction, the day cell it joins and, when a change
// moved it to another worker, kind or group, the cell it left; both cells are locked first, so
// workstations saving into the same monthly row wait for each other. False when the work to
// change is no longer there (nothing is written then). A worker or group another workstation has
// deleted throws, with a message saying so, and nothing is written; both are held against
// deletion till the save is done.
bool saveWork(db::Connection& c, const WorkEntry& w);

// Deletes the work and rewrites its day cell (0 when no hours are left that day) in one
// transaction. False when the work is already gone.
bool deleteWork(db::Connection& c, qint64 id);

// Gives every average-piecework work of the month (7778) the worker's piece earnings of the month
// per hour, raised for the work's day off (+100 %) and night (+20 %), rounded to 2 decimals; 0
// when the worker has no records or no hours. December's period runs to 1 January.
QString averagePriceStatement(int month, int year);
// Runs averagePriceStatement in a transaction of its own, without the server's just-in-time
// compiling: the statement is planned as costly (a subquery per work), which makes the server
// compile it for longer than it then runs. Returns the number of works priced.
long long computeAveragePrices(db::Connection& c, int month, int year);
// The same statement as it used to read, with accounts_dep.izdel joined to no condition: every
// sum multiplied by the number of items. Kept only to compare with in tests and the benchmark.
QString averagePriceStatementWithItems(int month, int year);

} // namespace app
