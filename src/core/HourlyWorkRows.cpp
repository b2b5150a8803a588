#include "core/HourlyWorkRows.h"

#include "core/DayCell.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlText.h"


#include <QStringList>
#include <memory>

namespace app {

namespace {
QString n(qint64 v) { return db::sqlNumber(v); }
QString dateLiteral(const QDate& d) { return QStringLiteral("to_date('") + db::sqlDate(d) + QStringLiteral("', 'DD.MM.YYYY')"); }

} // namespace


long long rebuildWorkRows(db::Connection& c, int month, int year)
{
    const QDate first = monthFirstDay(month, year);
    const QString m = n(month), y = n(year);
    QStringList days, cells;
    for (int d = 1; d <= 31; ++d) {
        days << QStringLiteral("d%1").arg(d);
        // a day past the month's end gets no works and stays empty, as the day loop left it
        cells << (d <= first.daysInMonth()
                      ? QStringLiteral("sum(f.cnt) filter (where f.d_date=") + dateLiteral(first.addDays(d - 1)) + u')'
                      : QStringLiteral("null::integer"));
    }
    db::Transaction tx(c);
    lockWorkMonth(c, month, year);
    c.execute(QStringLiteral("delete from accounts_dep.h_tabel where smena=0 and month=") + m + QStringLiteral(" and year=") + y);
    const long long rows = c.execute(
        QStringLiteral("insert into accounts_dep.h_tabel(i_type, w_id, i_night, month, year, id_nom, ") + days.join(QStringLiteral(", "))
        + QStringLiteral(")\nselect f.id_o, f.id_p, f.i_night, ") + m + QStringLiteral(", ") + y + QStringLiteral(", f.id_nom,\n")
        + cells.join(QStringLiteral(",\n")) + QStringLiteral("\nfrom accounts_dep.fatigue f where f.d_date>=") + dateLiteral(first)
        + QStringLiteral(" and f.d_date<") + dateLiteral(monthEndDay(month, year))
        + QStringLiteral("\ngroup by f.id_p, f.id_o, f.i_night, f.id_nom"));
    tx.commit();
    return rows;
}

void rebuildWorkRowsDayByDay(db::Connection& c, int month, int year)
{
    const QString m = n(month), y = n(year);
    c.execute(QStringLiteral("delete from accounts_dep.h_tabel where smena=0 and month=") + m + QStringLiteral(" and year=") + y);
    const int days = QDate(year, month, 1).daysInMonth();
    for (int d = 1; d <= days; ++d) {
        const db::Result dt(c.exec((QStringLiteral(" select f.id_p, f.id_o, f.i_night, sum(f.cnt) as tim, f.id_nom from accounts_dep.fatigue f where "
                                         "f.d_date ='") + QStringLiteral("%1.%2.%3").arg(d).arg(month).arg(year)
                          + QStringLiteral("' group by f.id_p, f.id_o, f.i_night, f.id_nom order by id_p;"))
                             .toUtf8()));
        for (int r = 0; r < dt.rows(); ++r) {
            const QString p = dt.text(r, 0), o = dt.text(r, 1),
                          nt = dt.text(r, 2), t = dt.text(r, 3),
                          g = dt.text(r, 4);
            const QString where = QStringLiteral(" where w_id=") + p + QStringLiteral(" and i_type=") + o + QStringLiteral(" and i_night=")
                                  + nt + QStringLiteral(" and month=") + m + QStringLiteral(" and year=") + y
                                  + QStringLiteral(" and id_nom=") + g;
            const db::Result cnt(c.exec((QStringLiteral("select count(w_id) as cnt from accounts_dep.h_tabel h_tabel") + where).toUtf8()));
            if (cnt.integer(0, 0) != 0)
                c.execute(QStringLiteral("update accounts_dep.h_tabel set d%1=").arg(d) + t + where);
            else
                c.execute(QStringLiteral("insert into accounts_dep.h_tabel(i_type, w_id, i_night, month, year, d%1, id_nom) ").arg(d)
                          + QStringLiteral("values(") + o + QStringLiteral(", ") + p + QStringLiteral(", ") + nt + QStringLiteral(", ") + m
                          + QStringLiteral(", ") + y + QStringLiteral(", ") + t + QStringLiteral(",") + g + u')');
        }
    }
}

} // namespace app
