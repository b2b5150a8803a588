/*
 * Answers production-calendar questions from a year's map of marked days over the plain
 * Saturday/Sunday week. laborCodeYear builds a year from the statutory holidays alone, and
 * monthNorm and yearNorm count its days. ProductionCalendar reads a year from the database on
 * first use, or builds it by laborCodeYear when the database holds none, and caches it. saveYear
 * replaces the stored year in one transaction and drops the cached copy so the next question
 * rereads it.
 */
#include "Calendar.h"

#include "platform/db/Connection.h"
#include "platform/db/Format.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

namespace app {

namespace {

const char* const kMonthsGenitive[] = {"января", "февраля", "марта",    "апреля",  "мая",    "июня",
                                       "июля",   "августа", "сентября", "октября", "ноября", "декабря"};

} // namespace

bool isSaturdayOrSunday(const QDate& d) { return d.dayOfWeek() == Qt::Saturday || d.dayOfWeek() == Qt::Sunday; }

// month() runs from 1 to 12, indexing the genitive names.
QString dayAndMonth(const QDate& d) { return QStringLiteral("%1 %2").arg(d.day()).arg(QString::fromUtf8(kMonthsGenitive[d.month() - 1])); }

DayKind CalendarYear::kind(const QDate& d) const
{
    const auto it = days.find(d);
    // A date absent from the map is Plain.
    return it == days.end() ? DayKind::Plain : it->second.kind;
}

QString CalendarYear::note(const QDate& d) const
{
    const auto it = days.find(d);
    return it == days.end() ? QString() : it->second.note;
}

bool CalendarYear::isDayOff(const QDate& d) const
{
    // A marked kind overrides the weekday, so a MovedWorkday Saturday is worked. Only a Plain day
    // falls back to the Saturday/Sunday rule.
    switch (kind(d)) {
    case DayKind::Holiday:
    case DayKind::MovedDayOff:
        return true;
    case DayKind::MovedWorkday:
    case DayKind::Shortened:
        return false;
    case DayKind::Plain:
        break;
    }
    return isSaturdayOrSunday(d);
}

std::map<QDate, QString> laborCodeHolidays(int year)
{
    std::map<QDate, QString> out;
    const QString newYear = QStringLiteral("Новогодние каникулы");
    // 1–5 January until 2012; 1–6 and 8 January from 2013 (Federal Law of 23.04.2012 No. 35-FZ)
    const int lastJanuary = year >= 2013 ? 8 : 5;
    // Day 7 is skipped here because Christmas is written separately just below.
    for (int d = 1; d <= lastJanuary; ++d)
        if (d != 7) out[QDate(year, 1, d)] = newYear;
    out[QDate(year, 1, 7)] = QStringLiteral("Рождество Христово");
    out[QDate(year, 2, 23)] = QStringLiteral("День защитника Отечества");
    out[QDate(year, 3, 8)] = QStringLiteral("Международный женский день");
    out[QDate(year, 5, 1)] = QStringLiteral("Праздник Весны и Труда");
    out[QDate(year, 5, 9)] = QStringLiteral("День Победы");
    out[QDate(year, 6, 12)] = QStringLiteral("День России");
    out[QDate(year, 11, 4)] = QStringLiteral("День народного единства");
    return out;
}

CalendarYear laborCodeYear(int year)
{
    CalendarYear y;
    y.year = year;
    const std::map<QDate, QString> holidays = laborCodeHolidays(year);
    // All holidays are marked first, so the moves below step over them.
    for (const auto& [d, name] : holidays) y.days[d] = {DayKind::Holiday, name};
    // a holiday on a Saturday or Sunday gives the next working day off (the January ones are moved
    // only by a decree)
    for (const auto& [d, name] : holidays) {
        if (d.month() == 1 || !isSaturdayOrSunday(d)) continue;
        QDate next = d.addDays(1);
        while (next.year() == year && y.isDayOff(next)) next = next.addDays(1);
        if (next.year() == year) y.days[next] = {DayKind::MovedDayOff, QStringLiteral("перенос с ") + dayAndMonth(d)};
    }
    // the working day just before a holiday is an hour shorter; 31 December before the New Year too
    std::map<QDate, QString> eves = holidays;
    // The next year's first of January serves only as an eve marker, so that 31 December is
    // shortened; its empty name is never used.
    eves[QDate(year + 1, 1, 1)] = QString();
    for (const auto& [d, name] : eves) {
        const QDate eve = d.addDays(-1);
        // Only an unmarked working day is shortened; a moved day off or a holiday on the eve is
        // left as it is.
        if (eve.year() == year && !y.isDayOff(eve) && y.kind(eve) == DayKind::Plain)
            y.days[eve] = {DayKind::Shortened, QStringLiteral("предпраздничный день")};
    }
    return y;
}

Norm monthNorm(const CalendarYear& y, int month)
{
    Norm n;
    const QDate first(y.year, month, 1);
    for (QDate d = first; d.month() == month && d.year() == y.year; d = d.addDays(1)) {
        ++n.calendarDays;
        if (y.isDayOff(d)) {
            ++n.daysOff;
        } else {
            ++n.workingDays;
            // Shortened days are counted only among working days, so hours() subtracts one hour
            // for each.
            if (y.isShortened(d)) ++n.shortenedDays;
        }
    }
    return n;
}

Norm yearNorm(const CalendarYear& y)
{
    Norm total;
    for (int m = 1; m <= 12; ++m) total += monthNorm(y, m);
    return total;
}

const CalendarYear& ProductionCalendar::year(int y)
{
    const auto cached = years_.find(y);
    // The returned reference lives in years_ and stays valid until forget() or saveYear() for that
    // year removes the entry.
    if (cached != years_.end()) return cached->second;

    CalendarYear out;
    const db::Result head = c_.exec(QStringLiteral("select source from accounts_dep.calendar_year where year = $1"), {y});
    const bool stored = head.rows() == 1;
    const QString source = stored ? head.text(0, 0) : QString();
    // A year without a calendar_year row is built from the Labour Code, with stored false, so
    // confirmed() is false.
    if (!stored) {
        out = laborCodeYear(y);
    } else {
        out.year = y;
        out.stored = true;
        out.source = source;
        const db::Result r = c_.exec(QStringLiteral("select to_char(day, 'YYYY-MM-DD'), kind, note from accounts_dep.calendar_day"
                                                    " where day >= make_date($1, 1, 1) and day < make_date($1 + 1, 1, 1)"),
                                     {y});
        for (int i = 0; i < r.rows(); ++i) {
            const QDate d = QDate::fromString(r.text(i, 0), Qt::ISODate);
            // The kind is stored as one letter equal to the enum's value, such as 'H' or 'S'.
            out.days[d] = {DayKind(r.raw(i, 1)[0]), r.text(i, 2)};
        }
    }
    return years_.emplace(y, std::move(out)).first->second;
}

void ProductionCalendar::saveYear(const CalendarYear& y)
{
    db::Transaction tx(c_);
    // two administrators saving the same year: one after the other, never a mixture of both (the
    // server holds the year's row and empties its days)
    c_.execute(QStringLiteral("select accounts_dep.clear_calendar_year($1)"), {y.year});
    // the year's marked days in one statement, as one parameter
    QJsonArray days;
    for (const auto& [d, day] : y.days) {
        // Only marked days of the year itself are written. A Plain entry, or the 1 January
        // sentinel of the next year, would otherwise become a row.
        if (d.year() != y.year || day.kind == DayKind::Plain) continue;
        days.append(QJsonObject{{QStringLiteral("day"), d.toString(Qt::ISODate)},
                                {QStringLiteral("kind"), QString(QChar(char(day.kind)))},
                                {QStringLiteral("note"), day.note}});
    }
    // An empty list skips the insert, but the year row is still written, so the year becomes
    // stored with no marked days.
    if (!days.isEmpty())
        c_.execute(QStringLiteral("insert into accounts_dep.calendar_day(day, kind, note)"
                                  " select day, kind, note from json_to_recordset($1::json) as t(day date, kind char(1), note text)"),
                   {QString::fromUtf8(QJsonDocument(days).toJson(QJsonDocument::Compact))});
    c_.execute(QStringLiteral("insert into accounts_dep.calendar_year(year, source, edited) values ($1, $2, now())"
                              " on conflict (year) do update set source = excluded.source, edited = excluded.edited"),
               {y.year, y.source});
    tx.commit();
    // Dropping the cached year makes the next year() call read back what was committed.
    years_.erase(y.year);
}

// hours(40) is 8 per working day less one per shortened day; 20 working days with one shortened
// gives 160 − 1 = 159.
QString normText(const Norm& n) { return QStringLiteral("Норма: %1 дн., %2 ч").arg(n.workingDays).arg(db::formatGeneral(n.hours(40))); }

} // namespace app
