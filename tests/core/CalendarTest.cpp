// The production calendar: the shipped data against the published figures, the Labour Code's rule
// for a year without a decree, and an edit saved in one transaction and seen by another workstation.
#include "CalendarFigures.h"

#include "core/Calendar.h"
#include "core/CalendarFile.h"
#include "platform/db/DbError.h"
#include "support/TestDb.h"

using namespace app;

namespace testing_support {
namespace {

class CalendarTest : public DbTest {};

TEST_F(CalendarTest, ShippedDataGivesThePublishedMonthsAndYears)
{
    ProductionCalendar calendar(as(As::Admin));
    expectPublishedFigures(calendar);
}

// The server prices a record by its own day off (accounts_dep.is_day_off): the stored years as the
// program reads them, and for a year the plant has not stored the Labour Code's rule, day by day
// the same as the program's.
TEST_F(CalendarTest, TheServersDayOffIsTheProgramsEveryDay)
{
    ProductionCalendar calendar(as(As::Admin));
    db::Connection& c = as(As::Foreman);
    for (const int year : {2007, 2023, 2026, 2027, 2028, 2031, 2034, 2045}) {
        const db::Result r = c.exec(
            QStringLiteral("select to_char(d, 'YYYY-MM-DD'), accounts_dep.is_day_off(d::date), accounts_dep.labor_code_day_off(d::date)"
                           " from generate_series(make_date($1, 1, 1), make_date($1, 12, 31), interval '1 day') d"),
            {year});
        const CalendarYear code = laborCodeYear(year);
        int differences = 0;
        for (int i = 0; i < r.rows(); ++i) {
            const QDate d = QDate::fromString(r.text(i, 0), Qt::ISODate);
            if (r.boolean(i, 1) != calendar.isDayOff(d) && ++differences < 5) ADD_FAILURE() << "is_day_off " << r.text(i, 0).toStdString();
            if (r.boolean(i, 2) != code.isDayOff(d) && ++differences < 5)
                ADD_FAILURE() << "labor_code_day_off " << r.text(i, 0).toStdString();
        }
        EXPECT_EQ(differences, 0) << year;
    }
}

TEST_F(CalendarTest, HolidaysTransfersAndShortenedDays)
{
    ProductionCalendar calendar(as(As::Admin));
    struct Case {
        QDate day;
        bool off, shortened;
        const char* note;
    };
    const Case cases[] = {
        {{2026, 11, 4}, true, false, "День народного единства"}, // a Wednesday
        {{2026, 11, 3}, false, true, "предпраздничный день"}, // the working day before it
        {{2026, 1, 9}, true, false, "перенос с 3 января"}, // a Friday made a day off
        {{2026, 1, 12}, false, false, ""}, // an ordinary Monday
        {{2026, 11, 7}, true, false, ""}, // an ordinary Saturday
        {{2025, 11, 1}, false, true, nullptr}, // a Saturday made working, an hour shorter
        {{2024, 4, 27}, false, false, nullptr}, // a Saturday made working
        {{2024, 12, 28}, false, false, nullptr},
        {{2023, 11, 4}, true, false, "День народного единства"}, // a holiday on a Saturday
        {{2023, 11, 6}, true, false, "перенос с 4 ноября"}, // and its day off on Monday
        {{2007, 1, 8}, true, false, nullptr}, // the first year shipped
        {{2027, 11, 5}, true, false, "перенос с 2 января"}, // the decree of 2027
        {{2027, 12, 31}, true, false, "перенос с 3 января"},
        {{2027, 2, 20}, false, true, nullptr}, // a Saturday made working, an hour shorter
        {{2027, 2, 22}, true, false, "перенос с 20 февраля"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.day.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(calendar.isDayOff(c.day), c.off);
        EXPECT_EQ(calendar.isShortened(c.day), c.shortened);
        if (c.note) {
            EXPECT_EQ(calendar.note(c.day), QString::fromUtf8(c.note));
        }
    }
    for (int y = 2007; y <= 2027; ++y) EXPECT_TRUE(calendar.year(y).confirmed()) << y << " is shipped with its decree";
    EXPECT_EQ(calendar.year(2027).source, QStringLiteral("Постановление Правительства РФ от 17.09.2026 № 1187"));
    EXPECT_EQ(calendar.year(2026).source, QStringLiteral("Постановление Правительства РФ от 24.09.2025 № 1466"));
}

// A year no decree in the data covers: the Labour Code alone, and not confirmed.
TEST(CalendarRule, AYearWithoutADecreeFollowsTheLabourCode)
{
    const CalendarYear y = laborCodeYear(2028);
    EXPECT_FALSE(y.confirmed());
    QStringList days;
    for (const auto& [d, day] : y.days) days << d.toString(QStringLiteral("dd.MM")) + u' ' + QChar(char(day.kind)) + u' ' + day.note;
    EXPECT_EQ(days, (QStringList{
                        "01.01 H Новогодние каникулы",
                        "02.01 H Новогодние каникулы",
                        "03.01 H Новогодние каникулы",
                        "04.01 H Новогодние каникулы",
                        "05.01 H Новогодние каникулы",
                        "06.01 H Новогодние каникулы",
                        "07.01 H Рождество Христово",
                        "08.01 H Новогодние каникулы",
                        "22.02 S предпраздничный день",
                        "23.02 H День защитника Отечества",
                        "07.03 S предпраздничный день",
                        "08.03 H Международный женский день",
                        "01.05 H Праздник Весны и Труда", // a Monday: the day before is a Sunday
                        "08.05 S предпраздничный день",
                        "09.05 H День Победы",
                        "12.06 H День России",
                        "03.11 S предпраздничный день",
                        "04.11 H День народного единства",
                        "06.11 O перенос с 4 ноября", // a Saturday's holiday moves to Monday
                    }));
    // the January holidays on a weekend move only by a decree; before 2013 January had five days
    EXPECT_EQ(laborCodeHolidays(2012).size(), 12u);
    EXPECT_EQ(laborCodeHolidays(2013).size(), 14u);
    const Norm n = yearNorm(y);
    EXPECT_EQ(n.calendarDays, 366) << "a leap year";
    EXPECT_EQ(n.workingDays, 249);
    EXPECT_EQ(n.daysOff, 117);
}

// 2027 as xmlcalendar.ru publishes it (ru/2027/calendar.xml): the same days as the year shipped.
const char* const k2027File = R"(<?xml version="1.0" encoding="UTF-8"?>
<calendar year="2027" lang="ru" date="2026.09.02" country="ru">
    <holidays>
        <holiday id="1" title="Новогодние каникулы"/>
        <holiday id="2" title="Рождество Христово"/>
        <holiday id="3" title="День защитника Отечества"/>
        <holiday id="4" title="Международный женский день"/>
        <holiday id="5" title="Праздник Весны и Труда"/>
        <holiday id="6" title="День Победы"/>
        <holiday id="7" title="День России"/>
        <holiday id="8" title="День народного единства"/>
    </holidays>
    <days>
        <day d="01.01" t="1" h="1"/><day d="01.02" t="1" h="1"/><day d="01.03" t="1" h="1"/><day d="01.04" t="1" h="1"/>
        <day d="01.05" t="1" h="1"/><day d="01.06" t="1" h="1"/><day d="01.07" t="1" h="2"/><day d="01.08" t="1" h="1"/>
        <day d="02.20" t="2"/>
        <day d="02.22" t="1" f="02.20"/>
        <day d="02.23" t="1" h="3"/>
        <day d="03.08" t="1" h="4"/>
        <day d="04.30" t="2"/>
        <day d="05.01" t="1" h="5"/>
        <day d="05.03" t="1" f="05.01"/>
        <day d="05.09" t="1" h="6"/>
        <day d="05.10" t="1" f="05.09"/>
        <day d="06.11" t="2"/>
        <day d="06.12" t="1" h="7"/>
        <day d="06.14" t="1" f="06.12"/>
        <day d="11.03" t="2"/>
        <day d="11.04" t="1" h="8"/>
        <day d="11.05" t="1" f="01.02"/>
        <day d="12.31" t="1" f="01.03"/>
    </days>
</calendar>
)";

TEST_F(CalendarTest, AYearReadFromThePublishedFileIsTheYearShipped)
{
    QString error;
    const std::optional<CalendarYear> y = readCalendarFile(k2027File, QStringLiteral("/tmp/calendar.xml"), &error);
    ASSERT_TRUE(y) << error.toStdString();
    EXPECT_EQ(y->year, 2027);
    EXPECT_EQ(y->source, QStringLiteral("Файл «calendar.xml» от 02.09.2026"));
    ProductionCalendar calendar(as(As::Admin));
    const CalendarYear& shipped = calendar.year(2027);
    for (const auto& [d, day] : shipped.days) {
        EXPECT_EQ(y->kind(d), day.kind) << d.toString(Qt::ISODate).toStdString();
        EXPECT_EQ(y->note(d), day.note) << d.toString(Qt::ISODate).toStdString();
    }
    EXPECT_EQ(y->days.size(), shipped.days.size());
    EXPECT_TRUE(calendarChanges(shipped, *y).isEmpty());
    // against the Labour Code's year: what the decree moved
    EXPECT_EQ(calendarChanges(laborCodeYear(2027), *y),
              (QStringList{"20 февраля, сб: выходной → сокращённый — сокращённый рабочий день (перенос выходного на 22 февраля)",
                           "22 февраля, пн: сокращённый → выходной — перенос с 20 февраля",
                           "5 ноября, пт: рабочий → выходной — перенос с 2 января",
                           "31 декабря, пт: сокращённый → выходной — перенос с 3 января"}));
}

TEST(CalendarFile, AMalformedFileGivesNothingAndSaysWhere)
{
    struct Case {
        const char* xml;
        const char* error;
    };
    const Case cases[] = {
        {"<calendar year=\"2028\">\n<days>\n<day d=\"01.01\" t=\"1\"\n</days></calendar>", "строка 4: файл не читается как XML: "},
        {"<?xml version=\"1.0\"?>\n<html/>", "строка 2: ожидался производственный календарь <calendar>, а стоит <html>"},
        {"<calendar>\n<days/></calendar>", "строка 1: у <calendar> нет года (year) или он не число от 1990 до 2200"},
        {"<calendar year=\"2028\">\n<days>\n<day d=\"02.30\" t=\"1\"/>\n</days></calendar>",
         "строка 3: день «02.30»: такой даты (ММ.ДД) в 2028 году нет"},
        {"<calendar year=\"2028\"><days>\n<day d=\"05.02\" t=\"4\"/></days></calendar>",
         "строка 2: день «05.02»: тип t должен быть 1 (выходной), 2 (сокращённый) или 3 (рабочий), а стоит «4»"},
        {"<calendar year=\"2028\"><days>\n<day d=\"05.02\" t=\"1\"/>\n<day d=\"05.02\" t=\"1\"/></days></calendar>",
         "строка 3: день «05.02» записан второй раз"},
        {"<calendar year=\"2028\"><days>\n<day d=\"05.03\" t=\"3\"/></days></calendar>",
         "строка 2: день «05.03»: тип 3 (рабочий выходной) стоит на будний день"},
        {"<calendar year=\"2028\"><days>\n\n<day d=\"01.01\" t=\"1\" h=\"1\"/></days></calendar>",
         "строка 3: день «01.01»: праздника с номером 1 в списке <holidays> нет"},
        {"<calendar year=\"2028\"><holidays/></calendar>", "строка 1: в календаре нет дней <days>"},
        {"", "строка 1: файл пуст"},
    };
    for (const Case& c : cases) {
        QString error;
        EXPECT_FALSE(readCalendarFile(c.xml, QStringLiteral("x.xml"), &error)) << c.xml;
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.error))) << error.toStdString() << "\n  for " << c.xml;
    }
}

TEST_F(CalendarTest, AnEditIsSavedInOneTransactionAndSeenByAnotherWorkstation)
{
    ProductionCalendar here(as(As::Admin));
    db::Connection otherConn;
    otherConn.setConnectionString(conn.connectionString());
    otherConn.open();
    ProductionCalendar other(otherConn);
    ASSERT_TRUE(other.isDayOff(QDate(2026, 11, 4))); // read and kept

    CalendarYear y = here.year(2026);
    y.days[QDate(2026, 11, 4)] = {DayKind::Shortened, QStringLiteral("рабочий по приказу")};
    y.days[QDate(2026, 11, 7)] = {DayKind::MovedWorkday, QStringLiteral("рабочая суббота")};
    here.saveYear(y);
    EXPECT_FALSE(here.isDayOff(QDate(2026, 11, 4))) << "the workstation that saved reads it at once";
    EXPECT_TRUE(other.isDayOff(QDate(2026, 11, 4))) << "another keeps what it read till its next refresh";
    other.forget();
    EXPECT_FALSE(other.isDayOff(QDate(2026, 11, 4)));
    EXPECT_FALSE(other.isDayOff(QDate(2026, 11, 7)));
    EXPECT_EQ(other.note(QDate(2026, 11, 4)), QStringLiteral("рабочий по приказу"));
    EXPECT_EQ(other.year(2026).source, QStringLiteral("Постановление Правительства РФ от 24.09.2025 № 1466")) << "the source stays";
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.calendar_year where year=2026 and edited is not null")), 1);

    // a save that fails halfway leaves the year as it was
    const QString before =
        scalarText(QStringLiteral("select string_agg(day || kind || note, ',' order by day) from accounts_dep.calendar_day"));
    exec(QStringLiteral(
        "create function pg_temp.refuse() returns trigger language plpgsql as $$ begin raise exception 'календарь закрыт'; end $$;"
        "create trigger refuse before insert or update on accounts_dep.calendar_year for each row execute function pg_temp.refuse()"));
    y.days.erase(QDate(2026, 11, 7));
    y.days[QDate(2026, 12, 30)] = {DayKind::MovedDayOff, QStringLiteral("выходной")};
    EXPECT_THROW(here.saveYear(y), db::DbError);
    EXPECT_EQ(scalarText(QStringLiteral("select string_agg(day || kind || note, ',' order by day) from accounts_dep.calendar_day")),
              before);

    // a year not in the data is saved as the administrator's own, still unconfirmed
    exec(QStringLiteral("drop trigger refuse on accounts_dep.calendar_year"));
    CalendarYear next = here.year(2028);
    next.days[QDate(2028, 1, 10)] = {DayKind::MovedDayOff, QStringLiteral("перенос с 1 января")};
    here.saveYear(next);
    other.forget();
    EXPECT_TRUE(other.year(2028).stored);
    EXPECT_FALSE(other.year(2028).confirmed());
    EXPECT_TRUE(other.isDayOff(QDate(2028, 1, 10)));
    EXPECT_TRUE(other.isDayOff(QDate(2028, 11, 6))) << "the Labour Code's days came with it";
}

} // namespace
} // namespace testing_support
