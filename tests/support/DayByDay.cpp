/*
 * Rebuilds a month's timesheet rows in accounts_dep.h_tabel one day at a time. Each function first
 * deletes the month's rows of its kind. Then, for each day, it sums that day's hours from its
 * source table and writes them into the column d<day> of the matching row, updating the row if a
 * count finds it and inserting it otherwise. Because the rows are deleted first and the days are
 * walked in order, the first day a key appears inserts its row, and later days only fill other day
 * columns of that row. The two functions delete disjoint sets of rows: smena > 0 here, smena = 0
 * for works.
 */
#include "support/DayByDay.h"

#include "platform/db/Connection.h"

#include <QDate>
#include <QString>

namespace testing_support {

void rebuildShiftMonthDayByDay(db::Connection& c, int month, int year)
{
    // Without this delete, a cell left by an earlier run would survive whenever its day now has no
    // records, since the loop writes only days that have some.
    c.execute(QStringLiteral("delete from accounts_dep.h_tabel where smena > 0 and month = $1 and year = $2"), {month, year});
    // daysInMonth gives 28 or 29 for February, so the loop never names a day column the month
    // lacks.
    const int days = QDate(year, month, 1).daysInMonth();
    for (int d = 1; d <= days; ++d) {
        const db::Result day =
            c.exec(QStringLiteral("select smena, w_id, sum(time) from accounts_dep.smena where data = $1 group by smena, w_id"),
                   {QDate(year, month, d)});
        for (int r = 0; r < day.rows(); ++r) {
            // The key order matches $1..$4 of the count, the update and the insert; the select
            // lists smena first, so w_id comes from column 1 and smena from column 0.
            const QVariantList row{day.integer(r, 1), day.integer(r, 0), month, year};
            // A null sum stays a null cell rather than becoming 0.
            const QVariant hours = day.isNull(r, 2) ? QVariant() : QVariant(day.integer(r, 2));
            const bool there =
                c.exec(QStringLiteral(
                           "select count(*) from accounts_dep.h_tabel where w_id = $1 and smena = $2 and month = $3 and year = $4"),
                       row)
                    .integer(0, 0)
                > 0;
            // The update touches only d<day>, keeping the cells earlier days wrote; %1 puts the
            // day into the column name (day 7 gives d7), while $5 carries the hours.
            if (there)
                c.execute(
                    QStringLiteral("update accounts_dep.h_tabel set d%1 = $5 where w_id = $1 and smena = $2 and month = $3 and year = $4")
                        .arg(d),
                    row + QVariantList{hours});
            else
                c.execute(
                    QStringLiteral("insert into accounts_dep.h_tabel (w_id, smena, month, year, d%1) values ($1, $2, $3, $4, $5)").arg(d),
                    row + QVariantList{hours});
        }
    }
}

void rebuildWorkRowsDayByDay(db::Connection& c, int month, int year)
{
    // Only the rows of hourly works (smena 0) of the month go here.
    c.execute(QStringLiteral("delete from accounts_dep.h_tabel where smena = 0 and month = $1 and year = $2"), {month, year});
    const int days = QDate(year, month, 1).daysInMonth();
    for (int d = 1; d <= days; ++d) {
        const db::Result day = c.exec(QStringLiteral("select f.id_p, f.id_o, f.i_night, sum(f.cnt), f.id_nom from accounts_dep.fatigue f"
                                                     " where f.d_date = $1 group by f.id_p, f.id_o, f.i_night, f.id_nom order by id_p"),
                                      {QDate(year, month, d)});
        for (int r = 0; r < day.rows(); ++r) {
            // id_p becomes w_id and id_o becomes i_type; i_night and id_nom are part of the key,
            // so day and night works of one worker and kind land in separate rows.
            const QVariantList row{day.text(r, 0), day.text(r, 1), day.integer(r, 2), month, year, day.text(r, 4)};
            const QVariant hours = day.isNull(r, 3) ? QVariant() : QVariant(day.integer(r, 3));
            const bool there =
                c.exec(QStringLiteral("select count(*) from accounts_dep.h_tabel where w_id = $1 and i_type = $2 and i_night = $3"
                                      " and month = $4 and year = $5 and id_nom = $6"),
                       row)
                    .integer(0, 0)
                > 0;
            // Here the hours are $7, after the six key values.
            if (there)
                c.execute(QStringLiteral("update accounts_dep.h_tabel set d%1 = $7 where w_id = $1 and i_type = $2 and i_night = $3"
                                         " and month = $4 and year = $5 and id_nom = $6")
                              .arg(d),
                          row + QVariantList{hours});
            else
                c.execute(QStringLiteral("insert into accounts_dep.h_tabel (w_id, i_type, i_night, month, year, id_nom, d%1)"
                                         " values ($1, $2, $3, $4, $5, $6, $7)")
                              .arg(d),
                          row + QVariantList{hours});
        }
    }
}

} // namespace testing_support
