// Opening the connection from the program's ODBC-style string.
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "support/TestDb.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace db;

TEST(Connection, ReadsOnlyTheKeywordsThatReachTheServer)
{
    const ConnectionSettings s = ConnectionSettings::fromOdbc(
        QStringLiteral("DRIVER={PostgreSQL UNICODE};DATABASE=orbis_erp;SERVER=10.0.0.5;PORT=5433;UID=sys;PWD=vexmolt;SSLmode=allow;"
                       "ReadOnly=0;Protocol=7.4;Fetch=100;ExtraSysTablePrefixes=;D6=-101;XaOpt=1"));
    EXPECT_EQ(s.database, QStringLiteral("orbis_erp"));
    EXPECT_EQ(s.server, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(s.port, QStringLiteral("5433"));
    EXPECT_EQ(s.user, QStringLiteral("sys"));
    EXPECT_EQ(s.password, QStringLiteral("vexmolt"));
    EXPECT_EQ(s.sslMode, QStringLiteral("allow"));
    EXPECT_FALSE(s.libpqConnInfo().contains(QStringLiteral("Fetch")));
    EXPECT_TRUE(s.libpqConnInfo().contains(QStringLiteral("connect_timeout=5")));
}

TEST(Connection, TlsToAnotherMachineIsRequiredAndTheServersNameCheckedWhereARootIsNamed)
{
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("root.crt"));
    QFile f(root);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    qputenv("PGSSLROOTCERT", dir.filePath(QStringLiteral("none.crt")).toLocal8Bit());
    struct Case {
        const char* string;
        const char* mode;
    };
    const Case cases[] = {
        {"SERVER=127.0.0.1;SSLmode=disable", "disable"}, // this machine: as the string says
        {"SERVER=10.0.0.5;SSLmode=disable", "require"}, // another: never in the clear
        {"SERVER=10.0.0.5;SSLROOTCERT=@", "verify-full"}, // its name checked
        {"SERVER=10.0.0.5;SSLROOTCERT=/etc/orbis-tabel/typo.crt", "verify-full"}, // a missing root fails, never downgrades
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.string).replace(u'@', root);
        EXPECT_EQ(ConnectionSettings::fromOdbc(text).effectiveSslMode(), QString::fromUtf8(c.mode)) << c.string;
    }
    qunsetenv("PGSSLROOTCERT");
}

TEST(Connection, FailuresCarryTheReason)
{
    Connection c;
    c.setConnectionString(testing_support::connectionString(QStringLiteral("no_such_database")));
    try {
        c.open();
        FAIL();
    } catch (const DbError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("no_such_database"))) << e.message().toStdString();
    }
    EXPECT_FALSE(c.connected());
    EXPECT_THROW(c.execute(QStringLiteral("select 1")), DbError);
}

TEST(Connection, GivesUpOnASilentServerAfterFiveSeconds)
{
    // a socket that takes the connection into its backlog and never answers
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(s, 4), 0);
    socklen_t len = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    Connection c;
    c.setConnectionString(QStringLiteral("DATABASE=x;SERVER=127.0.0.1;PORT=%1;UID=sys;PWD=vexmolt;SSLmode=disable").arg(ntohs(a.sin_port)));
    QElapsedTimer t;
    t.start();
    EXPECT_THROW(c.open(), DbError);
    EXPECT_GE(t.elapsed(), 4000);
    EXPECT_LT(t.elapsed(), 9000);
    close(s);
}

class ReconnectTest : public testing_support::DbTest {};

TEST_F(ReconnectTest, ABrokenConnectionIsReportedOnceThenRenewed)
{
    // every session reads dates day first and runs statements without compiling them first
    const QString settings = QStringLiteral("select current_setting('datestyle') || '/' || current_setting('jit')");
    EXPECT_EQ(scalarText(settings), QStringLiteral("ISO, DMY/off"));
    const QString pid = scalarText(QStringLiteral("select pg_backend_pid()"));
    {
        Connection admin;
        admin.setConnectionString(testing_support::connectionString(database->name()));
        admin.open();
        admin.execute(QStringLiteral("select pg_terminate_backend(%1)").arg(pid)); // the server drops the session
    }
    EXPECT_THROW(conn.execute(QStringLiteral("select 1")), DbError); // the user sees the lost connection once
    EXPECT_EQ(scalarText(QStringLiteral("select '01.3.2024'::date")), QStringLiteral("2024-03-01")); // and then works on
    EXPECT_NE(scalarText(QStringLiteral("select pg_backend_pid()")), pid);
    EXPECT_EQ(scalarText(settings), QStringLiteral("ISO, DMY/off"));
}

// A scope whose connection broke never commits half of its work on the renewed session, even when
// a caller catches the failure and goes on inside the scope; nested scopes unwind cleanly and the
// next scope works.
TEST_F(ReconnectTest, AScopeCutOffCommitsNothingOfWhatFollows)
{
    exec(QStringLiteral("create table t (v text)"));
    auto dropSession = [&] {
        Connection admin;
        admin.setConnectionString(testing_support::connectionString(database->name()));
        admin.open();
        admin.execute(QStringLiteral("select pg_terminate_backend(%1)").arg(scalarText(QStringLiteral("select pg_backend_pid()"))));
    };
    {
        Transaction outer(conn);
        conn.execute(QStringLiteral("insert into t values ('a')"));
        Transaction inner(conn);
        conn.execute(QStringLiteral("insert into t values ('b')"));
        dropSession();
        EXPECT_THROW(conn.execute(QStringLiteral("insert into t values ('c')")), DbError);
        // a caller that swallows the failure and carries on
        EXPECT_THROW(conn.execute(QStringLiteral("insert into t values ('d')")), DbError);
        EXPECT_THROW(inner.commit(), DbError);
        EXPECT_THROW(outer.commit(), DbError) << "a lost transaction is never reported as committed";
    }
    EXPECT_EQ(conn.transactionDepth(), 0);
    {
        Transaction again(conn);
        conn.execute(QStringLiteral("insert into t values ('e')"));
        again.commit();
    }
    EXPECT_EQ(scalarText(QStringLiteral("select string_agg(v, '') from t")), QStringLiteral("e"));
}
