// A database made by the first release (its schema and demo plant as they were shipped, kept in
// tests/upgrade/release-1) brought up to date by scripts/upgrade-db: nothing it held changes, the
// new tables come with their data, the result is the schema db/schema.sql makes, and a second
// upgrade does nothing. The program started on the old database says what to do.
#include "CalendarFigures.h"

#include "desktop/Desktop.h"
#include "core/SchemaVersion.h"
#include "platform/ui/Dialogs.h"
#include "support/TestDb.h"

#include <QDir>
#include <QProcess>
#include <map>

using namespace app;

namespace testing_support {
namespace {

// Every table's columns, by "schema.table", in their order.
using Columns = std::map<QString, QString>;
Columns tableColumns(db::Connection& c)
{
    Columns out;
    const db::Result r =
        c.exec("select format('%I.%I', table_schema, table_name), string_agg(format('%I', column_name), ', ' order by ordinal_position)"
               "  from information_schema.columns c"
               " where table_schema not in ('pg_catalog', 'information_schema')"
               "   and exists (select 1 from pg_tables t where t.schemaname = c.table_schema and t.tablename = c.table_name)"
               " group by 1");
    for (int i = 0; i < r.rows(); ++i) out[r.text(i, 0)] = r.text(i, 1);
    return out;
}

// Every table's rows as one digest each, by "schema.table", read through the columns given (a column
// an upgrade added to an old table is not its old data).
std::map<QString, QString> tableDigests(db::Connection& c, const Columns& columns)
{
    std::map<QString, QString> out;
    for (const auto& [t, cols] : columns)
        out[t] =
            c.exec((QStringLiteral("select count(*) || ' ' || md5(coalesce(string_agg(x::text, '|' order by x::text), '')) from (select ")
                    + cols + QStringLiteral(" from ") + t + QStringLiteral(") x"))
                       .toUtf8())
                .text(0, 0);
    return out;
}
std::map<QString, QString> tableDigests(db::Connection& c) { return tableDigests(c, tableColumns(c)); }

// The schema as the catalog describes it: columns, indexes, constraints, functions, triggers, and
// the tables' own settings.
QString catalog(db::Connection& c)
{
    const db::Result r = c.exec(R"(
select string_agg(x, E'\n' order by x) from (
  select format('column %s.%s.%s %s %s %s', table_schema, table_name, column_name, data_type, is_nullable, column_default) x
    from information_schema.columns where table_schema not in ('pg_catalog', 'information_schema')
  union all
  select 'index ' || indexdef from pg_indexes where schemaname not in ('pg_catalog', 'information_schema')
  union all
  select format('constraint %s %s', conrelid::regclass, pg_get_constraintdef(oid)) from pg_constraint
   where connamespace::regnamespace::text not in ('pg_catalog', 'information_schema')
  union all
  select format('function %s', p.oid::regprocedure) from pg_proc p
   where pronamespace::regnamespace::text not in ('pg_catalog', 'information_schema')
  union all
  select 'trigger ' || pg_get_triggerdef(oid) from pg_trigger where not tgisinternal
  union all
  select format('options %s %s', oid::regclass, reloptions) from pg_class
   where reloptions is not null and relnamespace::regnamespace::text not in ('pg_catalog', 'information_schema')
  union all
  select format('row rules %s %s %s', oid::regclass, relrowsecurity, array(select unnest(relacl)::text order by 1)) from pg_class
   where relkind in ('r', 'v') and relnamespace::regnamespace::text not in ('pg_catalog', 'information_schema')
  union all
  select format('policy %s.%s %s %s %s', schemaname, tablename, policyname, cmd, qual) from pg_policies
  union all
  select format('function rights %s %s %s', p.oid::regprocedure, p.prosecdef, p.proacl) from pg_proc p
   where pronamespace::regnamespace::text not in ('pg_catalog', 'information_schema')
) s)");
    return r.text(0, 0);
}

class SchemaUpgradeTest : public DbTest {
protected:
    QString templateName() const override { return QStringLiteral("orbis_release1"); }

    // scripts/upgrade-db on the test's database; its output.
    // `to`: the version to stop at (0: the newest); `name`: another database than the test's.
    QString upgrade(int to = 0, const QString& name = QString())
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        if (to > 0) {
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("UPGRADE_TO"), QString::number(to));
            p.setProcessEnvironment(env);
        }
        p.start(QStringLiteral(ORBIS_SOURCE_DIR "/scripts/upgrade-db"),
                {QStringLiteral("-h"), clusterHost(), QStringLiteral("-p"), clusterPort(), QStringLiteral("-U"), clusterUser(),
                 QStringLiteral("-d"), name.isEmpty() ? database->name() : name});
        EXPECT_TRUE(p.waitForFinished(120000));
        const QString out = QString::fromUtf8(p.readAll());
        EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
        return out;
    }
};

TEST_F(SchemaUpgradeTest, AnOldDatabaseGetsTheCalendarAndLosesNothing)
{
    ASSERT_EQ(databaseSchemaVersion(conn), 1) << "the first release recorded no version";
    const Columns oldColumns = tableColumns(conn);
    const std::map<QString, QString> before = tableDigests(conn, oldColumns);
    ASSERT_GT(scalarInt(QStringLiteral("select count(*) from accounts_dep.smena")), 0) << "the demo plant is there";

    const QString out = upgrade();
    EXPECT_TRUE(out.contains(QStringLiteral("002-production-calendar.sql: выполнено"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("003-plant-settings.sql: выполнено"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("007-shop-floor.sql: выполнено"))) << out.toStdString();
    EXPECT_EQ(databaseSchemaVersion(conn), kSchemaVersion);

    const std::map<QString, QString> afterOld = tableDigests(conn, oldColumns);
    for (const auto& [table, digest] : before) {
        ASSERT_TRUE(afterOld.count(table)) << table.toStdString();
        EXPECT_EQ(afterOld.at(table), digest) << table.toStdString() << " changed";
    }
    EXPECT_EQ(scalarText(QStringLiteral("select string_agg(distinct staff_position, ',') from accounts_dep.person")), QString())
        << "the workers saved before have no position yet";
    ProductionCalendar calendar(conn);
    expectPublishedFigures(calendar);
    EXPECT_TRUE(calendar.isDayOff(QDate(2026, 11, 4)));

    // the same schema a new database gets from db/schema.sql
    ScratchDatabase fresh(QStringLiteral("orbis_schema"));
    db::Connection freshConn;
    freshConn.setConnectionString(connectionString(fresh.name()));
    freshConn.open();
    { // the lines that differ, each side's own
        const QStringList upgraded = catalog(conn).split(u'\n'), fresh = catalog(freshConn).split(u'\n');
        QStringList onlyUpgraded, onlyFresh;
        for (const QString& l : upgraded)
            if (!fresh.contains(l)) onlyUpgraded << l;
        for (const QString& l : fresh)
            if (!upgraded.contains(l)) onlyFresh << l;
        EXPECT_TRUE(onlyUpgraded.isEmpty() && onlyFresh.isEmpty()) << "upgraded only:\n"
                                                                   << onlyUpgraded.join(u'\n').toStdString() << "\nschema.sql only:\n"
                                                                   << onlyFresh.join(u'\n').toStdString();
    }
    const std::map<QString, QString> after = tableDigests(conn);
    const std::map<QString, QString> freshTables = tableDigests(freshConn);
    for (const char* t : {"accounts_dep.calendar_day", "accounts_dep.calendar_year", "accounts_dep.absence_kind"})
        EXPECT_EQ(after.at(QString::fromLatin1(t)), freshTables.at(QString::fromLatin1(t))) << t;

    // a second upgrade does nothing
    EXPECT_TRUE(upgrade().contains(QStringLiteral("обновлять нечего")));
    EXPECT_EQ(tableDigests(conn), after);
}

// A database in use before 2027 was shipped (brought to version 4 and without the year) gets the
// decree's 2027 from upgrade 6; one whose administrator saved a 2027 of his own keeps it.
TEST_F(SchemaUpgradeTest, The2027CalendarComesToADatabaseInUseAndAnAdministratorsOwnYearStays)
{
    const QString no2027 = QStringLiteral("delete from accounts_dep.calendar_day where day >= '2027-01-01';"
                                          "delete from accounts_dep.calendar_year where year = 2027");
    const QString days2027 =
        QStringLiteral("select string_agg(day || kind || note, ',' order by day) from accounts_dep.calendar_day where day >= '2027-01-01'");

    // as an earlier version of the program left it: version 4, no 2027
    EXPECT_TRUE(upgrade(4).contains(QStringLiteral("004-month-work-at-scale.sql: выполнено")));
    ASSERT_EQ(databaseSchemaVersion(conn), 4);
    exec(no2027);
    EXPECT_TRUE(upgrade().contains(QStringLiteral("006-month-end.sql: выполнено")));
    ProductionCalendar calendar(conn);
    EXPECT_EQ(calendar.year(2027).source, QStringLiteral("Постановление Правительства РФ от 17.09.2026 № 1187"));
    EXPECT_TRUE(calendar.isDayOff(QDate(2027, 11, 5)));
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.absence_kind")), 27);

    // another plant whose administrator saved a 2027 of his own before: the Labour Code's days and a
    // day off of the plant's
    ScratchDatabase other(QStringLiteral("orbis_release1"));
    db::Connection otherConn;
    otherConn.setConnectionString(connectionString(other.name()));
    otherConn.open();
    upgrade(4, other.name());
    otherConn.execute(no2027);
    {
        // saved as that version's calendar window saved a year: its days, then its row
        ProductionCalendar own(otherConn);
        CalendarYear y = own.year(2027);
        y.days[QDate(2027, 1, 11)] = {DayKind::MovedDayOff, QStringLiteral("день завода")};
        for (const auto& [d, day] : y.days)
            if (d.year() == 2027 && day.kind != DayKind::Plain)
                otherConn.execute(QStringLiteral("insert into accounts_dep.calendar_day(day, kind, note) values ($1, $2, $3)"),
                                  {d, QString(QChar(char(day.kind))), day.note});
        otherConn.execute(QStringLiteral("insert into accounts_dep.calendar_year(year, source, edited) values (2027, $1, now())"),
                          {y.source});
    }
    const QString saved = otherConn.exec(days2027.toUtf8()).text(0, 0);
    EXPECT_TRUE(upgrade(0, other.name()).contains(QStringLiteral("006-month-end.sql: выполнено")));
    EXPECT_EQ(otherConn.exec(days2027.toUtf8()).text(0, 0), saved);
    ProductionCalendar own(otherConn);
    EXPECT_FALSE(own.year(2027).confirmed()) << "still the administrator's own";
    EXPECT_TRUE(own.isDayOff(QDate(2027, 1, 11)));
    EXPECT_FALSE(own.isDayOff(QDate(2027, 11, 5))) << "the decree's move is not forced on it";
}

// The records of the open months stored before the save kept what made their prices get it where
// their price is exactly the one the save makes of the calendar's day and their shift, and not the
// other day's; a price that matches neither, and a closed month's record, stay without.
TEST_F(SchemaUpgradeTest, RecordsOfTheOpenMonthsGetTheFactorsTheirPricesWereMadeOf)
{
    upgrade(13); // the tables of version 13; the server's code stays the first release's
    const qint64 op = scalarInt(QStringLiteral("select min(o_id) from accounts_dep.norm where price > 0"));
    const qint64 w = scalarInt(QStringLiteral("select min(id) from accounts_dep.person"));
    // the price the save makes: the lowest norm, x2 on a day off, x1.2 in shift 3, x1.5 in shift 4
    const auto price = [op](bool dayOff, int shift) {
        return QStringLiteral("(select round(min(n.price)::numeric * %1 * %2, 4) from accounts_dep.norm n where n.o_id = %3)::float8")
            .arg(QLatin1String(dayOff ? "2" : "1"), QLatin1String(shift == 3   ? "1.2"
                                                                  : shift == 4 ? "1.5"
                                                                               : "1"))
            .arg(op);
    };
    exec(QStringLiteral("delete from accounts_dep.closed_month"));
    const struct {
        const char* day;
        int shift;
        QString price;
        const char* kept; // price_day_off and price_shift after the upgrade
    } cases[] = {
        {"2026-11-04", 3, price(true, 3), "t 3"}, // a holiday's night
        {"2026-11-05", 4, price(false, 4), "f 4"}, // a weekday's overtime
        {"2026-11-05", 1, price(false, 1) + " + 0.5", ""}, // a price the save did not make
        {"2026-11-06", 2, price(true, 2), ""}, // a day-off price on a working day: not the calendar's
        {"2026-10-05", 1, price(false, 1), ""}, // a closed month's
    };
    for (const auto& c : cases)
        exec(QStringLiteral("insert into accounts_dep.smena (data, smena, w_id, i_id, o_id, kol_vo, brak, cena, time, color, ok)"
                            " select '%1', %2, %3, i_id, id, 1, 0, %4, 1, 0, 'no' from accounts_dep.oper where id = %5")
                 .arg(QString::fromLatin1(c.day))
                 .arg(c.shift)
                 .arg(w)
                 .arg(c.price)
                 .arg(op));
    exec(QStringLiteral("insert into accounts_dep.closed_month (year, month) values (2026, 10)"));
    upgrade();
    for (const auto& c : cases)
        EXPECT_EQ(scalarText(QStringLiteral("select concat_ws(' ', price_day_off, price_shift) from accounts_dep.smena"
                                            " where w_id = %1 and data = '%2' and smena = %3 and o_id = %4")
                                 .arg(w)
                                 .arg(QString::fromLatin1(c.day))
                                 .arg(c.shift)
                                 .arg(op)),
                  QString::fromLatin1(c.kept))
            << c.day << " shift " << c.shift;
}

// The server's code comes again from db/code.sql when it differs from what the database last got
// (here a function lost by hand and an older checksum), in one go, and only for a superuser; with
// nothing changed a run does nothing.
TEST_F(SchemaUpgradeTest, TheServersCodeIsLoadedAgainWhenItDiffers)
{
    upgrade();
    const QString builds = QStringLiteral("select count(*) from pg_proc where proname = 'builds_seen'");
    exec(QStringLiteral("drop function accounts_dep.builds_seen()"));
    EXPECT_TRUE(upgrade().contains(QStringLiteral("обновлять нечего"))) << "the files are what the database last got";
    EXPECT_EQ(scalarInt(builds), 0);

    exec(QStringLiteral("update accounts_dep.server_code set checksum = 'older'"));
    { // an administrator's login may not load it: it changes roles and rights
        const auto [login, word] = wordLogin(As::Admin);
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PGPASSWORD"), word);
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(ORBIS_SOURCE_DIR "/scripts/upgrade-db"),
                {QStringLiteral("-h"), clusterHost(), QStringLiteral("-p"), clusterPort(), QStringLiteral("-U"), login,
                 QStringLiteral("-d"), database->name()});
        ASSERT_TRUE(p.waitForFinished(120000));
        const QString out = QString::fromUtf8(p.readAll());
        EXPECT_EQ(p.exitCode(), 2) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("запустите от суперпользователя"))) << out.toStdString();
        EXPECT_EQ(scalarInt(builds), 0);
    }
    EXPECT_TRUE(upgrade().contains(QStringLiteral("код сервера загружен заново")));
    EXPECT_EQ(scalarInt(builds), 1);
    EXPECT_NE(scalarText(QStringLiteral("select checksum from accounts_dep.server_code")), QStringLiteral("older"));
    EXPECT_TRUE(upgrade().contains(QStringLiteral("обновлять нечего")));
}

TEST_F(SchemaUpgradeTest, TheProgramSaysPlainlyThatItsDatabaseIsOld)
{
    ui::Dialogs::Recorder rec;
    int exitCode = -1;
    {
        Desktop desktop(conn.connectionString(), [&](int code) { exitCode = code; });
        EXPECT_TRUE(desktop.terminated());
        EXPECT_EQ(desktop.exitCode(), 3);
    }
    ASSERT_EQ(rec.shown.size(), 1u) << rec.texts().toStdString();
    EXPECT_TRUE(rec.shown[0].text.startsWith(
        QStringLiteral("База данных устарела: её схема версии 1, а этой версии программы нужна схема версии %1.").arg(kSchemaVersion)))
        << rec.shown[0].text.toStdString();
    EXPECT_TRUE(rec.shown[0].text.contains(QStringLiteral("scripts/upgrade-db")));
    EXPECT_EQ(rec.shown[0].icon, ui::Icon::Stop);
    EXPECT_EQ(exitCode, 3);
}

// The version the program needs, the one db/schema.sql records and the newest upgrade script agree.
TEST(SchemaVersion, ProgramSchemaAndUpgradesAgree)
{
    const QStringList scripts =
        QDir(QStringLiteral(ORBIS_SOURCE_DIR "/db/upgrades")).entryList({QStringLiteral("[0-9][0-9][0-9]-*.sql")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(scripts.isEmpty());
    EXPECT_EQ(scripts.last().left(3).toInt(), kSchemaVersion);
    // numbered from 2 upwards without gaps
    for (int i = 0; i < scripts.size(); ++i) EXPECT_EQ(scripts[i].left(3).toInt(), i + 2) << scripts[i].toStdString();
    // no upgrade reads a file of the server's code, which keeps changing after it
    QFile code(QStringLiteral(ORBIS_SOURCE_DIR "/db/code.sql"));
    ASSERT_TRUE(code.open(QIODevice::ReadOnly));
    const QStringList codeLines = QString::fromUtf8(code.readAll()).split(u'\n');
    for (const QString& script : scripts) {
        QFile f(QStringLiteral(ORBIS_SOURCE_DIR "/db/upgrades/") + script);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(f.readAll());
        for (const QString& line : codeLines)
            if (line.startsWith(QStringLiteral("\\ir ")))
                EXPECT_FALSE(text.contains(QStringLiteral("../") + line.mid(4))) << script.toStdString() << " reads " << line.toStdString();
    }
    QFile schema(QStringLiteral(ORBIS_SOURCE_DIR "/db/schema.sql"));
    ASSERT_TRUE(schema.open(QIODevice::ReadOnly));
    EXPECT_TRUE(
        QString::fromUtf8(schema.readAll())
            .contains(
                QStringLiteral("insert into accounts_dep.schema_version (version, note) values (%1, 'schema.sql');").arg(kSchemaVersion)));
}

} // namespace
} // namespace testing_support
