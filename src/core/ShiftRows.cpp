#include "core/ShiftRows.h"

#include "core/DayCell.h"
#include "core/DataModule.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"

namespace app {

namespace {

QString n(qint64 v) { return db::sqlNumber(v); }

QString dateLiteral(const QDate& d) { return QStringLiteral("to_date('") + db::sqlDate(d) + QStringLiteral("', 'DD.MM.YYYY')"); }

} // namespace



QString shiftRowsStatement(int month, int year)
{
    QStringList lines;
    QString cols = QStringLiteral("insert into accounts_dep.h_tabel(smena, w_id, month, year");
    for (int d = 1; d <= 31; ++d) cols += QStringLiteral(", d%1").arg(d);
    lines << cols + u')';
    lines << QStringLiteral("select smena, w_id, ") + n(month) + QStringLiteral(", ") + n(year) + u',';
    // One grouping per shift and worker, each day cell the sum of that date's hours. Grouping by
    // date first and spreading the days over the cells after it made the server plan the first
    // step by its guess of the dates the records hold; on ten years of them it guessed too many,
    // sorted them on disk and took half as long again (a month of 100,000 records: 0.10 s against
    // 0.08 s on one year; this way 0.05 s on both).
    // The days as ISO date literals ('2026-11-05', read the same whatever the session's date
    // style), which the server takes as constants once; a cell past the month's end names a day of
    // the next month and stays empty.
    const QDate firstDay = monthFirstDay(month, year);
    const QString first = dateLiteral(firstDay);
    for (int d = 1; d <= 31; ++d)
        lines << QStringLiteral("  sum(time) filter (where data = '%1')%2").arg(firstDay.addDays(d - 1).toString(Qt::ISODate)).arg(d < 31 ? QStringLiteral(",") : QString());
    lines << QStringLiteral("from accounts_dep.smena");
    lines << QStringLiteral("where data >= ") + first + QStringLiteral(" and data < ") + dateLiteral(monthEndDay(month, year))
                 + QStringLiteral(" and smena > 0 and w_id is not null");
    lines << QStringLiteral("group by smena, w_id having count(time) > 0");
    return lines.join(u'\n');
}

long long rebuildShiftMonth(db::Connection& c, int month, int year, const std::function<void(int)>& step)
{
    db::Transaction tx(c);
    // Waits for the records being saved into this month on other workstations and holds off new
    // ones until the month is written again.
    lockShiftMonth(c, month, year);
    c.execute(QStringLiteral("delete from accounts_dep.h_tabel where smena>0 and month=") + n(month) + QStringLiteral(" and year=") + n(year));
    if (step) step(1);
    const long long rows = c.execute(shiftRowsStatement(month, year));
    tx.commit();
    if (step) step(2);
    return rows;
}

void rebuildShiftMonthDayByDay(DataModule& dm, int month, int year)
{
    const QString m = n(month), y = n(year);
    dm.deleteCommand.setText(QStringLiteral("delete from accounts_dep.h_tabel where smena>0 and month=") + m + QStringLiteral(" and year=") + y);
    dm.deleteCommand.execute();

    db::Query dt(&dm.connection);
    dt.setSql(QStringLiteral(" select smena, w_id, sum(time) as tim from accounts_dep.smena where data=:data group by smena,w_id;"));
    dt.paramByName(QStringLiteral("data")).setType(db::ParamType::DateTime);
    const int days = monthFirstDay(month, year).daysInMonth();
    for (int d = 1; d <= days; ++d) {
        dt.paramByName(QStringLiteral("data")).setAsDateTime(QDateTime(QDate(year, month, d), QTime(0, 0)));
        dt.open();
        for (dt.first(); !dt.eof(); dt.next()) {
            const QString s = dt.fieldByName(QStringLiteral("smena")).asString(), w = dt.fieldByName(QStringLiteral("w_id")).asString(),
                          t = dt.fieldByName(QStringLiteral("tim")).asString();
            const QString row = QStringLiteral(" where w_id=") + w + QStringLiteral(" and smena=") + s + QStringLiteral(" and month=") + m
                                + QStringLiteral(" and year=") + y;
            dm.lookup.close();
            dm.lookup.setSql(QStringLiteral("select count(w_id) as cnt from accounts_dep.h_tabel h_tabel") + row);
            dm.lookup.open();
            const qint64 cnt = dm.lookup.fieldByName(QStringLiteral("cnt")).asInteger();
            dm.lookup.close();
            if (cnt != 0)
                dm.cellCommand.setText(QStringLiteral("update accounts_dep.h_tabel set d%1='").arg(d) + t + u'\'' + row);
            else
                dm.cellCommand.setText(QStringLiteral("insert into accounts_dep.h_tabel(smena, w_id, month, year, d%1) ").arg(d)
                                       + QStringLiteral("values(") + s + QStringLiteral(", ") + w + QStringLiteral(", ") + m
                                       + QStringLiteral(", ") + y + QStringLiteral(", ") + t + u')');
            dm.cellCommand.execute();
        }
        dt.close();
    }
}

} // namespace app
