// The server goes away while the program is open (a restart, a dropped network): the next action
// shows one clear message, the connection is renewed, the action after it works, and a save that
// was under way is either there whole or not at all.
#include "support/ProgramTest.h"
#include "shifts/NewRecord.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <thread>

using namespace app;

namespace testing_support {
namespace {

class ServerRestartTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        prepare();
    }
    void prepare()
    {
        const qint64 item = plant.item(QStringLiteral("КС-12"), plant.group(QStringLiteral("Корпуса")));
        op = plant.operation(item, plant.kind(QStringLiteral("Сборка")), 0, {10});
        w = plant.worker(QStringLiteral("Иванов И.И."));
        this->item = item;
        startProgram();
        for (int s = 1; s <= 4; ++s) desktop->dm().shiftRecords(s).paramByName(QStringLiteral("ok")).setAsString(QStringLiteral("ta"));
        desktop->window<WorkWindow>()->datePicker->setDate(day);
        desktop->window<WorkWindow>()->dateChosen();
    }
    // What a server restart does to the program's session.
    void dropTheProgramsConnection()
    {
        exec(QStringLiteral(
            "select pg_terminate_backend(pid) from pg_stat_activity where datname = current_database() and pid <> pg_backend_pid()"));
    }
    void save(int qty) { saveNewRecord(desktop->window<ShiftRecordDialog>(), day, w, op, item, qty); }
    void refresh()
    {
        ui::runHandler([&] { desktop->window<WorkWindow>()->refresh(); });
    }
    // The message shown n-th (from 0) starts with `start`.
    void expectSaid(size_t n, const char* start)
    {
        ASSERT_EQ(rec.shown.size(), n + 1) << rec.texts().toStdString();
        EXPECT_TRUE(rec.shown[n].text.startsWith(QString::fromUtf8(start))) << rec.texts().toStdString();
        EXPECT_EQ(rec.shown[n].caption, QStringLiteral("Ошибка"));
    }
    // `what` happens on the server when the record of 13 pieces is about to write its timesheet day.
    void whenTheDayOf13IsWritten(const QString& what)
    {
        // as the cluster's superuser: the day cell is written by the owner of the timesheet, which
        // may not end another login's session
        exec(QStringLiteral("create function public.at13() returns trigger language plpgsql security definer as $$ begin"
                            " if exists (select 1 from accounts_dep.smena where kol_vo = 13) then %1; end if;"
                            " return new; end $$")
                 .arg(what));
        exec(QStringLiteral(
            "create trigger at13 before insert or update on accounts_dep.h_tabel for each row execute function public.at13()"));
    }
    // After a save of 13 that was cut off: nothing of it; then a save of 12 is there whole.
    void expectNothingHalfWritten()
    {
        EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.smena")), 0) << "no record without its day";
        EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.h_tabel")), 0);
        const size_t said = rec.shown.size();
        save(12);
        EXPECT_EQ(rec.shown.size(), said) << rec.texts().toStdString();
        EXPECT_EQ(scalarText(QStringLiteral("select kol_vo || '/' || (select d5 from accounts_dep.h_tabel) from accounts_dep.smena")),
                  QStringLiteral("12/2"));
    }
    static constexpr const char* kLost = "Связь с сервером базы данных прервалась";
    const QDate day{2024, 3, 5};
    qint64 op = 0, w = 0, item = 0;
};

TEST_F(ServerRestartTest, TheNextActionSaysSoOnceAndTheOneAfterWorks)
{
    plant.record(day, 1, w, op, 3, 0, 10, 4);
    dropTheProgramsConnection();
    refresh();
    expectSaid(0, kLost);
    refresh();
    EXPECT_EQ(rec.shown.size(), 1u) << "the connection is renewed: " << rec.texts().toStdString();
    EXPECT_EQ(shown(desktop->window<WorkWindow>()->recordsGrid, "fio"), QStringList{"Иванов И.И."});
}

TEST_F(ServerRestartTest, ASaveCutOffHalfWayLeavesNothingAndTheNextSaveIsWhole)
{
    // the connection dies between the record and its timesheet day
    whenTheDayOf13IsWritten(QStringLiteral("perform pg_terminate_backend(pg_backend_pid())"));
    save(13);
    expectSaid(0, kLost);
    expectNothingHalfWritten();
}

// The same with the server itself stopped and started by its administrator: a cluster of the
// test's own, so that the other tests keep theirs.
class RealRestartTest : public ServerRestartTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // the server runs as the postgres system user when we are root: let it in
        QFile::setPermissions(dir.path(),
                              QFile::permissions(dir.path()) | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        const QString port = cluster(QStringLiteral("start"));
        ASSERT_FALSE(port.isEmpty());
        sharedPort = qgetenv("ORBIS_TEST_PGPORT");
        qputenv("ORBIS_TEST_PGPORT", port.toLatin1());
        ProgramTest::SetUp();
        prepare();
    }
    void TearDown() override
    {
        ProgramTest::TearDown();
        cluster(QStringLiteral("remove"));
        qputenv("ORBIS_TEST_PGPORT", sharedPort);
    }
    // private-cluster start|stop|up|restart|remove; its output, empty when it failed
    QString cluster(const QString& command)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral(ORBIS_SOURCE_DIR "/tests/support/private-cluster"), {command, dir.path() + QStringLiteral("/pg")});
        if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            ADD_FAILURE() << "private-cluster " << command.toStdString() << " failed";
            return {};
        }
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
        return out.isEmpty() ? QStringLiteral("ok") : out;
    }
    QTemporaryDir dir{QStringLiteral("/tmp/orbis-restart-XXXXXX")};
    QByteArray sharedPort;
};

TEST_F(RealRestartTest, StoppedSaysSoRestartedWorksAgain)
{
    plant.record(day, 1, w, op, 3, 0, 10, 4);
    QTest::qWait(50); // the windows' pending activation, while the server is still there
    cluster(QStringLiteral("stop"));
    // nobody at the workstation: the work window's 30-second version check says nothing
    QTimer* check = desktop->window<WorkWindow>()->versionTimer;
    check->start(10);
    QTest::qWait(100);
    check->start(30000);
    EXPECT_TRUE(rec.shown.empty()) << "no message box every 30 seconds: " << rec.texts().toStdString();
    // the foreman is back: each action says so in plain words, and the program stays usable
    refresh();
    expectSaid(0, "Сервер базы данных недоступен");
    refresh();
    expectSaid(1, "Сервер базы данных недоступен");
    cluster(QStringLiteral("up"));
    refresh();
    EXPECT_EQ(rec.shown.size(), 2u) << "the connection is renewed: " << rec.texts().toStdString();
    EXPECT_EQ(shown(desktop->window<WorkWindow>()->recordsGrid, "fio"), QStringList{"Иванов И.И."});
    // a restart while the program is idle: one message at the next action, then work goes on
    cluster(QStringLiteral("restart"));
    refresh();
    expectSaid(2, kLost);
    refresh();
    EXPECT_EQ(rec.shown.size(), 3u) << rec.texts().toStdString();
    EXPECT_EQ(shown(desktop->window<WorkWindow>()->recordsGrid, "fio"), QStringList{"Иванов И.И."});
}

TEST_F(RealRestartTest, ARestartDuringASaveLeavesItWholeOrNotAtAll)
{
    // the save waits between the record and its timesheet day, and the server restarts meanwhile
    whenTheDayOf13IsWritten(QStringLiteral("perform pg_sleep(20)"));
    std::thread administrator([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        cluster(QStringLiteral("restart"));
    });
    QElapsedTimer clock;
    clock.start();
    save(13);
    const qint64 waited = clock.elapsed();
    administrator.join();
    EXPECT_GE(waited, 1400) << "the save was under way when the server went down";
    expectSaid(0, kLost);
    conn.open();
    expectNothingHalfWritten();
}

} // namespace
} // namespace testing_support
