/*
 * Reads a production-calendar XML file into a CalendarYear and checks it as it goes, stopping at
 * the first error with its line number. A first pass over the elements collects the year, the
 * holiday titles and the file's days. A second pass turns the days' numeric types into calendar
 * kinds and notes, resolving holiday ids and moved days. calendarChanges then lists, day by day,
 * how a year read this way differs from the one held before.
 */
#include "CalendarFile.h"

#include <QFileInfo>
#include <QXmlStreamReader>
#include <map>

namespace app {

namespace {

const char* const kWeekDays[] = {"пн", "вт", "ср", "чт", "пт", "сб", "вс"};

// A day of the file as written, before it is turned into the calendar's kinds.
struct FileDay {
    int type = 0; // 1 day off, 2 shortened, 3 working
    QString holiday; // h, the holiday's id
    QDate from; // f: the day off was moved from there
    qint64 line = 0;
};

// "MM.DD" of the year; invalid when it is no date of that year.
QDate monthDay(const QString& text, int year)
{
    // Both parts must be exactly two characters, so "5.9" is refused. A month or day outside the
    // calendar, such as "02.30", yields an invalid QDate.
    const QStringList parts = text.trimmed().split(u'.');
    if (parts.size() != 2 || parts[0].size() != 2 || parts[1].size() != 2) return {};
    bool okMonth = false, okDay = false;
    const int month = parts[0].toInt(&okMonth), day = parts[1].toInt(&okDay);
    if (!okMonth || !okDay) return {};
    return QDate(year, month, day);
}

// The state a day has in a year, as the calendar window's legend names it.
QString state(const CalendarYear& y, const QDate& d)
{
    // Holiday is tested before isDayOff because holidays are days off too; this order picks the
    // legend word.
    if (y.kind(d) == DayKind::Holiday) return QStringLiteral("праздничный");
    if (y.isDayOff(d)) return QStringLiteral("выходной");
    if (y.isShortened(d)) return QStringLiteral("сокращённый");
    return QStringLiteral("рабочий");
}

} // namespace

std::optional<CalendarYear> readCalendarFile(const QByteArray& xml, const QString& fileName, QString* error)
{
    QXmlStreamReader r(xml);
    // Every failure sets the message only when a place for it was given, and returns no year.
    auto fail = [&](qint64 line, const QString& what) -> std::optional<CalendarYear> {
        if (error) *error = QStringLiteral("строка %1: %2").arg(line).arg(what);
        return std::nullopt;
    };

    if (xml.trimmed().isEmpty()) return fail(1, QStringLiteral("файл пуст"));
    int year = 0;
    QString made; // the date the file was made, "DD.MM.YYYY"
    std::map<QString, QString> holidays; // id → title
    std::map<QDate, FileDay> days;
    bool sawDays = false;
    while (!r.atEnd()) {
        // Only start elements matter; text, comments and end elements are passed over.
        if (r.readNext() != QXmlStreamReader::StartElement) continue;
        const QString name = r.name().toString();
        // A year of 0 means <calendar> has not been seen yet, so the first element must be it.
        if (year == 0) {
            if (name != u"calendar")
                return fail(r.lineNumber(), QStringLiteral("ожидался производственный календарь <calendar>, а стоит <%1>").arg(name));
            bool ok = false;
            year = r.attributes().value(QLatin1String("year")).toInt(&ok);
            if (!ok || year < 1990 || year > 2200)
                return fail(r.lineNumber(), QStringLiteral("у <calendar> нет года (year) или он не число от 1990 до 2200"));
            const QStringList date = r.attributes().value(QLatin1String("date")).toString().split(u'.');
            // The attribute's three dot-separated parts are reversed, so a year-first date is
            // shown day first.
            if (date.size() == 3) made = QStringLiteral("%1.%2.%3").arg(date[2], date[1], date[0]);
            continue; // its children: holidays and days
        }
        // Container elements are entered rather than skipped, so their children are read next.
        // Only a <days> container counts toward sawDays.
        if (name == u"holidays" || name == u"days") {
            sawDays = sawDays || name == u"days";
            continue;
        }
        if (name == u"holiday") {
            const QString id = r.attributes().value(QLatin1String("id")).toString().trimmed();
            if (id.isEmpty()) return fail(r.lineNumber(), QStringLiteral("у праздника нет номера (id)"));
            holidays[id] = r.attributes().value(QLatin1String("title")).toString().trimmed();
        } else if (name == u"day") {
            const qint64 line = r.lineNumber();
            const QString d = r.attributes().value(QLatin1String("d")).toString();
            const QDate date = monthDay(d, year);
            if (!date.isValid()) return fail(line, QStringLiteral("день «%1»: такой даты (ММ.ДД) в %2 году нет").arg(d).arg(year));
            if (days.count(date)) return fail(line, QStringLiteral("день «%1» записан второй раз").arg(d));
            FileDay day;
            day.line = line;
            bool ok = false;
            day.type = r.attributes().value(QLatin1String("t")).toInt(&ok);
            if (!ok || day.type < 1 || day.type > 3)
                return fail(line, QStringLiteral("день «%1»: тип t должен быть 1 (выходной), 2 (сокращённый) или 3 (рабочий), а стоит «%2»")
                                      .arg(d, r.attributes().value(QLatin1String("t")).toString()));
            // Type 3 makes a weekend day a working day, so it is refused on a weekday.
            if (day.type == 3 && !isSaturdayOrSunday(date))
                return fail(line, QStringLiteral("день «%1»: тип 3 (рабочий выходной) стоит на будний день").arg(d));
            day.holiday = r.attributes().value(QLatin1String("h")).toString().trimmed();
            if (!day.holiday.isEmpty() && day.type != 1)
                return fail(line, QStringLiteral("день «%1»: праздник (h) может быть только выходным днём (t=1)").arg(d));
            const QString from = r.attributes().value(QLatin1String("f")).toString();
            if (!from.isEmpty()) {
                day.from = monthDay(from, year);
                if (!day.from.isValid())
                    return fail(line, QStringLiteral("день «%1»: даты переноса «%2» в %3 году нет").arg(d, from).arg(year));
            }
            days[date] = day;
        }
        // A <holiday>, a <day> or any unknown element is skipped together with its content. The
        // containers never reach this line, so their children are not skipped.
        r.skipCurrentElement();
    }
    // A parse error ends the loop, since atEnd() then holds, and is reported here with the line
    // where reading stopped.
    if (r.hasError()) return fail(r.lineNumber(), QStringLiteral("файл не читается как XML: %1").arg(r.errorString()));
    if (year == 0) return fail(r.lineNumber(), QStringLiteral("в файле нет производственного календаря <calendar>"));
    if (!sawDays) return fail(r.lineNumber(), QStringLiteral("в календаре нет дней <days>"));

    // the day a moved day off went to, by the day it was moved from
    std::map<QDate, QDate> movedTo;
    for (const auto& [date, day] : days)
        if (day.from.isValid()) movedTo[day.from] = date;
    auto movedNote = [&](const QDate& d, const QString& plain, const QString& moved) {
        const auto to = movedTo.find(d);
        return to == movedTo.end() ? plain : moved.arg(dayAndMonth(to->second));
    };

    CalendarYear out;
    out.year = year;
    out.stored = true;
    out.source =
        QStringLiteral("Файл «%1»").arg(QFileInfo(fileName).fileName()) + (made.isEmpty() ? QString() : QStringLiteral(" от ") + made);
    // Holiday ids are resolved only after the whole file is read, so <holidays> may come after
    // <days>.
    for (const auto& [date, day] : days) {
        switch (day.type) {
        case 1:
            if (!day.holiday.isEmpty()) {
                const auto h = holidays.find(day.holiday);
                if (h == holidays.end())
                    return fail(day.line, QStringLiteral("день «%1»: праздника с номером %2 в списке <holidays> нет")
                                              .arg(date.toString(QStringLiteral("MM.dd")), day.holiday));
                out.days[date] = {DayKind::Holiday, h->second};
            } else if (!isSaturdayOrSunday(date)) {
                out.days[date] = {DayKind::MovedDayOff, day.from.isValid() ? QStringLiteral("перенос с ") + dayAndMonth(day.from)
                                                                           : QStringLiteral("выходной день")};
            }
            break;
        case 2:
            // A shortened weekend day is a worked weekend day; its note names where its day off
            // went when the file records that.
            out.days[date] = {DayKind::Shortened, isSaturdayOrSunday(date)
                                                      ? movedNote(date, QStringLiteral("сокращённый рабочий день"),
                                                                  QStringLiteral("сокращённый рабочий день (перенос выходного на %1)"))
                                                      : QStringLiteral("предпраздничный день")};
            break;
        case 3:
            out.days[date] = {DayKind::MovedWorkday,
                              movedNote(date, QStringLiteral("рабочий день"), QStringLiteral("рабочий день (перенос выходного на %1)"))};
            break;
        }
    }
    return out;
}

QStringList calendarChanges(const CalendarYear& before, const CalendarYear& after)
{
    QStringList out;
    // Every date of the new year is compared by its legend word, so a change of note alone is not
    // listed. A line reads like "4 ноября, сб: выходной → праздничный — День народного единства".
    for (QDate d(after.year, 1, 1); d.year() == after.year; d = d.addDays(1)) {
        const QString was = state(before, d), now = state(after, d);
        if (was == now) continue;
        const QString note = after.note(d);
        out << QStringLiteral("%1, %2: %3 → %4").arg(dayAndMonth(d), QString::fromUtf8(kWeekDays[d.dayOfWeek() - 1]), was, now)
                   + (note.isEmpty() ? QString() : QStringLiteral(" — ") + note);
    }
    return out;
}

} // namespace app
