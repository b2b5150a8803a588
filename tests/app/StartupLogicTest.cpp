// Start-up logic: the connection string from the command line, the build stamp, the version gate.
#include "core/BuildStamp.h"
#include "core/ConnectionString.h"
#include "core/ReportServer.h"
#include "core/VersionGate.h"
#include "desktop/StandbyNote.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "support/TestDb.h"

using namespace app;
using testing_support::As;

namespace {

const QString tail = QStringLiteral(
    ";PORT=5432;UID=sys;SSLmode=allow;"
    "ReadOnly=0;Protocol=7.4;FakeOidIndex=0;ShowOidColumn=0;RowVersioning=0;ShowSystemTables=0;Fetch=100;UnknownSizes=0;MaxVarcharSize=255;MaxLongVarcharSize=8190;"
    "Debug=0;CommLog=0;UseDeclareFetch=0;TextAsLongVarchar=1;UnknownsAsLongVarchar=0;BoolsAsChar=1;Parse=0;ExtraSysTablePrefixes=;LFConversion=1;UpdatableCursors=1;"
    "TrueIsMinus1=0;BI=0;ByteaAsLongVarBinary=1;UseServerSidePrepare=1;LowerCaseIdentifier=0;D6=-101;OptionalErrors=0;XaOpt=1");

QString expected(const QString& db, const QString& server)
{
    return QStringLiteral("DRIVER={PostgreSQL UNICODE};DATABASE=") + db + QStringLiteral(";SERVER=") + server + tail;
}

TEST(ConnectionString, FromTheCommandLine)
{
    struct Case {
        QStringList args;
        QString out;
    };
    const QString builtIn = expected(QStringLiteral("orbis_erp"), QStringLiteral("127.0.0.1"));
    const Case cases[] = {
        {{}, builtIn},
        {{QStringLiteral("plant2")}, builtIn}, // a lone first argument is ignored
        {{QStringLiteral("plant2"), QString()}, builtIn}, // an empty second counts as missing
        {{QStringLiteral("plant2"), QStringLiteral("10.1.1.7")}, expected(QStringLiteral("plant2"), QStringLiteral("10.1.1.7"))},
        {{QString(), QStringLiteral("srv")}, expected(QString(), QStringLiteral("srv"))},
        // a third names the standby the reports and timesheets read on
        {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c:5433")},
         expected(QStringLiteral("a"), QStringLiteral("b")) + QStringLiteral(";REPORTSERVER=c:5433")},
        {{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral(" ")}, expected(QStringLiteral("a"), QStringLiteral("b"))},
        {{QStringLiteral("a"), QString(), QStringLiteral("c")}, builtIn + QStringLiteral(";REPORTSERVER=c")},
        // a server on another port: "host:port", "[IPv6]:port"; a bare IPv6 address is all host
        {{QStringLiteral("a"), QStringLiteral("10.1.1.7:5433")},
         expected(QStringLiteral("a"), QStringLiteral("10.1.1.7")).replace(QStringLiteral("PORT=5432"), QStringLiteral("PORT=5433"))},
        {{QStringLiteral("a"), QStringLiteral("[fd00::7]:5433")},
         expected(QStringLiteral("a"), QStringLiteral("fd00::7")).replace(QStringLiteral("PORT=5432"), QStringLiteral("PORT=5433"))},
        {{QStringLiteral("a"), QStringLiteral("fd00::7")}, expected(QStringLiteral("a"), QStringLiteral("fd00::7"))},
    };
    for (const Case& c : cases) EXPECT_EQ(connectionStringFromArgs(c.args), c.out) << c.args.join(u',').toStdString();
}

TEST(ConnectionString, TheStandbyNamedByReportServer)
{
    const QString primary = QStringLiteral("DATABASE=plant2;SERVER=10.0.0.5;PORT=6432;UID=sys;PWD=a=b;SSLmode=require");
    const QString same = QStringLiteral("DATABASE=plant2;UID=sys;PWD=a=b;SSLmode=require");
    const struct {
        const char* standby; // the value of REPORTSERVER=, appended to the primary's string
        QString out;
    } cases[] = {
        {nullptr, QString()},
        {"", QString()},
        {"10.0.0.6", same + QStringLiteral(";SERVER=10.0.0.6;PORT=6432")}, // the primary's port
        {"10.0.0.6:5433", same + QStringLiteral(";SERVER=10.0.0.6;PORT=5433")},
        {"reports.plant:5433", same + QStringLiteral(";SERVER=reports.plant;PORT=5433")},
        {"[fd00::6]:5433", same + QStringLiteral(";SERVER=fd00::6;PORT=5433")},
        {"fd00::6", same + QStringLiteral(";SERVER=fd00::6;PORT=6432")},
    };
    for (const auto& c : cases) {
        const QString s = c.standby ? primary + QStringLiteral(";REPORTSERVER=") + QString::fromLatin1(c.standby) : primary;
        EXPECT_EQ(standbyConnectionString(s), c.out) << s.toStdString();
    }
    // the standby's string reaches the server with the primary's database, role and password
    const db::ConnectionSettings st =
        db::ConnectionSettings::fromOdbc(standbyConnectionString(primary + QStringLiteral(";reportserver=r:7")));
    EXPECT_EQ(st.server + u' ' + st.port + u' ' + st.database + u' ' + st.user + u' ' + st.password, QStringLiteral("r 7 plant2 sys a=b"));
    // without a port anywhere, the usual one
    EXPECT_EQ(standbyConnectionString(QStringLiteral("DATABASE=d;SERVER=p;REPORTSERVER=r")),
              QStringLiteral("DATABASE=d;SERVER=r;PORT=5432"));
}

TEST(ReportServer, CaptionNotes)
{
    const struct {
        double seconds;
        const char* note;
    } lags[] = {
        {-1, "резервный сервер отстаёт от основного"},
        {0.2, "резервный сервер отстаёт на 1 с"},
        {59, "резервный сервер отстаёт на 59 с"},
        {125, "резервный сервер отстаёт на 2 мин 5 с"},
        {3600 * 2 + 60 * 10 + 5, "резервный сервер отстаёт на 2 ч 10 мин"},
        {86400 * 3 + 3600 * 4, "резервный сервер отстаёт на 3 дн. 4 ч"},
    };
    for (const auto& c : lags) EXPECT_EQ(standbyLagNote(c.seconds), QString::fromUtf8(c.note)) << c.seconds;
    // the note follows the window's own title, replacing the one before; the title set anew keeps
    const QString down = standbyDownNote(), lag = standbyLagNote(3);
    EXPECT_EQ(captionWithNote(QStringLiteral("Отчеты"), QString(), down), QStringLiteral("Отчеты — ") + down);
    EXPECT_EQ(captionWithNote(QStringLiteral("Отчеты — ") + down, down, lag), QStringLiteral("Отчеты — ") + lag);
    EXPECT_EQ(captionWithNote(QStringLiteral("Отчеты — ") + lag, lag, QString()), QStringLiteral("Отчеты"));
    EXPECT_EQ(captionWithNote(QStringLiteral("Общий табель (27)"), lag, lag), QStringLiteral("Общий табель (27) — ") + lag);
}

TEST(BuildStamp, FromTheCompilersTexts)
{
    struct Case {
        const char* date;
        const char* time;
        int d;
        int t;
    };
    const Case cases[] = {
        {"Mar 27 2024", "22:13:48", 20240327, 22 * 3600 + 13 * 60 + 48},
        {"Mar  7 2024", "09:05:03", 20240307, 9 * 3600 + 5 * 60 + 3},
        {"Jan  1 2026", "00:00:00", 20260101, 0},
        {"Dec 31 1999", "23:59:59", 19991231, 86399},
        {"Oct 10 2025", "10:10:10", 20251010, 36610},
    };
    for (const Case& c : cases) {
        const BuildStamp s = buildStampFrom(QString::fromLatin1(c.date), QString::fromLatin1(c.time));
        EXPECT_EQ(s.date, c.d) << c.date;
        EXPECT_EQ(s.time, c.t) << c.time;
    }
    const BuildStamp now = currentBuildStamp();
    EXPECT_GT(now.date, 20260000);
    EXPECT_LT(now.time, 86400);
}

class VersionGateTest : public testing_support::DbTest {
protected:
    // The administrator's login raises the stamp; a foreman's notes the build it runs; the gate reads.
    GateOutcome run(const BuildStamp& b) { return checkBuildVersion(as(As::Admin), b, delim, StampRight::Raise); }
    QString stored()
    {
        return scalarText(
            QStringLiteral("select string_agg(coalesce(d,0)||'/'||coalesce(t,0)||'/'||coalesce(delim,'-'), ';') from accounts_dep.ver"));
    }
    QString delim = QStringLiteral("unset");
};

TEST_F(VersionGateTest, ComparesDateThenTime)
{
    struct Case {
        int d, t;
        GateOutcome out;
        const char* after;
    };
    const BuildStamp build{20240327, 80028};
    const Case cases[] = {
        {20240327, 80028, GateOutcome::Unchanged, "20240327/80028/,"}, // the same stamp: nothing changes
        {20240401, 100, GateOutcome::BuildOlder, "20240401/100/,"}, // later date, earlier time: this build is older
        {20240301, 86000, GateOutcome::Raised, "20240327/80028/,"}, // earlier date, later time: raised
        {20240327, 80027, GateOutcome::Raised, "20240327/80028/,"},    {20240327, 80029, GateOutcome::BuildOlder, "20240327/80029/,"},
    };
    for (const Case& c : cases) {
        exec(QStringLiteral("delete from accounts_dep.ver; insert into accounts_dep.ver(d, t, delim) values (%1, %2, ',')")
                 .arg(c.d)
                 .arg(c.t));
        EXPECT_EQ(run(build), c.out) << c.d << " " << c.t;
        EXPECT_EQ(stored(), QString::fromLatin1(c.after));
        EXPECT_EQ(delim, QStringLiteral(","));
    }
}

TEST_F(VersionGateTest, EmptyTableGetsThisBuildsRowWithoutDelimiter)
{
    exec(QStringLiteral("delete from accounts_dep.ver"));
    EXPECT_EQ(run({20240307, 32703}), GateOutcome::Raised);
    EXPECT_EQ(stored(), QStringLiteral("20240307/32703/-"));
    EXPECT_EQ(delim, QString());
    EXPECT_EQ(run({20240307, 32703}), GateOutcome::Unchanged); // the next check finds its own stamp
    exec(QStringLiteral("update accounts_dep.ver set d=null, t=null")); // missing values read as 0
    EXPECT_EQ(run({20240307, 32703}), GateOutcome::Raised);
    EXPECT_EQ(stored(), QStringLiteral("20240307/32703/-"));
}

TEST_F(VersionGateTest, OnlyTheAdministratorRaisesTheStamp)
{
    // A newer build run by a foreman, or seen by the gate, stops nobody: the stored stamp stays,
    // the foreman's build is noted for the administrator to see.
    exec(QStringLiteral("delete from accounts_dep.ver; insert into accounts_dep.ver(d, t, delim) values (20240301, 100, ',')"));
    EXPECT_EQ(checkBuildVersion(as(As::Foreman), {20991231, 86399}, delim, StampRight::Note), GateOutcome::Raised);
    EXPECT_EQ(checkBuildVersion(as(As::Foreman), {20240305, 100}, delim, StampRight::Note), GateOutcome::Raised);
    EXPECT_EQ(stored(), QStringLiteral("20240301/100/,"));
    EXPECT_EQ(scalarText(QStringLiteral("select string_agg(d||'/'||t, ';' order by d) from accounts_dep.build_seen")),
              QStringLiteral("20240305/100")); // a date past the server's clock is not noted
    // The foreman cannot raise it by calling the server himself, nor set it
    for (const char* sql : {"select accounts_dep.raise_build_stamp(20991231, 1)", "select accounts_dep.set_build_stamp(20240305, 100)",
                            "update accounts_dep.ver set d = 20991231"}) {
        EXPECT_THROW(as(As::Foreman).execute(QString::fromLatin1(sql)), db::DbError) << sql;
    }
    EXPECT_EQ(stored(), QStringLiteral("20240301/100/,"));
    // The administrator sets it by hand, lower as well: an older build is stopped again
    as(As::Admin).execute(QStringLiteral("select accounts_dep.set_build_stamp(20240305, 100)"));
    EXPECT_EQ(checkBuildVersion(as(As::Foreman), {20240301, 100}, delim, StampRight::Note), GateOutcome::BuildOlder);
    as(As::Admin).execute(QStringLiteral("select accounts_dep.set_build_stamp(20240201, 0)"));
    EXPECT_EQ(checkBuildVersion(as(As::Foreman), {20240301, 100}, delim, StampRight::Read), GateOutcome::Unchanged);
    EXPECT_EQ(stored(), QStringLiteral("20240201/0/,"));
}

} // namespace
