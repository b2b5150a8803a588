// The restore drill: a cluster whose log pgBackRest archives, a base backup, records and hourly
// works written through the program's own saves, some deleted by mistake, and the cluster restored
// to the moment before the deletion. Every record, hourly work, timesheet row and trail row is found
// as it was at that moment, and nothing written after it. Once on a cluster of the test's own
// (scripts/backup-db restore-into a new data folder), once through the README's ./run restore on a
// throw-away embedded folder.
#include "core/HourlyWork.h"
#include "core/ShiftRecord.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "support/Plant.h"
#include "support/TestDb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

using namespace app;

namespace testing_support {
namespace {

// What a drill compares, a table a text: every row as the server prints it, in key order.
QStringList everyRow(db::Connection& c)
{
    QStringList out;
    for (const char* table : {"smena", "fatigue", "h_tabel", "trail"}) {
        const db::Result r = c.exec(QStringLiteral("select coalesce(string_agg(t::text, E'\\n' order by t.id), '') from accounts_dep.%1 t")
                                        .arg(QLatin1String(table))
                                        .toUtf8());
        out << QLatin1String(table) + QStringLiteral(":\n") + r.text(0, 0);
    }
    return out;
}

void open(db::Connection& c, const QString& connectionString)
{
    c.setConnectionString(connectionString);
    c.open();
}

// A record saved as the record dialog saves it; its id.
qint64 saveThroughCore(db::Connection& c, const ShiftRecordEntry& e)
{
    const SaveResult r = saveShiftRecord(c, e);
    EXPECT_EQ(r.outcome, SaveOutcome::Saved) << r.message.toStdString();
    return r.id;
}

qint64 saveWorkThroughCore(db::Connection& c, const WorkEntry& w)
{
    const WorkSaveResult r = saveWork(c, w);
    EXPECT_TRUE(r.saved);
    return r.id;
}

// The server's clock on a whole second, a little after every commit so far and before any to come:
// the moment a drill restores to.
QString momentAfterTheLastCommit(db::Connection& c)
{
    QThread::msleep(1100);
    const QString moment = c.exec("select to_char(date_trunc('second', clock_timestamp()), 'YYYY-MM-DD HH24:MI:SSTZH:TZM')").text(0, 0);
    QThread::msleep(1100);
    return moment;
}

// A script of ours; its standard output, and the test fails when it does.
QString run(const QString& program, const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
            int* exitCode = nullptr, QString* errors = nullptr)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(program, args);
    const bool finished = p.waitForFinished(600000);
    const QString err = QString::fromLocal8Bit(p.readAllStandardError());
    if (errors) *errors = err;
    if (exitCode) *exitCode = finished && p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    else if (!finished || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        ADD_FAILURE() << program.toStdString() << ' ' << args.join(u' ').toStdString() << " failed:\n" << err.toStdString();
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

const QString kSource = QStringLiteral(ORBIS_SOURCE_DIR);

class RestoreDrillTest : public DbTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // the servers run as the postgres system user when we are root: let them in
        QFile::setPermissions(dir.path(),
                              QFile::permissions(dir.path()) | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        const QString port = cluster({QStringLiteral("archived"), archivedDir()});
        ASSERT_FALSE(port.isEmpty());
        sharedPort = qgetenv("ORBIS_TEST_PGPORT");
        qputenv("ORBIS_TEST_PGPORT", port.toLatin1());
        DbTest::SetUp(); // the test's database, on the archived cluster
    }
    void TearDown() override
    {
        DbTest::TearDown();
        cluster({QStringLiteral("remove"), restoredDir()});
        cluster({QStringLiteral("remove"), archivedDir()});
        qputenv("ORBIS_TEST_PGPORT", sharedPort);
    }
    QString archivedDir() const { return dir.path() + QStringLiteral("/archived"); }
    QString restoredDir() const { return dir.path() + QStringLiteral("/restored"); }
    QString cluster(const QStringList& args) { return run(kSource + QStringLiteral("/tests/support/private-cluster"), args); }
    QString backups(const QStringList& args)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("ORBIS_BACKUP_CONF"), archivedDir() + QStringLiteral("/pgbackrest.conf"));
        return run(kSource + QStringLiteral("/scripts/backup-db"), args, env);
    }

    QTemporaryDir dir;
    QByteArray sharedPort;
};

TEST_F(RestoreDrillTest, RestoredToTheMomentBeforeAMistakenDeletion)
{
    Plant plant(conn);
    const qint64 ivanov = plant.worker(QStringLiteral("Иванов И.И.")), petrov = plant.worker(QStringLiteral("Петров П.П."));
    const qint64 group = plant.group(QStringLiteral("Корпуса"));
    const qint64 item = plant.item(QStringLiteral("КС-12"), group);
    const qint64 op = plant.operation(item, plant.kind(QStringLiteral("Сборка")), 0, {10});
    backups({QStringLiteral("take"), QStringLiteral("full")});

    // a day's work entered by the administrator, through the saves every front uses
    db::Connection admin;
    open(admin, connectionStringAs(database->name(), QStringLiteral("orbis_word_admin1"), QStringLiteral("57302614")));
    const QDate day(2026, 11, 3);
    QList<qint64> records;
    for (const qint64 worker : {ivanov, petrov})
        for (int shift = 1; shift <= 2; ++shift)
            records << saveThroughCore(admin,
                                       {.worker = worker, .operation = op, .quantity = 5 + shift, .hours = 4, .date = day, .shift = shift});
    const qint64 work = saveWorkThroughCore(admin, {.worker = ivanov, .group = group, .hours = 3, .date = day});
    // a change, so the trail holds more than insertions
    ASSERT_EQ(saveShiftRecord(admin, {.id = records[0],
                                      .priceOf = records[0],
                                      .worker = ivanov,
                                      .operation = op,
                                      .quantity = 9,
                                      .hours = 5,
                                      .date = day,
                                      .shift = 1})
                  .outcome,
              SaveOutcome::Saved);

    const QStringList before = everyRow(conn);
    const QString moment = momentAfterTheLastCommit(conn);

    // the wrong worker's records and work deleted by mistake, and the day goes on
    ASSERT_TRUE(deleteRecord(admin, records[2]));
    ASSERT_TRUE(deleteRecord(admin, records[3]));
    ASSERT_TRUE(deleteWork(admin, work));
    saveThroughCore(admin, {.worker = ivanov, .operation = op, .quantity = 1, .hours = 1, .date = day, .shift = 3});
    ASSERT_NE(everyRow(conn), before);
    backups({QStringLiteral("flush")});

    const QString port = cluster({QStringLiteral("restored"), archivedDir(), moment, restoredDir()});
    ASSERT_FALSE(port.isEmpty());
    db::Connection restored;
    open(restored,
         QString(connectionString(database->name())).replace(QStringLiteral("PORT=") + clusterPort(), QStringLiteral("PORT=") + port));
    const QStringList after = everyRow(restored);
    for (int t = 0; t < before.size(); ++t) EXPECT_EQ(after[t].toStdString(), before[t].toStdString());
    EXPECT_EQ(restored.exec("select count(*) from accounts_dep.smena where w_id = " + QByteArray::number(petrov)).integer(0, 0), 2);
    EXPECT_EQ(restored.exec("select count(*) from accounts_dep.smena where smena = 3").integer(0, 0), 0)
        << "a record saved after the moment";
}

// The same through the README's commands, on an embedded database of the test's own: ./run backup,
// records saved over TCP by the administrator's word, a deletion, ./run restore to the moment
// before it; then a save on the restored database and ./run restore latest, which keeps it. A moment
// the repository does not hold is refused and nothing is touched.
class RunRestoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QFile::setPermissions(dir.path(),
                              QFile::permissions(dir.path()) | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        env.insert(QStringLiteral("ORBIS_EMBEDDED_DIR"), dir.path());
        // The embedded database started on a port found free; a port another process takes between
        // the look and the start (a client's own port, among the suite's many connections) means
        // another try on another port, never a failed test.
        for (int attempt = 0; attempt < 5; ++attempt) {
            port =
                run(QStringLiteral("bash"),
                    {QStringLiteral("-c"), QStringLiteral(". '%1/scripts/common.sh'; free_port $((57250 + RANDOM % 100))").arg(kSource)});
            env.insert(QStringLiteral("ORBIS_EMBEDDED_PORT"), port);
            int code = 0;
            QString errors;
            QProcessEnvironment first = env;
            first.insert(QStringLiteral("ORBIS_BACKUP_NOW"), QStringLiteral("1")); // the test's ./run backup takes the first
            run(kSource + QStringLiteral("/scripts/embedded-db"), {}, first, &code, &errors);
            if (code == 0) return;
            ASSERT_TRUE(errors.contains(QStringLiteral("could not start server"))) << errors.toStdString();
            TearDown();
            for (const QString& made : QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden))
                QDir(dir.filePath(made)).removeRecursively() || QFile::remove(dir.filePath(made));
        }
        FAIL() << "the embedded database did not start on any of five free ports";
    }
    void TearDown() override
    {
        run(QStringLiteral("bash"),
            {QStringLiteral("-c"), QStringLiteral(". '%1/scripts/common.sh'; stop_cluster '%2/pgdata'").arg(kSource, dir.path())});
    }
    QString runCommand(const QStringList& args, int* exitCode = nullptr, QString* errors = nullptr)
    {
        return run(kSource + QStringLiteral("/run"), args, env, exitCode, errors);
    }
    QString admin() const
    {
        return QStringLiteral("DATABASE=orbis_erp;SERVER=127.0.0.1;PORT=%1;UID=orbis_word_admin1;PWD=57302614;SSLmode=disable").arg(port);
    }
    QStringList folders() const { return QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name); }

    QTemporaryDir dir;
    QString port;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
};

TEST_F(RunRestoreTest, RunRestoreBringsBackWhatWasDeleted)
{
    const QString made = runCommand({QStringLiteral("backup")});
    EXPECT_TRUE(made.contains(QStringLiteral("(full) in ") + dir.path() + QStringLiteral("/backup"))) << made.toStdString();

    db::Connection c;
    open(c, admin());
    const db::Result demo = c.exec("select w_id, o_id from accounts_dep.smena order by id limit 1");
    const qint64 worker = demo.integer(0, 0), op = demo.integer(0, 1);
    const QDate day = QDate::currentDate();
    const qint64 kept = saveThroughCore(c, {.worker = worker, .operation = op, .quantity = 3, .hours = 2, .date = day, .shift = 4});
    const QStringList before = everyRow(c);
    const QString moment = momentAfterTheLastCommit(c);
    ASSERT_TRUE(deleteRecord(c, kept));
    c.close();

    // the moment as a person types it, in the machine's local time
    const QString typed = QDateTime::fromString(QString(moment).replace(10, 1, u'T'), Qt::ISODate)
                              .toLocalTime()
                              .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    int code = 0;
    QString errors;
    const QString refused = runCommand({QStringLiteral("restore"), QStringLiteral("2001-01-01 00:00:00")}, &code, &errors);
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(errors.contains(QStringLiteral("Nothing was touched"))) << errors.toStdString();
    EXPECT_EQ(folders(), (QStringList{QStringLiteral("backup"), QStringLiteral("backup-state"), QStringLiteral("pgdata")}));

    const QString said = runCommand({QStringLiteral("restore"), typed});
    EXPECT_TRUE(said.contains(QStringLiteral("Restored the embedded database to ") + typed)) << said.toStdString();
    EXPECT_EQ(folders().filter(QStringLiteral("pgdata.before-restore-")).size(), 1) << folders().join(u' ').toStdString();

    db::Connection back;
    open(back, admin());
    EXPECT_EQ(everyRow(back), before);
    EXPECT_EQ(back.exec("select count(*) from accounts_dep.smena where id = " + QByteArray::number(kept)).integer(0, 0), 1);
    EXPECT_GE(back.exec("select count(*) from accounts_dep.backup").integer(0, 0), 1) << "the backups are recorded for the program";

    // work goes on after the restore (a record of a year ago: not the one above again, and not ahead of
    // today, which a save refuses); "latest" brings back everything archived, the last save too
    const qint64 later =
        saveThroughCore(back, {.worker = worker, .operation = op, .quantity = 4, .hours = 1, .date = day.addYears(-1), .shift = 4});
    const QStringList beforeLatest = everyRow(back);
    back.close();
    const QString latest = runCommand({QStringLiteral("restore"), QStringLiteral("latest")});
    EXPECT_TRUE(latest.contains(QStringLiteral("Restored the embedded database to the last moment archived"))) << latest.toStdString();
    db::Connection again;
    open(again, admin());
    EXPECT_EQ(everyRow(again), beforeLatest);
    EXPECT_EQ(again.exec("select count(*) from accounts_dep.smena where id = " + QByteArray::number(later)).integer(0, 0), 1);
}

} // namespace
} // namespace testing_support
