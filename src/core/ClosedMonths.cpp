#include "core/ClosedMonths.h"

#include "platform/db/Connection.h"

#include <QVariantList>

namespace app {

QString closedMonthMessage(int year, int month)
{
    static const char* const names[] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                                        "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
    return QStringLiteral("Месяц %1 %2 закрыт для изменений.").arg(QString::fromUtf8(names[(month - 1) % 12])).arg(year);
}

std::optional<QString> closedMonthRefusal(db::Connection& c, std::initializer_list<QDate> dates)
{
    QStringList months;
    for (const QDate& d : dates)
        if (d.isValid()) months << QString::number(d.year() * 100 + d.month());
    if (months.isEmpty()) return std::nullopt;
    const db::Result r = c.exec(QStringLiteral("select year, month from accounts_dep.closed_month"
                                               " where year * 100 + month = any ($1::integer[]) order by year, month limit 1"),
                                {QStringLiteral("{%1}").arg(months.join(u','))});
    if (r.rows() == 0) return std::nullopt;
    return closedMonthMessage(int(r.integer(0, 0)), int(r.integer(0, 1)));
}

bool monthClosed(db::Connection& c, int year, int month) { return closedMonthRefusal(c, {QDate(year, month, 1)}).has_value(); }

std::vector<ClosedMonth> closedMonths(db::Connection& c)
{
    const db::Result r = c.exec(QStringLiteral("select year, month, to_char(closed_at, 'YYYY-MM-DD\"T\"HH24:MI:SS'), closed_by"
                                               " from accounts_dep.closed_month order by year desc, month desc"),
                                {});
    std::vector<ClosedMonth> out;
    for (int i = 0; i < r.rows(); ++i)
        out.push_back({int(r.integer(i, 0)), int(r.integer(i, 1)), QDateTime::fromString(r.text(i, 2), Qt::ISODate), r.text(i, 3)});
    return out;
}

void closeMonth(db::Connection& c, int year, int month)
{
    c.execute(QStringLiteral("insert into accounts_dep.closed_month (year, month) values ($1, $2) on conflict do nothing"), {year, month});
}

void reopenMonth(db::Connection& c, int year, int month)
{
    c.execute(QStringLiteral("select accounts_dep.reopen_month($1, $2)"), {year, month});
}

} // namespace app
