/*
 * Builds the Т-13 time sheet of a month. One SQL statement gathers each worker's hours per day
 * from the shift and hourly rows and packs them into one text per worker. t13Lines unpacks that
 * text, lays each shift on the days it covers using the shift clock, and codes every day against
 * the production calendar and the absences. The lines then feed the warnings, the note on days
 * with no hours, the grouping into one form per department and the pay rows. An issued sheet is
 * stored as JSON of its lines and read back, so t13Changes can list what differs from the current
 * lines; the header settings live under "t13." keys.
 */
#include "T13.h"

#include "core/Absences.h"
#include "core/Calendar.h"
#include "core/Settings.h"
#include "platform/db/Connection.h"
#include "platform/db/Format.h"
#include "platform/db/Query.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <map>

namespace app {

namespace {

// 1440 minutes: the length of one day, used to cut a shift's stretch at each midnight.
constexpr int kDayMinutes = 24 * 60;

// d1, d2, … d31 of a row, for unnest
QString dayCells()
{
    // Produces "h.d1, h.d2, …, h.d31", inserted twice into the statement through %1.
    QStringList d;
    for (int i = 1; i <= 31; ++i) d << QStringLiteral("h.d%1").arg(i);
    return d.join(QStringLiteral(", "));
}

// Indexed by a T13Kind's integer value, so the order follows that enum's.
const char* const kKindCodes[] = {"Я", "Н", "С", "РВ"};
// The key parts of the pay settings, "t13.pay.<key>.code" and "t13.pay.<key>.account", in the same
// order as the codes above.
const char* const kKindKeys[] = {"day", "night", "overtime", "dayoff"};

// The Cyrillic literals are UTF-8 bytes in plain char strings, so every code shown goes through
// this.
QString ru(const char* s) { return QString::fromUtf8(s); }

// The night part of [from, to), minutes from a day's midnight, within that day.
int nightOf(int from, int to) { return to > from ? nightMinutes(from, to - from) : 0; }

} // namespace

// For each day 0..days and each shift 1-4, the shift's hours become minutes placed from the
// clock's start minute, and the stretch is split across every midnight it reaches. Shift 4 counts
// as overtime and the others as day, each with its night part taken out. Day 0 is the last day
// before the month and contributes only what spills into day 1, so parts[0] stays zero. For a 10 h
// shift starting at 1200: to = 1800, so day d gets 1200-1440 (240 min) and day d+1 gets 0-360 (360
// min, also counted in fromDayBefore).
std::array<T13DayParts, 32> layMonth(const T13MonthCells& cells, const ShiftClock& clock, int days)
{
    std::array<T13DayParts, 32> parts{};
    for (int d = 0; d <= days; ++d) {
        const T13DayHours& h = cells[size_t(d)];
        for (int s = 1; s <= 4; ++s) {
            // Cell hours are whole numbers (parsed with toInt), so a shift's minutes are always a
            // multiple of 60.
            const int minutes = h.shifts[size_t(s - 1)] * 60;
            if (minutes <= 0) continue;
            const ShiftTimes& t = clock.of(s);
            const bool overtime = s == 4;
            // without a clock the shift stays on its day, none of it night
            if (!t.set()) {
                // With no start time, nothing of day 0 can be known to reach into the month, so it
                // is dropped.
                if (d == 0) continue;
                (overtime ? parts[size_t(d)].overtime : parts[size_t(d)].day) += minutes;
                continue;
            }
            // its stretch from the shift's start, cut at each midnight
            const int from = t.start, to = t.start + minutes;
            // k counts the days the stretch touches: it goes on while day k's midnight lies before
            // the stretch's end.
            for (int k = 0; k * kDayMinutes < to; ++k) {
                const int day = d + k;
                // Any part that runs past the month's last day is not counted.
                if (day > days) break;
                // a and b are the stretch clipped to day k, in minutes from that day's midnight.
                const int a = std::max(from, k * kDayMinutes) - k * kDayMinutes, b = std::min(to, (k + 1) * kDayMinutes) - k * kDayMinutes;
                // day < 1 skips the part that stays on day 0; b <= a means nothing of the stretch
                // falls on day k.
                if (b <= a || day < 1) continue;
                T13DayParts& p = parts[size_t(day)];
                const int night = nightOf(a, b);
                p.night += night;
                if (overtime) {
                    // The night of an overtime shift is counted in night as well as in
                    // overtimeNight, so that night minutes are never split off overtime alone.
                    p.overtimeNight += night;
                    p.overtime += b - a - night;
                } else {
                    p.day += b - a - night;
                }
                // Minutes past midnight are marked as carried over, which t13Lines uses for its
                // crossing warnings.
                if (k > 0) p.fromDayBefore += b - a;
            }
        }
        if (d == 0) continue;
        // Hourly work (smena 0) has no clock: the server already split it into day and night by
        // i_night, and it stays on its own date.
        parts[size_t(d)].day += h.hourlyDay * 60;
        parts[size_t(d)].night += h.hourlyNight * 60;
    }
    return parts;
}

QString t13Hours(int minutes)
{
    // Zero or negative minutes give an empty cell. Whole hours are printed as an integer;
    // otherwise the hours are rounded half-even to 2 places, so 100 min is 1.666… and becomes
    // 1.67.
    if (minutes <= 0) return QString();
    if (minutes % 60 == 0) return QString::number(minutes / 60);
    return db::formatGeneral(db::roundHalfEven(minutes / 60.0, 2));
}

T13Day t13Day(const T13DayParts& p, bool dayOff)
{
    T13Day out;
    // A day off with no work is just "В", with no hours text.
    if (dayOff && p.total() == 0) {
        out.codes = ru("В");
        return out;
    }
    QStringList codes, hours;
    // Each code is added together with its hours, so codes and hours stay aligned when both are
    // joined by '/'.
    auto add = [&](int minutes, const char* code) {
        if (minutes <= 0) return;
        codes << ru(code);
        hours << t13Hours(minutes);
    };
    if (dayOff) {
        // work on a day off is "РВ" whatever its hours; its night hours stay night, beside it
        codes << ru("РВ");
        // "0" keeps an hours entry beside "РВ" when all the work fell at night, so the night hours
        // that follow stay in the second place.
        hours << (p.day + p.overtime > 0 ? t13Hours(p.day + p.overtime) : QStringLiteral("0"));
        add(p.night, "Н");
    } else {
        // On a working day with 8 h day and 2 h night the cell reads "Я/Н" over "8/2".
        add(p.day, "Я");
        add(p.night, "Н");
        add(p.overtime, "С");
    }
    out.codes = codes.join(u'/');
    out.hours = hours.join(u'/');
    return out;
}

QString t13KindCode(T13Kind k) { return ru(kKindCodes[int(k)]); }

// The statement's CTEs run in order: bounds gives the month's first and last date; cells sums each
// worker's day cells per shift and the hourly day/night per day, plus a day 0 from the previous
// month; hours packs each worker's days as "d:s1:s2:s3:s4:wd:wn" joined by ','; named and listed
// choose the lines to show.
QString t13Statement()
{
    // Each placeholder name occurs only once (year, year2, year3 …), so setT13Month binds every
    // copy. Day 0 keeps only the shifts whose start minute plus hours × 60 passes 1440, i.e. those
    // that run past midnight. A worker is found first by a numeric s_code equal to w_id and
    // otherwise by the person's id. Employed workers with no hours and no absence are added unless
    // already named. Department -1 keeps every line. Lines come grouped by department name, with
    // no department last, which t13Forms relies on.
    return QStringLiteral(
               "with bounds as (\n"
               "  select make_date(cast(:year as integer), cast(:month as integer), 1) as first,\n"
               "         (make_date(cast(:year2 as integer), cast(:month2 as integer), 1) + interval '1 month' - interval '1 day')::date as last\n"
               "), cells as (\n"
               "  select h.w_id, x.d,\n"
               "         sum(x.v) filter (where h.smena = 1) as s1, sum(x.v) filter (where h.smena = 2) as s2,\n"
               "         sum(x.v) filter (where h.smena = 3) as s3, sum(x.v) filter (where h.smena = 4) as s4,\n"
               "         sum(x.v) filter (where h.smena = 0 and h.i_night = 0) as wd,\n"
               "         sum(x.v) filter (where h.smena = 0 and h.i_night <> 0) as wn\n"
               "    from accounts_dep.h_tabel h\n"
               "   cross join lateral unnest(array[%1]) with ordinality as x(v, d)\n"
               "   cross join bounds b\n"
               "   where h.year = :year3 and h.month = :month3 and x.v is not null and x.d <= extract(day from b.last)\n"
               "   group by h.w_id, x.d\n"
               "  union all\n"
               // the last day before the month, as day 0: its shifts that run past midnight
               "  select h.w_id, 0,\n"
               "         sum(x.v) filter (where h.smena = 1), sum(x.v) filter (where h.smena = 2),\n"
               "         sum(x.v) filter (where h.smena = 3), sum(x.v) filter (where h.smena = 4), 0, 0\n"
               "    from accounts_dep.h_tabel h\n"
               "   cross join bounds b\n"
               // that one day's cell of the row, taken by its number (the shift clock is asked for
               // the rows that have hours that day, not for every day of the month)
               "   cross join lateral (select (array[%1])[extract(day from b.first - 1)::integer] as v) x\n"
               "   where h.year = extract(year from b.first - 1) and h.month = extract(month from b.first - 1)\n"
               "     and h.smena between 1 and 4 and x.v > 0\n"
               "     and accounts_dep.shift_start(h.smena) + x.v * 60 > 1440\n"
               "   group by h.w_id\n"
               "), hours as (\n"
               // each worker's days in one text, joined to his line once
               "  select c.w_id, string_agg(c.d || ':' || coalesce(c.s1, 0) || ':' || coalesce(c.s2, 0) || ':' || coalesce(c.s3, 0) || ':'\n"
               "                            || coalesce(c.s4, 0) || ':' || coalesce(c.wd, 0) || ':' || coalesce(c.wn, 0), ',' order by c.d) as hours\n"
               "    from cells c group by c.w_id\n"
               "), persons as (\n"
               "  select p.id, p.s_caption, p.s_code, case when p.s_code ~ '^[0-9]{1,9}$' then p.s_code::integer end as num\n"
               "    from cmn_contractor.person p\n"
               "), named as (\n"
               // the workers with hours or an absence, each with the person he is
               "  select w.w_id, coalesce(bynum.id, byid.id) as pid, coalesce(bynum.s_caption, byid.s_caption, '') as caption\n"
               "    from (select w_id from cells\n"
               "          union\n"
               "          select a.w_id from accounts_dep.absence a cross join bounds b\n"
               "           where a.date_to >= b.first and a.date_from <= b.last) w\n"
               "    left join persons bynum on bynum.num = w.w_id\n"
               "    left join persons byid on byid.id = w.w_id and bynum.id is null\n"
               "), listed as (\n"
               "  select w_id, pid, caption from named\n"
               "  union all\n"
               // and every worker employed on a day of the month
               "  select ap.id, ap.id, coalesce(cp.s_caption, ap.fio, '')\n"
               "    from accounts_dep.person ap cross join bounds b\n"
               "    left join cmn_contractor.person cp on cp.id = ap.id\n"
               "   where ap.hired <= b.last and (ap.dismissed is null or ap.dismissed >= b.first)\n"
               "     and not exists (select from named n where n.pid = ap.id)\n"
               ")\n"
               "select l.w_id, l.caption as fio, coalesce(ap.tab_no, l.w_id::text) as tab_no, coalesce(ap.staff_position, '') as position,\n"
               "       coalesce(ap.department_id, 0) as department_id, coalesce(d.name, '') as department,\n"
               "       coalesce(d.head_position, '') as head_position, coalesce(d.head_name, '') as head_name,\n"
               "       coalesce(to_char(ap.hired, 'YYYY-MM-DD'), '') as hired, coalesce(to_char(ap.dismissed, 'YYYY-MM-DD'), '') as dismissed,\n"
               "       hw.hours\n"
               "  from listed l\n"
               "  left join hours hw on hw.w_id = l.w_id\n"
               "  left join accounts_dep.person ap on ap.id = l.pid\n"
               "  left join accounts_dep.department d on d.id = ap.department_id\n"
               " where cast(:department as integer) = -1 or coalesce(ap.department_id, 0) = cast(:department2 as integer)\n"
               " order by d.name is null, d.name, fio, l.w_id")
        .arg(dayCells());
}

// Each value is bound under all of its names, because the statement uses a separate name for every
// occurrence.
void setT13Month(db::Query& q, int month, int year, int department)
{
    for (const char* p : {"year", "year2", "year3"}) q.paramByName(QString::fromLatin1(p)).setAsInteger(year);
    for (const char* p : {"month", "month2", "month3"}) q.paramByName(QString::fromLatin1(p)).setAsInteger(month);
    for (const char* p : {"department", "department2"}) q.paramByName(QString::fromLatin1(p)).setAsInteger(department);
}

// The calendar flags are read once for days 0..days. Each row's packed hours are parsed into cells
// and laid out by layMonth. Each day is then coded: hours win over an absence letter, and a
// working day up to today with neither hours nor absence becomes "НН". Totals, kind counts and the
// warning day lists are built from these coded days.
std::vector<T13Line> t13Lines(const db::Query& q, const T13Coding& coding, int month, int year)
{
    const QDate first(year, month, 1);
    const int days = first.daysInMonth();
    // Sized 32 so that days 0..31 index the arrays directly.
    bool dayOff[32] = {}, holiday[32] = {}, shortened[32] = {};
    for (int d = 0; d <= days; ++d) {
        const QDate date = first.addDays(d - 1); // day 0: the last day before the month
        dayOff[d] = coding.calendar.isDayOff(date);
        holiday[d] = coding.calendar.year(date.year()).kind(date) == DayKind::Holiday;
        shortened[d] = coding.calendar.isShortened(date);
    }
    // the month's absences by worker
    std::multimap<qint64, const Absence*> absencesOf;
    // Keyed by worker so that each line takes its own absences with equal_range. The pointers
    // refer into coding.absences and live only as long as it does.
    for (const Absence& a : coding.absences) absencesOf.emplace(a.worker, &a);

    std::vector<T13Line> lines;
    lines.reserve(size_t(q.recordCount()));
    // Field indexes are looked up once, not on every row.
    const int fW = q.fieldIndex(QStringLiteral("w_id")), fName = q.fieldIndex(QStringLiteral("fio")),
              fNo = q.fieldIndex(QStringLiteral("tab_no")), fPos = q.fieldIndex(QStringLiteral("position")),
              fDep = q.fieldIndex(QStringLiteral("department_id")), fDepName = q.fieldIndex(QStringLiteral("department")),
              fHired = q.fieldIndex(QStringLiteral("hired")), fDismissed = q.fieldIndex(QStringLiteral("dismissed")),
              fHours = q.fieldIndex(QStringLiteral("hours")), fHeadPos = q.fieldIndex(QStringLiteral("head_position")),
              fHeadName = q.fieldIndex(QStringLiteral("head_name"));
    for (int r = 0; r < q.recordCount(); ++r) {
        T13Line line;
        line.worker = q.text(r, fW).toLongLong();
        line.name = q.text(r, fName).trimmed();
        line.personnelNumber = q.text(r, fNo).trimmed();
        line.position = q.text(r, fPos).trimmed();
        line.departmentId = q.text(r, fDep).toInt();
        line.department = q.text(r, fDepName).trimmed();
        line.headPosition = q.text(r, fHeadPos).trimmed();
        line.headName = q.text(r, fHeadName).trimmed();
        line.hired = QDate::fromString(q.text(r, fHired), Qt::ISODate);
        line.dismissed = QDate::fromString(q.text(r, fDismissed), Qt::ISODate);
        T13MonthCells cells{};
        // Each cell is "d:s1:s2:s3:s4:wd:wn"; "0:0:0:8:0:0:0" puts 8 h of shift 3 on day 0. A cell
        // with a wrong field count or a day outside 0..days is skipped.
        for (const QString& cell : q.text(r, fHours).split(u',', Qt::SkipEmptyParts)) {
            const QStringList v = cell.split(u':');
            if (v.size() != 7) continue;
            const int d = v[0].toInt();
            if (d < 0 || d > days) continue;
            T13DayHours& h = cells[size_t(d)];
            for (int s = 0; s < 4; ++s) h.shifts[size_t(s)] = v[1 + s].toInt();
            h.hourlyDay = v[5].toInt();
            h.hourlyNight = v[6].toInt();
        }
        const std::array<T13DayParts, 32> parts = layMonth(cells, coding.clock, days);
        // the absence of each day (the letter)
        QString absentAs[32];
        const auto [from, to] = absencesOf.equal_range(line.worker);
        for (auto it = from; it != to; ++it) {
            const Absence& a = *it->second;
            for (int d = 1; d <= days; ++d) {
                const QDate date(year, month, d);
                // The absence covers its from and to dates inclusively.
                if (date < a.from || date > a.to) continue;
                // a public holiday inside an annual leave is no day of the leave (art. 120)
                if (holiday[d] && isAnnualLeave(a.kind)) continue;
                // When absences overlap on a day, the one taken last in the range keeps its
                // letter.
                absentAs[d] = a.letter;
            }
        }
        std::map<QString, int> absenceDays;
        // The first time a letter is met, it is appended with count 0, so absences are listed in
        // the order of their first day; the counts are filled in after the day loop.
        auto countAbsence = [&](const QString& letter) {
            if (!absenceDays.count(letter)) line.absences.emplace_back(letter, 0);
            ++absenceDays[letter];
        };
        for (int d = 1; d <= 31; ++d) {
            T13Day& shown = line.days[size_t(d - 1)];
            // Days the month does not have get "X" in both codes and hours.
            if (d > days) {
                shown = {ru("X"), ru("X")};
                continue;
            }
            const QDate date(year, month, d);
            const T13DayParts& p = parts[size_t(d)];
            const bool off = dayOff[d];
            // An unset hiring or dismissal date leaves that side open.
            const bool employed = (!line.hired.isValid() || date >= line.hired) && (!line.dismissed.isValid() || date <= line.dismissed);
            // A day with no hours shows nothing outside employment, else the absence letter. A
            // working day up to today with no absence shows "НН", counted as an absence and listed
            // as missing. Any other day shows "В" when it is off, or stays empty.
            if (p.total() == 0) {
                if (!employed) continue; // before his hiring, after his dismissal: nothing
                if (!absentAs[d].isEmpty()) {
                    shown.codes = absentAs[d];
                    countAbsence(absentAs[d]);
                } else if (!off && date <= coding.today) {
                    shown.codes = ru("НН");
                    countAbsence(shown.codes);
                    line.missingDays.push_back(d);
                } else {
                    shown = t13Day(p, off);
                }
                continue;
            }
            // Hours outrank the absence. The absence's letter is kept only for the clash warning
            // and is not counted.
            if (!absentAs[d].isEmpty()) {
                line.clashDays.push_back(d);
                line.absence[size_t(d - 1)] = absentAs[d];
            }
            // Hours outside the employment dates are still counted, but listed for a warning.
            if (!employed) line.outsideDays.push_back(d);
            // A shortened day with more than 7 h is listed for its warning.
            if (shortened[d] && p.total() > 7 * 60) line.shortenedOver.push_back(d);
            // Hours carried past midnight into a day whose day-off status differs from the day
            // before change code, so that day is listed. On day 1, the day before is day 0.
            if (p.fromDayBefore > 0 && dayOff[d] != dayOff[d - 1]) line.crossings.push_back(d);
            shown = t13Day(p, off);
            line.minutes[size_t(d - 1)] = p.total();
            // Half 0 is days 1-15 and half 1 is days 16 to the end, for the form's half-month
            // totals.
            const int half = d <= 15 ? 0 : 1;
            ++line.halfDays[half];
            line.halfMinutes[half] += p.total();
            // Each kind counts the days it has minutes on and the minutes themselves, so one day
            // can count under several kinds.
            auto add = [&](T13Kind k, int minutes) {
                if (minutes <= 0) return;
                ++line.kinds[size_t(k)].days;
                line.kinds[size_t(k)].minutes += minutes;
            };
            add(T13Kind::Night, p.night);
            if (off) {
                // On a day off every hour goes to DayOff, and its night also to Night.
                add(T13Kind::DayOff, p.total());
            } else {
                add(T13Kind::Day, p.day);
                // Overtime includes its own night part, counted under Night as well.
                add(T13Kind::Overtime, p.overtime + p.overtimeNight);
            }
        }
        // The day counts from the map are written into the ordered list.
        for (auto& [letter, count] : line.absences) count = absenceDays[letter];
        line.monthDays = line.halfDays[0] + line.halfDays[1];
        line.monthMinutes = line.halfMinutes[0] + line.halfMinutes[1];
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<T13Line> readT13(db::Connection& c, ProductionCalendar& calendar, int month, int year, const QDate& today, int department)
{
    // The statement is opened first; then the coding reads the shift clock and the month's
    // absences on the same connection.
    db::Query q(&c);
    q.setSql(t13Statement());
    setT13Month(q, month, year, department);
    q.open();
    const T13Coding coding{calendar, readShiftClock(c), monthAbsences(c, month, year), today};
    return t13Lines(q, coding, month, year);
}

// Names at most `workers` lines with missing days, each with its day numbers, and only counts the
// rest. With workers = 2 and three such lines: two are named, then "; и ещё у 1 раб.". A line with
// no name shows its worker id. The result is empty when no day is missing.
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

// A map from day to texts makes each line's warnings come out in day order, one entry per day.
// Within a day the texts follow a fixed order: clash, shortened day, crossing, outside employment.
std::vector<T13Warning> t13Warnings(const std::vector<T13Line>& lines, int month, int year)
{
    std::vector<T13Warning> out;
    for (const T13Line& l : lines) {
        // the day's warnings in day order, whatever their kind
        std::map<int, QStringList> said;
        for (int d : l.clashDays)
            said[d] << QStringLiteral("%1 ч в день неявки «%2»: неявка в табель не вошла")
                           .arg(t13Hours(l.minutes[size_t(d - 1)]), l.absence[size_t(d - 1)]);
        for (int d : l.shortenedOver)
            said[d] << QStringLiteral("%1 ч в предпраздничный (сокращённый) день, норма 7 ч").arg(t13Hours(l.minutes[size_t(d - 1)]));
        for (int d : l.crossings) {
            const QDate day(year, month, d);
            said[d] << QStringLiteral("смена %1 перешла за полночь в %2: её часы после полуночи отмечены по %2")
                           .arg(dayAndMonth(day.addDays(-1)), dayAndMonth(day));
        }
        for (int d : l.outsideDays) {
            const QDate day(year, month, d);
            // It counts as before hiring only when a hiring date is set and the day precedes it;
            // every other outside day is reported as after dismissal.
            said[d] << (l.hired.isValid() && day < l.hired ? QStringLiteral("часы до приёма на работу (%1)").arg(db::formatDate(l.hired))
                                                           : QStringLiteral("часы после увольнения (%1)").arg(db::formatDate(l.dismissed)));
        }
        for (const auto& [d, texts] : said) out.push_back({l.personnelNumber, l.name, d, texts.join(QStringLiteral("; "))});
    }
    return out;
}

QString T13Form::kindText() const
{
    // An ordinary sheet (correction 0 or below) has no kind text.
    if (correction <= 0) return QString();
    return QStringLiteral("Корректирующий № %1 %2").arg(correction).arg(corrects).trimmed();
}

// A new form starts whenever the department id differs from the previous line's. Lines of one
// department must therefore be adjacent, as the statement's order keeps them. Each form records
// its first line and its count.
std::vector<T13Form> t13Forms(const std::vector<T13Line>& lines)
{
    std::vector<T13Form> forms;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (forms.empty() || forms.back().departmentId != lines[i].departmentId) {
            T13Form f;
            f.departmentId = lines[i].departmentId;
            f.department = lines[i].department;
            f.headPosition = lines[i].headPosition;
            f.headName = lines[i].headName;
            f.first = i;
            forms.push_back(f);
        }
        ++forms.back().count;
    }
    return forms;
}

void T13Header::setForms(std::vector<T13Form> f)
{
    forms = std::move(f);
    // formOfLine maps each line index to its form. It is filled from the counts in order, so form
    // 0 covers the first lines.
    formOfLine.clear();
    for (size_t k = 0; k < forms.size(); ++k)
        for (size_t i = 0; i < forms[k].count; ++i) formOfLine.push_back(int(k));
}

const T13Form& T13Header::formOf(size_t line) const
{
    static const T13Form none;
    // A line beyond the map falls back to the first form, or to a static empty form when there are
    // no forms.
    if (line < formOfLine.size()) return forms[size_t(formOfLine[line])];
    return forms.empty() ? none : forms.front();
}

std::vector<T13PayRow> t13PayRows(const T13Line& l, const T13Header& h)
{
    std::vector<T13PayRow> out;
    // One row per kind that has minutes and a pay code set; the text is "days (hours)", e.g. 3
    // days of 1440 min gives "3 (24)".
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
    // Only the "t13." settings are read; any missing key gives an empty value.
    const std::map<QString, QString> s = readSettings(c, QStringLiteral("t13."));
    auto get = [&](const QString& name) {
        const auto it = s.find(QStringLiteral("t13.") + name);
        return it == s.end() ? QString() : it->second;
    };
    T13Header h;
    h.organisation = get(QStringLiteral("organisation"));
    h.okpo = get(QStringLiteral("okpo"));
    for (int k = 0; k < kT13Kinds; ++k) {
        h.pay[size_t(k)].code = get(QStringLiteral("pay.%1.code").arg(QString::fromLatin1(kKindKeys[k])));
        h.pay[size_t(k)].account = get(QStringLiteral("pay.%1.account").arg(QString::fromLatin1(kKindKeys[k])));
    }
    return h;
}

void writeT13Settings(db::Connection& c, const T13Header& h)
{
    // The stored values are read back so that only changed keys are written, all in one
    // transaction. When nothing changed, no transaction is opened.
    const T13Header kept = readT13Settings(c);
    std::vector<std::pair<QString, QString>> changed;
    auto check = [&](const QString& name, const QString& now, const QString& before) {
        if (now != before) changed.emplace_back(QStringLiteral("t13.") + name, now);
    };
    check(QStringLiteral("organisation"), h.organisation, kept.organisation);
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

// ---- a time sheet as issued -------------------------------------------------------------------

QByteArray issuedLines(const std::vector<T13Line>& lines, size_t first, size_t count)
{
    // Serialises lines first..first+count, clipped to the vector, as compact JSON: per worker the
    // 31 codes and hours, the half and month totals, the kinds as [days, minutes] and the absences
    // as [letter, days].
    QJsonArray out;
    for (size_t i = first; i < first + count && i < lines.size(); ++i) {
        const T13Line& l = lines[i];
        QJsonArray codes, hours, kinds, absences;
        for (const T13Day& d : l.days) {
            codes.append(d.codes);
            hours.append(d.hours);
        }
        for (const T13Line::Kind& k : l.kinds) kinds.append(QJsonArray{k.days, k.minutes});
        for (const auto& [code, days] : l.absences) absences.append(QJsonArray{code, days});
        QJsonObject o;
        o.insert(QStringLiteral("w"), l.worker);
        o.insert(QStringLiteral("tab_no"), l.personnelNumber);
        o.insert(QStringLiteral("name"), l.name);
        o.insert(QStringLiteral("position"), l.position);
        o.insert(QStringLiteral("codes"), codes);
        o.insert(QStringLiteral("hours"), hours);
        o.insert(QStringLiteral("half_days"), QJsonArray{l.halfDays[0], l.halfDays[1]});
        o.insert(QStringLiteral("half_minutes"), QJsonArray{l.halfMinutes[0], l.halfMinutes[1]});
        o.insert(QStringLiteral("days"), l.monthDays);
        o.insert(QStringLiteral("minutes"), l.monthMinutes);
        o.insert(QStringLiteral("kinds"), kinds);
        o.insert(QStringLiteral("absences"), absences);
        out.append(o);
    }
    return QJsonDocument(out).toJson(QJsonDocument::Compact);
}

std::vector<T13Line> linesFromIssued(const QByteArray& json)
{
    std::vector<T13Line> lines;
    // Invalid or non-array JSON gives an empty array and so no lines. Missing fields read as 0 or
    // empty. Only the fields issuedLines writes come back, so department data and the warning day
    // lists stay empty.
    for (const QJsonValue v : QJsonDocument::fromJson(json).array()) {
        const QJsonObject o = v.toObject();
        T13Line l;
        l.worker = o.value(QStringLiteral("w")).toInteger();
        l.personnelNumber = o.value(QStringLiteral("tab_no")).toString();
        l.name = o.value(QStringLiteral("name")).toString();
        l.position = o.value(QStringLiteral("position")).toString();
        const QJsonArray codes = o.value(QStringLiteral("codes")).toArray(), hours = o.value(QStringLiteral("hours")).toArray();
        for (int d = 0; d < 31 && d < codes.size(); ++d) l.days[size_t(d)] = {codes[d].toString(), hours[d].toString()};
        const QJsonArray hd = o.value(QStringLiteral("half_days")).toArray(), hm = o.value(QStringLiteral("half_minutes")).toArray();
        for (int h = 0; h < 2; ++h) {
            l.halfDays[h] = hd.at(h).toInt();
            l.halfMinutes[h] = hm.at(h).toInt();
        }
        l.monthDays = o.value(QStringLiteral("days")).toInt();
        l.monthMinutes = o.value(QStringLiteral("minutes")).toInt();
        const QJsonArray kinds = o.value(QStringLiteral("kinds")).toArray();
        for (int k = 0; k < kT13Kinds && k < kinds.size(); ++k)
            l.kinds[size_t(k)] = {kinds[k].toArray().at(0).toInt(), kinds[k].toArray().at(1).toInt()};
        for (const QJsonValue a : o.value(QStringLiteral("absences")).toArray())
            l.absences.emplace_back(a.toArray().at(0).toString(), a.toArray().at(1).toInt());
        lines.push_back(std::move(l));
    }
    return lines;
}

namespace {
QString dayText(const T13Day& d)
{
    // An empty cell shows as "—" in the change text.
    if (d.codes.isEmpty() && d.hours.isEmpty()) return QStringLiteral("—");
    return d.hours.isEmpty() ? d.codes : d.codes + u' ' + d.hours;
}
QString monthText(const T13Line& l)
{
    // t13Hours gives an empty text for no minutes, so the total falls back to "0".
    return QStringLiteral("%1 дн. %2 ч")
        .arg(l.monthDays)
        .arg(t13Hours(l.monthMinutes).isEmpty() ? QStringLiteral("0") : t13Hours(l.monthMinutes));
}
QString who(const T13Line& l) { return QStringLiteral("%1 (таб. № %2)").arg(l.name, l.personnelNumber); }
} // namespace

QStringList t13Changes(const std::vector<T13Line>& issued, const std::vector<T13Line>& now, size_t first, size_t count)
{
    // Issued lines are keyed by worker. Matched workers are erased, so those left at the end are
    // the ones no longer present.
    std::map<qint64, const T13Line*> before;
    for (const T13Line& l : issued) before[l.worker] = &l;
    QStringList out;
    for (size_t i = first; i < first + count && i < now.size(); ++i) {
        const T13Line& l = now[i];
        const auto it = before.find(l.worker);
        // A worker that is not in the issued sheet is reported with his month total.
        if (it == before.end()) {
            out << QStringLiteral("%1: внесён в табель, за месяц %2").arg(who(l), monthText(l));
            continue;
        }
        const T13Line& was = *it->second;
        before.erase(it);
        QStringList days;
        // Every day whose codes or hours differ is listed as "day — was → now".
        for (int d = 0; d < 31; ++d)
            if (!(l.days[size_t(d)] == was.days[size_t(d)]))
                days << QStringLiteral("%1 — %2 → %3").arg(d + 1).arg(dayText(was.days[size_t(d)]), dayText(l.days[size_t(d)]));
        // When the days, absences and kinds all match, the worker is not reported, whatever the
        // month totals.
        if (days.isEmpty() && l.absences == was.absences && l.kinds == was.kinds) continue;
        QString text = who(l) + QStringLiteral(": ") + days.join(QStringLiteral("; "));
        // The month totals are appended only when they changed, after a "; " separator if days
        // were listed.
        if (l.monthDays != was.monthDays || l.monthMinutes != was.monthMinutes)
            text +=
                (days.isEmpty() ? QString() : QStringLiteral("; ")) + QStringLiteral("за месяц %1 → %2").arg(monthText(was), monthText(l));
        out << text;
    }
    // Issued workers not matched among now's first..first+count are reported as removed, with
    // their issued month total.
    for (const auto& [worker, l] : before) out << QStringLiteral("%1: исключён из табеля (было за месяц %2)").arg(who(*l), monthText(*l));
    return out;
}

} // namespace app
