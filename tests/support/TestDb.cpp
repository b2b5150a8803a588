/*
 * Gives each test its own database, copied from a template on the test cluster that environment
 * variables point to, together with the connection strings to reach it. ScratchDatabase creates
 * the copy under a unique name and drops it when destroyed. DbTest::SetUp makes one and opens conn
 * on it as the cluster user. as() opens one connection per program role on first use and keeps it.
 * TearDown clears the role connections, then closes conn, then drops the database, so none of the
 * test's own sessions are still open when the drop runs.
 */
#include "TestDb.h"

#include "platform/db/DbError.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <atomic>
#include <cstdlib>
#include <unistd.h>

namespace testing_support {

namespace {

QString env(const char* name, const char* fallback)
{
    // A variable set to an empty string counts as unset.
    const char* v = std::getenv(name);
    return QString::fromLocal8Bit(v && *v ? v : fallback);
}

// Runs a statement on the cluster's maintenance database.
void admin(const QString& sql)
{
    // Each call opens its own connection to the maintenance database, because PostgreSQL cannot
    // create from or drop a database that the connection itself is using.
    db::Connection c;
    c.setConnectionString(connectionString(QStringLiteral("postgres")));
    c.open();
    c.execute(sql);
}

// CREATE DATABASE ... TEMPLATE copies the tables, not the database's own settings
// (the day-first date style the schema sets): carry those over as well.
void copySettings(const QString& from, const QString& to)
{
    db::Connection c;
    c.setConnectionString(connectionString(QStringLiteral("postgres")));
    c.open();
    // setrole = 0 keeps the settings made for the database as a whole, not those made for a single
    // role; unnest yields one "name=value" text per row.
    const db::Result r =
        c.exec(QStringLiteral("select unnest(s.setconfig) from pg_db_role_setting s join pg_database d on d.oid = s.setdatabase"
                              " where d.datname = '%1' and s.setrole = 0")
                   .arg(from)
                   .toUtf8());
    for (int i = 0; i < r.rows(); ++i) {
        const QString kv = r.text(i, 0);
        // section splits at the first '=' only, so "DateStyle=ISO, DMY" gives the name DateStyle
        // and the value "ISO, DMY".
        c.execute(QStringLiteral("ALTER DATABASE %1 SET %2 TO '%3'").arg(to, kv.section(u'=', 0, 0), kv.section(u'=', 1)));
    }
}

} // namespace

QString clusterPort()
{
    const QString p = env("ORBIS_TEST_PGPORT", "");
    // With no port set, the current test is marked failed, but a port is still returned so that
    // the connection string can be built and the test fails on connecting.
    if (p.isEmpty()) {
        ADD_FAILURE() << "No test cluster: run the suite through ./test (it starts PostgreSQL and sets ORBIS_TEST_PGPORT).";
        return QStringLiteral("1");
    }
    return p;
}
QString clusterHost() { return env("ORBIS_TEST_PGHOST", "127.0.0.1"); }
QString clusterUser() { return env("ORBIS_TEST_PGUSER", "postgres"); }

QString connectionString(const QString& database)
{
    // The cluster user connects with an empty password.
    return QStringLiteral("DRIVER={PostgreSQL UNICODE};DATABASE=%1;SERVER=%2;PORT=%3;UID=%4;PWD=;SSLmode=disable;")
        .arg(database, clusterHost(), clusterPort(), clusterUser());
}

QString connectionStringAs(const QString& database, const QString& user, const QString& password)
{
    return QStringLiteral("DRIVER={PostgreSQL UNICODE};DATABASE=%1;SERVER=%2;PORT=%3;UID=%4;PWD=%5;SSLmode=disable;")
        .arg(database, clusterHost(), clusterPort(), user, password);
}

QString connectionStringWithoutLogin(const QString& database)
{
    // UID and PWD are left out altogether.
    return QStringLiteral("DRIVER={PostgreSQL UNICODE};DATABASE=%1;SERVER=%2;PORT=%3;SSLmode=disable;")
        .arg(database, clusterHost(), clusterPort());
}

ScratchDatabase::ScratchDatabase(const QString& templ)
{
    // The process id and the counter keep names apart across parallel processes and within one.
    // The test name is lowercased and each character outside [a-z0-9_] becomes "_", which matters
    // because unquoted identifiers fold to lower case. In process 4242, the first test named "Adds
    // Record" gives t4242_0_adds_record.
    static std::atomic<int> counter{0};
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    QString test = info ? QString::fromLatin1(info->name()).toLower() : QStringLiteral("x");
    test.replace(QRegularExpression(QStringLiteral("[^a-z0-9_]")), QStringLiteral("_"));
    name_ = QStringLiteral("t%1_%2_%3").arg(getpid()).arg(counter++).arg(test.left(30));
    admin(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name_, templ));
    copySettings(templ, name_);
    // a copy does not carry who may connect to it: the same as its template's
    db::Connection c;
    c.setConnectionString(connectionString(name_));
    c.open();
    // to_regprocedure returns null instead of raising an error when the function is absent, so
    // templates without it are copied unchanged.
    if (c.exec("select to_regprocedure('accounts_dep.secure_database()') is not null").boolean(0, 0))
        c.exec("select accounts_dep.secure_database()");
}

ScratchDatabase::~ScratchDatabase()
{
    // A destructor must not throw, so a failed drop is swallowed.
    try {
        admin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
    } catch (const db::DbError&) {
        // the cluster goes away with the run
    }
}

void DbTest::SetUp()
{
    database = std::make_unique<ScratchDatabase>(templateName());
    conn.setConnectionString(connectionString(database->name()));
    conn.open();
}

std::pair<QString, QString> wordLogin(As role)
{
    // Each role maps to its own login pair; a value outside the switch gives an empty pair.
    switch (role) {
    case As::Admin:
        return {QStringLiteral("orbis_word_admin1"), QStringLiteral("57302614")};
    case As::Analyst:
        return {QStringLiteral("orbis_word_analyst"), QStringLiteral("planer")};
    case As::Foreman:
        return {QStringLiteral("orbis_word_foreman"), QStringLiteral("brigade")};
    case As::Warehouse:
        return {QStringLiteral("orbis_word_warehouse"), QStringLiteral("depot")};
    }
    return {};
}

db::Connection& DbTest::as(As role)
{
    // operator[] adds an empty slot the first time a role is asked for; that connection is then
    // opened once and reused for the rest of the test.
    std::unique_ptr<db::Connection>& c = roles_[role];
    if (!c) {
        const auto [login, password] = wordLogin(role);
        c = std::make_unique<db::Connection>();
        c->setConnectionString(connectionStringAs(database->name(), login, password));
        c->open();
    }
    return *c;
}

void DbTest::TearDown()
{
    roles_.clear();
    conn.close();
    database.reset();
}

void DbTest::exec(const QString& sql) { conn.execute(sql); }

// Reads the first cell as text and converts it; no rows, or text that is not a number, gives 0.
qint64 DbTest::scalarInt(const QString& sql, const QVariantList& params) { return scalarText(sql, params).toLongLong(); }

QString DbTest::scalarText(const QString& sql, const QVariantList& params)
{
    // Without parameters the SQL is sent as plain bytes; with them it runs as a parameterized
    // statement.
    const db::Result r = params.isEmpty() ? conn.exec(sql.toUtf8()) : conn.exec(sql, params);
    return r.rows() > 0 ? r.text(0, 0) : QString();
}

} // namespace testing_support
