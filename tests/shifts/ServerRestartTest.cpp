// The server goes away while the program is open (a restart, a dropped network): the next action
// shows one clear message, the connection is renewed, the action after it works, and a save that
// was under way is either there whole or not at all.
#include "support/ProgramTest.h"
#include "shifts/Unit11.h"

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
        for (int s = 1; s <= 4; ++s) forms->dm().shiftList(s).paramByName(QStringLiteral("ok")).setAsString(QStringLiteral("ta"));
        forms->form1()->DateT->setDate(day);
        forms->form1()->DateTChange();
    }
    // What a server restart does to the program's session.
    void dropTheProgramsConnection()
    {
        exec(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity where datname = current_database() and pid <> pg_backend_pid()"));
    }
    void save(int qty)
    {
        TForm11* d = forms->form11();
        d->PrepareNew(day);
        d->WorkerId = w;
        d->OperationId = op;
        d->ItemId = item;
        d->Price = 10;
        d->Edit1->setText(QStringLiteral("Иванов И.И."));
        d->Edit2->setText(QStringLiteral("КС-12; Сборка; Готовая продукция"));
        d->Edit3->setText(QString::number(qty));
        d->Edit6->setText(QStringLiteral("2"));
        ui::runHandler([d] { d->Button1Click(); });
    }
    const QDate day{2024, 3, 5};
    qint64 op = 0, w = 0, item = 0;
};

TEST_F(ServerRestartTest, TheNextActionSaysSoOnceAndTheOneAfterWorks)
{
    plant.record(day, 1, w, op, 3, 0, 10, 4);
    dropTheProgramsConnection();
    ui::runHandler([&] { forms->form1()->Button8Click(); });
    ASSERT_EQ(rec.shown.size(), 1u) << rec.texts().toStdString();
    EXPECT_TRUE(rec.shown[0].text.startsWith(QStringLiteral("Связь с сервером базы данных прервалась"))) << rec.texts().toStdString();
    EXPECT_EQ(rec.shown[0].caption, QStringLiteral("Ошибка"));
    ui::runHandler([&] { forms->form1()->Button8Click(); });
    EXPECT_EQ(rec.shown.size(), 1u) << "the connection is renewed: " << rec.texts().toStdString();
    EXPECT_EQ(shown(forms->form1()->DBGrid2, "fio"), QStringList{"Иванов И.И."});
}

TEST_F(ServerRestartTest, ASaveCutOffHalfWayLeavesNothingAndTheNextSaveIsWhole)
{
    // the connection dies between the record and its timesheet day
    exec(QStringLiteral("create function pg_temp.cut() returns trigger language plpgsql as $$ begin"
                        " if exists (select 1 from accounts_dep.smena where kol_vo = 13) then perform pg_terminate_backend(pg_backend_pid()); end if;"
                        " return new; end $$"));
    exec(QStringLiteral("create trigger cut before insert or update on accounts_dep.h_tabel for each row execute function pg_temp.cut()"));
    save(13);
    ASSERT_EQ(rec.shown.size(), 1u) << rec.texts().toStdString();
    EXPECT_TRUE(rec.shown[0].text.startsWith(QStringLiteral("Связь с сервером базы данных прервалась")));
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.smena")), 0) << "no record without its day";
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.h_tabel")), 0);
    save(12);
    EXPECT_EQ(rec.shown.size(), 1u) << rec.texts().toStdString();
    EXPECT_EQ(scalarText(QStringLiteral("select kol_vo || '/' || (select d5 from accounts_dep.h_tabel) from accounts_dep.smena")), QStringLiteral("12/2"));
}

// The same with the server itself stopped and started by its administrator: a cluster of the
// test's own, so that the other tests keep theirs.
class RealRestartTest : public ServerRestartTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // the server runs as the postgres system user when we are root: let it in
        QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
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
    cluster(QStringLiteral("stop"));
    ui::runHandler([&] { forms->form1()->Button8Click(); });
    ASSERT_EQ(rec.shown.size(), 1u) << rec.texts().toStdString();
    EXPECT_TRUE(rec.shown[0].text.startsWith(QStringLiteral("Связь с сервером базы данных прервалась"))) << rec.texts().toStdString();
    // still down: the program says so again, in the same plain words, and stays usable
    ui::runHandler([&] { forms->form1()->Button8Click(); });
    ASSERT_EQ(rec.shown.size(), 2u) << rec.texts().toStdString();
    EXPECT_TRUE(rec.shown[1].text.startsWith(QStringLiteral("Сервер базы данных недоступен"))) << rec.texts().toStdString();
    EXPECT_EQ(rec.shown[1].caption, QStringLiteral("Ошибка"));
    cluster(QStringLiteral("up"));
    ui::runHandler([&] { forms->form1()->Button8Click(); });
    EXPECT_EQ(rec.shown.size(), 2u) << "the connection is renewed: " << rec.texts().toStdString();
    EXPECT_EQ(shown(forms->form1()->DBGrid2, "fio"), QStringList{"Иванов И.И."});
    // a restart while the program is idle: one message at the next action, then work goes on
    cluster(QStringLiteral("restart"));
    ui::runHandler([&] { forms->form1()->Button8Click(); });
    ASSERT_EQ(rec.shown.size(), 3u) << rec.texts().toStdString();
    EXPECT_TRUE(rec.shown[2].text.startsWith(QStringLiteral("Связь с сервером базы данных прервалась"))) << rec.texts().toStdString();
    ui::runHandler([&] { forms->form1()->Button8Click(); });
    EXPECT_EQ(rec.shown.size(), 3u) << rec.texts().toStdString();
    EXPECT_EQ(shown(forms->form1()->DBGrid2, "fio"), QStringList{"Иванов И.И."});
}

TEST_F(RealRestartTest, ARestartDuringASaveLeavesItWholeOrNotAtAll)
{
    // the save waits between the record and its timesheet day, and the server restarts meanwhile
    exec(QStringLiteral("create function public.slow() returns trigger language plpgsql as $$ begin"
                        " if exists (select 1 from accounts_dep.smena where kol_vo = 13) then perform pg_sleep(20); end if;"
                        " return new; end $$"));
    exec(QStringLiteral("create trigger slow before insert or update on accounts_dep.h_tabel for each row execute function public.slow()"));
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
    ASSERT_EQ(rec.shown.size(), 1u) << rec.texts().toStdString();
    EXPECT_TRUE(rec.shown[0].text.startsWith(QStringLiteral("Связь с сервером базы данных прервалась"))) << rec.texts().toStdString();
    conn.open();
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.smena")), 0) << "no record without its day";
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.h_tabel")), 0);
    save(12);
    EXPECT_EQ(rec.shown.size(), 1u) << rec.texts().toStdString();
    EXPECT_EQ(scalarText(QStringLiteral("select kol_vo || '/' || (select d5 from accounts_dep.h_tabel) from accounts_dep.smena")), QStringLiteral("12/2"));
}

} // namespace
} // namespace testing_support
