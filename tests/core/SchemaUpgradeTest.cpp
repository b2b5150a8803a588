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

// Every table's rows as one digest each, by "schema.table".
std::map<QString, QString> tableDigests(db::Connection& c)
{
    std::map<QString, QString> out;
    const db::Result tables = c.exec("select format('%I.%I', schemaname, tablename) from pg_tables"
                                     " where schemaname not in ('pg_catalog', 'information_schema') order by 1");
    for (int i = 0; i < tables.rows(); ++i) {
        const QString t = tables.text(i, 0);
        out[t] = c.exec((QStringLiteral("select count(*) || ' ' || md5(coalesce(string_agg(x::text, '|' order by x::text), '')) from ") + t
                         + QStringLiteral(" x"))
                            .toUtf8())
                     .text(0, 0);
    }
    return out;
}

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
  select format('row rules %s %s %s', oid::regclass, relrowsecurity, relacl) from pg_class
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
    QString upgrade()
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(ORBIS_SOURCE_DIR "/scripts/upgrade-db"),
                {QStringLiteral("-h"), clusterHost(), QStringLiteral("-p"), clusterPort(), QStringLiteral("-U"), clusterUser(),
                 QStringLiteral("-d"), database->name()});
        EXPECT_TRUE(p.waitForFinished(120000));
        const QString out = QString::fromUtf8(p.readAll());
        EXPECT_EQ(p.exitCode(), 0) << out.toStdString();
        return out;
    }
};

TEST_F(SchemaUpgradeTest, AnOldDatabaseGetsTheCalendarAndLosesNothing)
{
    ASSERT_EQ(databaseSchemaVersion(conn), 1) << "the first release recorded no version";
    const std::map<QString, QString> before = tableDigests(conn);
    ASSERT_GT(scalarInt(QStringLiteral("select count(*) from accounts_dep.smena")), 0) << "the demo plant is there";

    const QString out = upgrade();
    EXPECT_TRUE(out.contains(QStringLiteral("002-production-calendar.sql: выполнено"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("003-plant-settings.sql: выполнено"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("007-shop-floor.sql: выполнено"))) << out.toStdString();
    EXPECT_EQ(databaseSchemaVersion(conn), kSchemaVersion);

    const std::map<QString, QString> after = tableDigests(conn);
    for (const auto& [table, digest] : before) {
        ASSERT_TRUE(after.count(table)) << table.toStdString();
        EXPECT_EQ(after.at(table), digest) << table.toStdString() << " changed";
    }
    ProductionCalendar calendar(conn);
    expectPublishedFigures(calendar);
    EXPECT_TRUE(calendar.isDayOff(QDate(2026, 11, 4)));

    // the same schema a new database gets from db/schema.sql
    ScratchDatabase fresh(QStringLiteral("orbis_schema"));
    db::Connection freshConn;
    freshConn.setConnectionString(connectionString(fresh.name()));
    freshConn.open();
    EXPECT_EQ(catalog(conn), catalog(freshConn));
    const std::map<QString, QString> freshTables = tableDigests(freshConn);
    for (const char* t : {"accounts_dep.calendar_day", "accounts_dep.calendar_year"})
        EXPECT_EQ(after.at(QString::fromLatin1(t)), freshTables.at(QString::fromLatin1(t))) << t;

    // a second upgrade does nothing
    EXPECT_TRUE(upgrade().contains(QStringLiteral("обновлять нечего")));
    EXPECT_EQ(tableDigests(conn), after);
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
    EXPECT_TRUE(rec.shown[0].text.startsWith(QStringLiteral("База данных устарела: её схема версии 1, а этой версии программы нужна схема версии %1.")
                                                 .arg(kSchemaVersion)))
        << rec.shown[0].text.toStdString();
    EXPECT_TRUE(rec.shown[0].text.contains(QStringLiteral("scripts/upgrade-db")));
    EXPECT_EQ(rec.shown[0].icon, ui::Icon::Stop);
    EXPECT_EQ(exitCode, 3);
}

// The version the program needs, the one db/schema.sql records and the newest upgrade script agree.
TEST(SchemaVersion, ProgramSchemaAndUpgradesAgree)
{
    const QStringList scripts = QDir(QStringLiteral(ORBIS_SOURCE_DIR "/db/upgrades")).entryList({QStringLiteral("[0-9][0-9][0-9]-*.sql")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(scripts.isEmpty());
    EXPECT_EQ(scripts.last().left(3).toInt(), kSchemaVersion);
    // Upgrades 5 and 6 come with the branches of personal accounts and of the month's end, which
    // this one was started beside; take them out of this list when they are merged.
    const QList<int> comingWithOtherBranches = {5, 6};
    int expected = 2;
    for (const QString& s : scripts) {
        while (comingWithOtherBranches.contains(expected)) ++expected;
        EXPECT_EQ(s.left(3).toInt(), expected++) << "numbered without gaps from 2";
    }
    QFile schema(QStringLiteral(ORBIS_SOURCE_DIR "/db/schema.sql"));
    ASSERT_TRUE(schema.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(schema.readAll())
                    .contains(QStringLiteral("insert into accounts_dep.schema_version (version, note) values (%1, 'schema.sql');").arg(kSchemaVersion)));
}

} // namespace
} // namespace testing_support
