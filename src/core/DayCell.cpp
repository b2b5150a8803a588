#include "DayCell.h"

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

QString n(qint64 v) { return db::sqlNumber(v); }

QString dateLiteral(const QDate& d) { return QStringLiteral("to_date('") + db::sqlDate(d) + QStringLiteral("', 'DD.MM.YYYY')"); }

// Writes a day cell; a day's hours that do not fit the cell's integer column are refused with a
// message of their own (the transaction around it then writes nothing at all).
qint64 writeCell(db::Connection& c, const QString& statement)
{
    try {
        return c.execute(statement);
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

void rewriteDayCell(db::Connection& c, const ShiftCell& x)
{
    const QString day = QStringLiteral("d%1").arg(x.date.day());
    const QString hours = QStringLiteral("select sum(time) as tim from accounts_dep.smena where w_id=") + n(x.worker)
                          + QStringLiteral(" and smena=") + n(x.shift) + QStringLiteral(" and data=") + dateLiteral(x.date);
    const QString row = QStringLiteral(" where w_id=") + n(x.worker) + QStringLiteral(" and smena=") + n(x.shift)
                        + QStringLiteral(" and month=") + n(x.date.month()) + QStringLiteral(" and year=") + n(x.date.year());
    if (writeCell(c, QStringLiteral("update accounts_dep.h_tabel set ") + day + QStringLiteral("=(") + hours + u')' + row) > 0) return;
    writeCell(c, QStringLiteral("insert into accounts_dep.h_tabel(smena, w_id, month, year, ") + day + QStringLiteral(") select ")
              + n(x.shift) + QStringLiteral(", ") + n(x.worker) + QStringLiteral(", ") + n(x.date.month()) + QStringLiteral(", ")
              + n(x.date.year()) + QStringLiteral(", tim from (") + hours + QStringLiteral(") h where tim is not null"));
}

void rewriteDayCell(db::Connection& c, const WorkCell& x)
{
    const QString day = QStringLiteral("d%1").arg(x.date.day());
    const QString hours = QStringLiteral("select coalesce(sum(f.cnt),0) as tim from accounts_dep.fatigue f where f.id_p =") + n(x.worker)
                          + QStringLiteral(" and f.id_o=") + n(x.kind) + QStringLiteral(" and i_night=") + n(x.night)
                          + QStringLiteral(" and id_nom=") + n(x.group) + QStringLiteral(" and f.d_date =") + dateLiteral(x.date);
    const QString row = QStringLiteral(" where w_id=") + n(x.worker) + QStringLiteral(" and i_type=") + n(x.kind)
                        + QStringLiteral(" and month=") + n(x.date.month()) + QStringLiteral(" and year=") + n(x.date.year())
                        + QStringLiteral(" and i_night=") + n(x.night) + QStringLiteral(" and id_nom=") + n(x.group);
    if (writeCell(c, QStringLiteral("update accounts_dep.h_tabel set ") + day + QStringLiteral("=(") + hours + u')' + row) > 0) return;
    writeCell(c, QStringLiteral("insert into accounts_dep.h_tabel(i_type, w_id, month, year, ") + day + QStringLiteral(", i_night, id_nom) select ")
              + n(x.kind) + QStringLiteral(", ") + n(x.worker) + QStringLiteral(", ") + n(x.date.month()) + QStringLiteral(", ")
              + n(x.date.year()) + QStringLiteral(", tim, ") + n(x.night) + QStringLiteral(", ") + n(x.group) + QStringLiteral(" from (")
              + hours + QStringLiteral(") h where tim > 0"));
}

} // namespace app
