#pragma once
// Hourly-paid works (accounts_dep.fatigue): the hour's price as the entry dialog shows it, and the
// calls that write and delete one work (with the timesheet day cells it makes up) and price the
// month's average-piecework works on the server. Apart from any window, so the journal, the entry
// dialog, tests and benchmarks share them.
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

// One work as the entry dialog saves it: what the person typed. The hour's price is not among it:
// the server prices the work (accounts_dep.save_hourly_work in db/saves.sql).
struct WorkEntry {
    qint64 id = 0; // the work changed; 0 for a new one
    qint64 worker = 0; // accounts_dep.person.id
    qint64 kind = kindId(HourlyWorkKind::Auxiliary);
    qint64 group = 0; // cmn_classifier.item.id
    int hours = 0;
    bool night = false; // a changed work keeps its own
    std::optional<bool> dayOff; // the journal's "Выходной" as it stood (i_holiday); none: the calendar's
    QDate date; // the journal's date (a changed work keeps its own)
    int shift = 1; // i_smena of a new work
};

// What the server answered: saved, or gone (a change of a work another workstation deleted
// meanwhile: nothing written), the hour's price it stored (statement text with a point) and the
// work's id.
struct WorkSaveResult {
    bool saved = false;
    QString message;
    QString price;
    qint64 id = 0;
};

// Writes the work in one call on the server, with the day cell it joins and, when a change moved
// it to another worker, kind or group, the cell it left. A worker or group another workstation has
// deleted, a closed month, hours below 1 and a role that may not write throw with the server's
// message, and nothing is written.
WorkSaveResult saveWork(db::Connection& c, const WorkEntry& w);

// Deletes the work and rewrites its day cell (0 when no hours are left that day) in one call.
// False when the work is already gone.
bool deleteWork(db::Connection& c, qint64 id);

// Gives every average-piecework work of the month (7778) the worker's piece earnings of the month
// per hour, raised for the work's day off (+100 %) and night (+20 %), rounded to 2 decimals; 0
// when the worker has no records or no hours. December's period runs to 1 January. One call on the
// server; returns the number of works priced.
long long computeAveragePrices(db::Connection& c, int month, int year);

} // namespace app
