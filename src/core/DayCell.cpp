#include "core/DayCell.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlText.h"

#include <QString>
#include <algorithm>
#include <limits>
#include <tuple>

namespace app {

namespace {

// The first key of every advisory lock of the timesheet, one per kind of lock.
enum LockClass : int { ShiftMonth = 517001, ShiftRow = 517002, WorkMonth = 517003, WorkRow = 517004 };

int monthKey(const QDate& d) { return d.year() * 100 + d.month(); }

void lockMonth(db::Connection& c, LockClass cls, int key, bool shared)
{
    c.execute(QStringLiteral("select %1(%2, %3)")
                  .arg(shared ? QStringLiteral("pg_advisory_xact_lock_shared") : QStringLiteral("pg_advisory_xact_lock"))
                  .arg(int(cls))
                  .arg(key));
}

void lockRow(db::Connection& c, LockClass cls, const QString& row)
{
    c.execute(QStringLiteral("select pg_advisory_xact_lock(%1, hashtext('%2'))").arg(int(cls)).arg(row));
}

// Writes a day cell; a day's hours that do not fit the cell's integer column are refused with a
// message of their own (the transaction around it then writes nothing at all).
void writeCell(db::Connection& c, const QString& statement, const QVariantList& params)
{
    try {
        c.execute(statement, params);
    } catch (const db::DbError& e) {
        if (e.sqlState() != u"22003") throw;
        throw db::DbError(QStringLiteral("Часы рабочего за этот день в сумме не помещаются в табель (не больше %1 ч в клетке дня). "
                                         "Ничего не записано: проверьте часы.")
                              .arg(std::numeric_limits<qint32>::max()),
                          e.sqlState());
    }
}

} // namespace

void lockShiftMonth(db::Connection& c, int month, int year) { lockMonth(c, ShiftMonth, year * 100 + month, false); }
void lockWorkMonth(db::Connection& c, int month, int year) { lockMonth(c, WorkMonth, year * 100 + month, false); }

void lockCells(db::Connection& c, std::vector<ShiftCell> cells)
{
    auto key = [](const ShiftCell& x) { return std::make_tuple(monthKey(x.date), x.worker, x.shift); };
    std::sort(cells.begin(), cells.end(), [&](const ShiftCell& a, const ShiftCell& b) { return key(a) < key(b); });
    int lastMonth = -1;
    for (const ShiftCell& x : cells)
        if (monthKey(x.date) != lastMonth) lockMonth(c, ShiftMonth, lastMonth = monthKey(x.date), true);
    for (const ShiftCell& x : cells)
        lockRow(c, ShiftRow, QStringLiteral("%1/%2/%3").arg(x.worker).arg(x.shift).arg(monthKey(x.date)));
}

void lockCells(db::Connection& c, std::vector<WorkCell> cells)
{
    auto key = [](const WorkCell& x) { return std::make_tuple(monthKey(x.date), x.worker, x.kind, x.night, x.group); };
    std::sort(cells.begin(), cells.end(), [&](const WorkCell& a, const WorkCell& b) { return key(a) < key(b); });
    int lastMonth = -1;
    for (const WorkCell& x : cells)
        if (monthKey(x.date) != lastMonth) lockMonth(c, WorkMonth, lastMonth = monthKey(x.date), true);
    for (const WorkCell& x : cells)
        lockRow(c, WorkRow, QStringLiteral("%1/%2/%3/%4/%5").arg(x.worker).arg(x.kind).arg(x.night).arg(x.group).arg(monthKey(x.date)));
}

// The cells are written by the server's functions (db/access.sql), which run as the owner of the
// timesheet: a role that may save a record may have its day cell made right, and may not write a
// cell's hours of its own choosing.
void rewriteDayCell(db::Connection& c, const ShiftCell& x)
{
    writeCell(c, QStringLiteral("select accounts_dep.rewrite_shift_cell($1, $2, $3)"), {x.worker, x.shift, x.date});
}

void rewriteDayCell(db::Connection& c, const WorkCell& x)
{
    writeCell(c, QStringLiteral("select accounts_dep.rewrite_work_cell($1, $2, $3, $4, $5)"), {x.worker, x.kind, x.night, x.group, x.date});
}

} // namespace app
