#include "T13.h"

#include "core/Absences.h"
#include "core/Calendar.h"
#include "core/Settings.h"
#include "platform/db/Connection.h"
#include "platform/db/Format.h"
#include "platform/db/Query.h"

#include <map>

namespace app {

namespace {

// d1, d2, … d31 of a row, for unnest
QString dayCells()
{
    QStringList d;
    for (int i = 1; i <= 31; ++i) d << QStringLiteral("h.d%1").arg(i);
    return d.join(QStringLiteral(", "));
}

const char* const kKindCodes[] = {"Я", "Н", "С", "РВ"};
const char* const kKindKeys[] = {"day", "night", "overtime", "dayoff"};

QString ru(const char* s) { return QString::fromUtf8(s); }

} // namespace

T13DayParts splitDay(const T13DayHours& h, const ShiftClock& clock)
{
    T13DayParts p;
    for (int s = 1; s <= 3; ++s) {
        const int minutes = h.shifts[size_t(s - 1)] * 60, night = nightMinutes(clock.of(s), minutes);
        p.night += night;
        p.day += minutes - night;
    }
    const int over = h.shifts[3] * 60;
    p.overtimeNight = nightMinutes(clock.of(4), over);
    p.night += p.overtimeNight;
    p.overtime = over - p.overtimeNight;
    p.day += h.hourlyDay * 60;
    p.night += h.hourlyNight * 60;
    return p;
}

QString t13Hours(int minutes)
{
    if (minutes <= 0) return QString();
    if (minutes % 60 == 0) return QString::number(minutes / 60);
    return db::formatGeneral(db::roundHalfEven(minutes / 60.0, 2));
}

T13Day t13Day(const T13DayParts& p, bool dayOff)
{
    T13Day out;
    if (dayOff && p.total() == 0) {
        out.codes = ru("В");
        return out;
    }
    QStringList codes, hours;
    auto add = [&](int minutes, const char* code) {
        if (minutes <= 0) return;
        codes << ru(code);
        hours << t13Hours(minutes);
    };
    if (dayOff) {
        // work on a day off is "РВ" whatever its hours; its night hours stay night, beside it
        codes << ru("РВ");
        hours << (p.day + p.overtime > 0 ? t13Hours(p.day + p.overtime) : QStringLiteral("0"));
        add(p.night, "Н");
    } else {
        add(p.day, "Я");
        add(p.night, "Н");
        add(p.overtime, "С");
    }
    out.codes = codes.join(u'/');
    out.hours = hours.join(u'/');
    return out;
}

QString t13KindCode(T13Kind k) { return ru(kKindCodes[int(k)]); }

QString t13Statement()
{
    return QStringLiteral(
               "with cells as (\n"
               "  select h.w_id, x.d,\n"
               "         sum(x.v) filter (where h.smena = 1) as s1, sum(x.v) filter (where h.smena = 2) as s2,\n"
               "         sum(x.v) filter (where h.smena = 3) as s3, sum(x.v) filter (where h.smena = 4) as s4,\n"
               "         sum(x.v) filter (where h.smena = 0 and h.i_night = 0) as wd,\n"
               "         sum(x.v) filter (where h.smena = 0 and h.i_night <> 0) as wn\n"
               "    from accounts_dep.h_tabel h\n"
               "   cross join lateral unnest(array[%1]) with ordinality as x(v, d)\n"
               "   where h.year = :year and h.month = :month and x.v is not null\n"
               "     and x.d <= extract(day from make_date(cast(:year2 as integer), cast(:month2 as integer), 1) + interval '1 month' - interval '1 day')\n"
               "   group by h.w_id, x.d\n"
               "), workers as (\n"
               "  select w_id from accounts_dep.h_tabel where year = :year3 and month = :month3\n"
               "  union\n"
               "  select w_id from accounts_dep.absence\n"
               "   where date_to >= make_date(cast(:year4 as integer), cast(:month4 as integer), 1)\n"
               "     and date_from < make_date(cast(:year5 as integer), cast(:month5 as integer), 1) + interval '1 month'\n"
               "), persons as (\n"
               "  select p.id, p.s_caption, p.s_code, case when p.s_code ~ '^[0-9]{1,9}$' then p.s_code::integer end as num\n"
               "    from cmn_contractor.person p\n"
               ")\n"
               "select w.w_id, coalesce(bynum.s_caption, byid.s_caption, '') as fio,\n"
               "       coalesce(bynum.s_code, byid.s_code, '') as tab_no, coalesce(ap.staff_position, '') as position,\n"
               "       (select string_agg(c.d || ':' || coalesce(c.s1, 0) || ':' || coalesce(c.s2, 0) || ':' || coalesce(c.s3, 0) || ':'\n"
               "                          || coalesce(c.s4, 0) || ':' || coalesce(c.wd, 0) || ':' || coalesce(c.wn, 0), ',' order by c.d)\n"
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
    for (const char* p : {"year", "year2", "year3", "year4", "year5"}) q.paramByName(QString::fromLatin1(p)).setAsInteger(year);
    for (const char* p : {"month", "month2", "month3", "month4", "month5"}) q.paramByName(QString::fromLatin1(p)).setAsInteger(month);
}

std::vector<T13Line> t13Lines(const db::Query& q, const T13Coding& coding, int month, int year)
{
    const QDate first(year, month, 1);
    const int days = first.daysInMonth();
    bool dayOff[31] = {}, holiday[31] = {};
    for (int d = 1; d <= days; ++d) {
        const QDate date(year, month, d);
        dayOff[d - 1] = coding.calendar.isDayOff(date);
        holiday[d - 1] = coding.calendar.year(year).kind(date) == DayKind::Holiday;
    }
    // the month's absences by worker
    std::multimap<qint64, const Absence*> absencesOf;
    for (const Absence& a : coding.absences) absencesOf.emplace(a.worker, &a);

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
            if (v.size() != 7) continue;
            const int d = v[0].toInt();
            if (d < 1 || d > 31) continue;
            T13DayHours& h = hours[d - 1];
            for (int s = 0; s < 4; ++s) h.shifts[size_t(s)] = v[1 + s].toInt();
            h.hourlyDay = v[5].toInt();
            h.hourlyNight = v[6].toInt();
        }
        // the absence of each day (the letter), and whether the day counts in it
        QString absentAs[31];
        const auto [from, to] = absencesOf.equal_range(line.worker);
        for (auto it = from; it != to; ++it) {
            const Absence& a = *it->second;
            for (int d = 1; d <= days; ++d) {
                const QDate date(year, month, d);
                if (date < a.from || date > a.to) continue;
                // a public holiday inside an annual leave is no day of the leave (art. 120)
                if (holiday[d - 1] && isAnnualLeave(a.kind)) continue;
                absentAs[d - 1] = a.letter;
            }
        }
        std::map<QString, int> absenceDays;
        auto countAbsence = [&](const QString& letter) {
            if (!absenceDays.count(letter)) line.absences.emplace_back(letter, 0);
            ++absenceDays[letter];
        };
        for (int d = 1; d <= 31; ++d) {
            T13Day& shown = line.days[size_t(d - 1)];
            if (d > days) {
                shown = {ru("X"), ru("X")};
                continue;
            }
            const T13DayParts p = splitDay(hours[d - 1], coding.clock);
            const bool off = dayOff[d - 1];
            if (p.total() == 0) {
                if (!absentAs[d - 1].isEmpty()) {
                    shown.codes = absentAs[d - 1];
                    countAbsence(absentAs[d - 1]);
                } else if (!off && QDate(year, month, d) <= coding.today) {
                    shown.codes = ru("НН");
                    countAbsence(shown.codes);
                    line.missingDays.push_back(d);
                } else {
                    shown = t13Day(p, off);
                }
                continue;
            }
            if (!absentAs[d - 1].isEmpty()) line.clashDays.push_back(d);
            shown = t13Day(p, off);
            const int half = d <= 15 ? 0 : 1;
            ++line.halfDays[half];
            line.halfMinutes[half] += p.total();
            auto add = [&](T13Kind k, int minutes) {
                if (minutes <= 0) return;
                ++line.kinds[size_t(k)].days;
                line.kinds[size_t(k)].minutes += minutes;
            };
            add(T13Kind::Night, p.night);
            if (off) {
                add(T13Kind::DayOff, p.total());
            } else {
                add(T13Kind::Day, p.day);
                add(T13Kind::Overtime, p.overtime + p.overtimeNight);
            }
        }
        for (auto& [letter, count] : line.absences) count = absenceDays[letter];
        line.monthDays = line.halfDays[0] + line.halfDays[1];
        line.monthMinutes = line.halfMinutes[0] + line.halfMinutes[1];
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<T13Line> readT13(db::Connection& c, ProductionCalendar& calendar, int month, int year, const QDate& today)
{
    db::Query q(&c);
    q.setSql(t13Statement());
    setT13Month(q, month, year);
    q.open();
    const T13Coding coding{calendar, readShiftClock(c), monthAbsences(c, month, year), today};
    return t13Lines(q, coding, month, year);
}

QString missingDaysText(const std::vector<T13Line>& lines, int workers)
{
    QStringList named;
    int more = 0;
    for (const T13Line& l : lines) {
        if (l.missingDays.empty()) continue;
        if (int(named.size()) >= workers) {
            ++more;
            continue;
        }
        QStringList days;
        for (int d : l.missingDays) days << QString::number(d);
        named << QStringLiteral("%1 — %2").arg(l.name.isEmpty() ? QString::number(l.worker) : l.name, days.join(QStringLiteral(", ")));
    }
    if (named.isEmpty()) return QString();
    return QStringLiteral("Рабочие дни без часов и без неявки: ") + named.join(QStringLiteral("; "))
           + (more ? QStringLiteral("; и ещё у %1 раб.").arg(more) : QString()) + u'.';
}

std::vector<T13PayRow> t13PayRows(const T13Line& l, const T13Header& h)
{
    std::vector<T13PayRow> out;
    for (int k = 0; k < kT13Kinds; ++k) {
        const T13Line::Kind& kind = l.kinds[size_t(k)];
        const T13PayCode& pay = h.pay[size_t(k)];
        if (kind.minutes <= 0 || pay.code.isEmpty()) continue;
        out.push_back({pay.code, pay.account, QStringLiteral("%1 (%2)").arg(kind.days).arg(t13Hours(kind.minutes))});
    }
    return out;
}

T13Header readT13Settings(db::Connection& c)
{
    const std::map<QString, QString> s = readSettings(c, QStringLiteral("t13."));
    auto get = [&](const QString& name) {
        const auto it = s.find(QStringLiteral("t13.") + name);
        return it == s.end() ? QString() : it->second;
    };
    T13Header h;
    h.organisation = get(QStringLiteral("organisation"));
    h.department = get(QStringLiteral("department"));
    h.okpo = get(QStringLiteral("okpo"));
    for (int k = 0; k < kT13Kinds; ++k) {
        h.pay[size_t(k)].code = get(QStringLiteral("pay.%1.code").arg(QString::fromLatin1(kKindKeys[k])));
        h.pay[size_t(k)].account = get(QStringLiteral("pay.%1.account").arg(QString::fromLatin1(kKindKeys[k])));
    }
    return h;
}

void writeT13Settings(db::Connection& c, const T13Header& h)
{
    const T13Header kept = readT13Settings(c);
    std::vector<std::pair<QString, QString>> changed;
    auto check = [&](const QString& name, const QString& now, const QString& before) {
        if (now != before) changed.emplace_back(QStringLiteral("t13.") + name, now);
    };
    check(QStringLiteral("organisation"), h.organisation, kept.organisation);
    check(QStringLiteral("department"), h.department, kept.department);
    check(QStringLiteral("okpo"), h.okpo, kept.okpo);
    for (int k = 0; k < kT13Kinds; ++k) {
        const QString key = QString::fromLatin1(kKindKeys[k]);
        check(QStringLiteral("pay.%1.code").arg(key), h.pay[size_t(k)].code, kept.pay[size_t(k)].code);
        check(QStringLiteral("pay.%1.account").arg(key), h.pay[size_t(k)].account, kept.pay[size_t(k)].account);
    }
    if (changed.empty()) return;
    db::Transaction tx(c);
    for (const auto& [name, value] : changed) writeSetting(c, name, value);
    tx.commit();
}

} // namespace app
