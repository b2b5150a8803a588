#pragma once
// A worker's day cell of the monthly timesheet (accounts_dep.h_tabel), kept equal to the sum of
// the rows it is made of. Every writer of records or works recomputes the cells it touched through
// here, inside its own transaction, after taking the month's lock.
#include <QDate>
#include <vector>

namespace db {
class Connection;
}

namespace app {

// The day cell of a shift row: one worker, shift 1-4, the date's month.
struct ShiftCell {
    qint64 worker = 0;
    int shift = 0;
    QDate date;
};

// The day cell of an hourly-work row: one worker, kind 7777 or 7778, day (0) or night (1),
// nomenclature group, the date's month.
struct WorkCell {
    qint64 worker = 0;
    qint64 kind = 0;
    int night = 0;
    qint64 group = 0;
    QDate date;
};

// Transaction-scoped locks (they end with the caller's transaction, which must be open).
// A save or deletion locks the monthly rows it will write: two workstations writing the same
// worker's month wait for each other, so neither the duplicate check nor the monthly row is
// passed twice. A month rebuild locks the whole month of its family and so waits for, and
// holds off, every single-cell writer of that month. Locks are taken in one order, so two
// writers of the same two rows never wait for each other in a circle.
void lockCells(db::Connection& c, std::vector<ShiftCell> cells);
void lockCells(db::Connection& c, std::vector<WorkCell> cells);
void lockShiftMonth(db::Connection& c, int month, int year);
void lockWorkMonth(db::Connection& c, int month, int year);

// The cell becomes the sum of the hours of the worker's records of that date and shift; a day
// without records is emptied (null), as the month rebuild leaves it. The monthly row is created,
// with this day alone, when it is missing and there are hours to write.
void rewriteDayCell(db::Connection& c, const ShiftCell& cell);
// The cell becomes the sum of the hours of the worker's works of that date, kind, day or night
// and group; a day without works holds 0 (the journal has always written it so).
void rewriteDayCell(db::Connection& c, const WorkCell& cell);

} // namespace app
