#include "T13.h"

#include "core/Calendar.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"

#include <QDate>

namespace app {

namespace {

// d1, d2, … d31 of a row, for unnest
QString dayCells()
{
    QStringList d;
    for (int i = 1; i <= 31; ++i) d << QStringLiteral("h.d%1").arg(i);
    return d.join(QStringLiteral(", "));
}

} // namespace

T13Day t13Day(const T13DayHours& h, bool dayOff)
{
    T13Day out;
    if (dayOff) {
        const int all = h.day + h.night + h.overtime;
        out.codes = all > 0 ? QStringLiteral("РВ") : QStringLiteral("В");
        if (all > 0) out.hours = QString::number(all);
        return out;
    }
    QStringList codes, hours;
    auto add = [&](int v, const char* code) {
        if (v <= 0) return;
        codes << QString::fromUtf8(code);
        hours << QString::number(v);
    };
    add(h.day, "Я");
    add(h.night, "Н");
    add(h.overtime, "С");
    out.codes = codes.join(u'/');
    out.hours = hours.join(u'/');
    return out;
}

QString t13Statement()
{
    return QStringLiteral(
               "with cells as (\n"
               "  select h.w_id, x.d,\n"
               "         sum(x.v) filter (where h.smena in (1, 2) or (h.smena = 0 and h.i_night = 0)) as day_h,\n"
               "         sum(x.v) filter (where h.smena = 3 or (h.smena = 0 and h.i_night <> 0)) as night_h,\n"
               "         sum(x.v) filter (where h.smena = 4) as over_h\n"
               "    from accounts_dep.h_tabel h\n"
               "   cross join lateral unnest(array[%1]) with ordinality as x(v, d)\n"
               "   where h.year = :year and h.month = :month and x.v is not null\n"
               "     and x.d <= extract(day from make_date(cast(:year2 as integer), cast(:month2 as integer), 1) + interval '1 month' - interval '1 day')\n"
               "   group by h.w_id, x.d\n"
               "), workers as (\n"
               "  select distinct w_id from accounts_dep.h_tabel where year = :year3 and month = :month3\n"
               "), persons as (\n"
               "  select p.id, p.s_caption, p.s_code, case when p.s_code ~ '^[0-9]{1,9}$' then p.s_code::integer end as num\n"
               "    from cmn_contractor.person p\n"
               ")\n"
               "select w.w_id, coalesce(bynum.s_caption, byid.s_caption, '') as fio,\n"
               "       coalesce(bynum.s_code, byid.s_code, '') as tab_no, coalesce(ap.s_staffpos_hl, '') as position,\n"
               "       (select string_agg(c.d || ':' || coalesce(c.day_h, 0) || ':' || coalesce(c.night_h, 0) || ':' || coalesce(c.over_h, 0), ',' order by c.d)\n"
               "          from cells c where c.w_id = w.w_id) as hours\n"
               "  from workers w\n"
               "  left join persons bynum on bynum.num = w.w_id\n"
               "  left join persons byid on byid.id = w.w_id and bynum.id is null\n"
               "  left join accounts_dep.person ap on ap.id = coalesce(bynum.id, byid.id)\n"
               " order by fio, w.w_id")
        .arg(dayCells());
}

void setT13Month(db::Query& q, int month, int year)
{
    for (const char* p : {"year", "year2", "year3"}) q.paramByName(QString::fromLatin1(p)).setAsInteger(year);
    for (const char* p : {"month", "month2", "month3"}) q.paramByName(QString::fromLatin1(p)).setAsInteger(month);
}

std::vector<T13Line> t13Lines(const db::Query& q, ProductionCalendar& calendar, int month, int year)
{
    const QDate first(year, month, 1);
    const int days = first.daysInMonth();
    bool dayOff[31] = {};
    for (int d = 1; d <= days; ++d) dayOff[d - 1] = calendar.isDayOff(QDate(year, month, d));

    std::vector<T13Line> lines;
    lines.reserve(size_t(q.recordCount()));
    const int fW = q.fieldIndex(QStringLiteral("w_id")), fName = q.fieldIndex(QStringLiteral("fio")),
              fNo = q.fieldIndex(QStringLiteral("tab_no")), fPos = q.fieldIndex(QStringLiteral("position")),
              fHours = q.fieldIndex(QStringLiteral("hours"));
    for (int r = 0; r < q.recordCount(); ++r) {
        T13Line line;
        line.worker = q.text(r, fW).toLongLong();
        line.name = q.text(r, fName).trimmed();
        line.personnelNumber = q.text(r, fNo).trimmed();
        line.position = q.text(r, fPos).trimmed();
        T13DayHours hours[31];
        for (const QString& cell : q.text(r, fHours).split(u',', Qt::SkipEmptyParts)) {
            const QStringList v = cell.split(u':');
            if (v.size() != 4) continue;
            const int d = v[0].toInt();
            if (d >= 1 && d <= 31) hours[d - 1] = {v[1].toInt(), v[2].toInt(), v[3].toInt()};
        }
        for (int d = 1; d <= days; ++d) {
            const T13DayHours& h = hours[d - 1];
            line.days[size_t(d - 1)] = t13Day(h, dayOff[d - 1]);
            const int all = h.day + h.night + h.overtime;
            if (all <= 0) continue;
            const int half = d <= 15 ? 0 : 1;
            ++line.halfDays[half];
            line.halfHours[half] += all;
            if (dayOff[d - 1]) {
                line.dayOffHours += all;
            } else {
                line.nightHours += h.night;
                line.overtimeHours += h.overtime;
            }
        }
        line.monthDays = line.halfDays[0] + line.halfDays[1];
        line.monthHours = line.halfHours[0] + line.halfHours[1];
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<T13Line> readT13(db::Connection& c, ProductionCalendar& calendar, int month, int year)
{
    db::Query q(&c);
    q.setSql(t13Statement());
    setT13Month(q, month, year);
    q.open();
    return t13Lines(q, calendar, month, year);
}

QString readSetting(db::Connection& c, const QString& name)
{
    db::Query q(&c);
    q.setSql(QStringLiteral("select value from accounts_dep.settings where name = '") + db::sqlQuote(name) + u'\'');
    q.open();
    return q.isEmpty() ? QString() : q.fieldByName(QStringLiteral("value")).asString();
}

void writeSetting(db::Connection& c, const QString& name, const QString& value)
{
    c.execute(QStringLiteral("insert into accounts_dep.settings(name, value) values ('") + db::sqlQuote(name) + QStringLiteral("', '")
              + db::sqlQuote(value) + QStringLiteral("') on conflict (name) do update set value = excluded.value"));
}

} // namespace app
