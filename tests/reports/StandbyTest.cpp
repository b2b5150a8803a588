// Reports and timesheets read on a real standby: a primary and a streaming standby made from a
// base backup of it (pg_basebackup -R), both of the test's own. What is read there after a save or
// a rebuild on the primary is what the primary gives; a stopped standby leaves the reading on the
// primary and the window says so, once, in its caption or its status line; a standby held back
// shows how far behind it is.
#include "reports/WorkersReport.h"
#include "shifts/NewRecord.h"
#include "reports/ReportsWindow.h"
#include "support/ProgramTest.h"
#include "timesheets/ShiftTimesheetWindow.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace app;

namespace testing_support {
namespace {

// Every value of every row, as text: what a report or a grid is made from.
QStringList rowsOf(db::Query& q)
{
    QStringList out;
    for (int r = 0; r < q.recordCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < q.fieldCount(); ++c) cells << q.text(r, c);
        out << cells.join(u'|');
    }
    return out;
}

class StandbyTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // the servers run as the postgres system user when we are root: let them in
        QFile::setPermissions(dir.path(),
                              QFile::permissions(dir.path()) | QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        const QString primaryPort = cluster({QStringLiteral("primary"), primaryDir()});
        ASSERT_FALSE(primaryPort.isEmpty());
        standbyPort = cluster({QStringLiteral("standby"), standbyDir(), primaryDir()});
        ASSERT_FALSE(standbyPort.isEmpty());
        sharedPort = qgetenv("ORBIS_TEST_PGPORT");
        qputenv("ORBIS_TEST_PGPORT", primaryPort.toLatin1());
        ProgramTest::SetUp(); // the test's database, made on the primary, streams to the standby
        waitForReplay();
        item = plant.item(QStringLiteral("КС-12"), plant.group(QStringLiteral("Корпуса")));
        op = plant.operation(item, plant.kind(QStringLiteral("Сборка")), 0, {10});
        w = plant.worker(QStringLiteral("Иванов И.И."));
        desktop = std::make_unique<Desktop>(conn.connectionString() + QStringLiteral(";REPORTSERVER=127.0.0.1:") + standbyPort, [](int) {});
        // under a loaded test machine replay may take a while: the readings wait for it
        desktop->dm().reportServer.replayWaitMs = 20000;
        for (int s = 1; s <= 4; ++s) dm().shiftRecords(s).paramByName(QStringLiteral("ok")).setAsString(QStringLiteral("ta"));
    }
    void TearDown() override
    {
        ProgramTest::TearDown();
        cluster({QStringLiteral("remove"), standbyDir()});
        cluster({QStringLiteral("remove"), primaryDir()});
        qputenv("ORBIS_TEST_PGPORT", sharedPort);
    }
    QString primaryDir() const { return dir.path() + QStringLiteral("/primary"); }
    QString standbyDir() const { return dir.path() + QStringLiteral("/standby"); }
    // tests/support/private-cluster with these arguments; its output, empty when it failed
    QString cluster(const QStringList& args)
    {
        QProcess p;
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QStringLiteral(ORBIS_SOURCE_DIR "/tests/support/private-cluster"), args);
        if (!p.waitForFinished(180000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
            ADD_FAILURE() << "private-cluster " << args.join(u' ').toStdString() << " failed";
            return {};
        }
        const QString out = QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
        return out.isEmpty() ? QStringLiteral("ok") : out;
    }
    // A statement on the standby's maintenance database.
    QString onStandby(const QString& sql)
    {
        db::Connection c;
        c.setConnectionString(QStringLiteral("DATABASE=postgres;SERVER=127.0.0.1;PORT=%1;UID=%2;PWD=").arg(standbyPort, clusterUser()));
        c.open();
        const db::Result r = c.exec(sql.toUtf8());
        return r.rows() ? r.text(0, 0) : QString();
    }
    // Until the standby has replayed everything the primary has written so far.
    void waitForReplay()
    {
        const QString lsn = scalarText(QStringLiteral("select pg_current_wal_lsn()::text"));
        QElapsedTimer t;
        t.start();
        while (onStandby(QStringLiteral("select pg_last_wal_replay_lsn() >= '%1'::pg_lsn").arg(lsn)) != QStringLiteral("t")) {
            ASSERT_LT(t.elapsed(), 60000) << "the standby did not catch up";
            QTest::qWait(20);
        }
    }
    // The same statement with the same parameters, on the primary.
    QStringList onPrimary(db::Query& q)
    {
        db::Query ref(&conn);
        ref.setSql(q.sql());
        for (int i = 0; i < q.params().count(); ++i) ref.params()[i] = q.params()[i];
        ref.open();
        return rowsOf(ref);
    }
    // "Отчет по рабочим" for March 2024 from the reports window: where it read, and its rows.
    struct Read {
        db::Connection* from = nullptr;
        QStringList rows, primary;
        QString caption, status; // the window's caption, and its status line while shown
    };
    Read reportByWorkers(int times = 1)
    {
        Read out;
        ReportsWindow* w = desktop->window<ReportsWindow>();
        db::Query& q = desktop->window<WorkersReport>()->reportRows;
        inside([&](QDialog*) {
            w->fromPicker->setDate(QDate(2024, 3, 1));
            w->toPicker->setDate(QDate(2024, 4, 1));
            for (int i = 0; i < times; ++i) {
                script.then([&](QDialog* preview) {
                    out.from = q.connection();
                    out.rows = rowsOf(q);
                    out.primary = onPrimary(q);
                    preview->close();
                });
                w->workersReportButton->click();
            }
            out.caption = w->windowTitle();
            out.status = w->standbyLabel->isVisible() ? w->standbyLabel->text() : QString();
        });
        desktop->window<WorkWindow>()->reportsAction->trigger();
        return out;
    }
    // Worker and good quantity of each row of the report by workers.
    static QString quantities(const Read& r)
    {
        QStringList out;
        for (const QString& row : r.rows) out << row.section(u'|', 0, 1).replace(u'|', u' ');
        return out.join(QStringLiteral(", "));
    }
    DataModule& dm() { return desktop->dm(); }

    QTemporaryDir dir{QStringLiteral("/tmp/orbis-standby-XXXXXX")};
    QByteArray sharedPort;
    QString standbyPort;
    qint64 item = 0, op = 0, w = 0;
    const QDate day{2024, 3, 5};
};

TEST_F(StandbyTest, AReportAfterASaveReadsOnTheStandbyWhatThePrimaryHas)
{
    plant.record(QDate(2024, 3, 4), 1, w, op, 7, 0, 10, 8);
    const QString caption = desktop->window<ReportsWindow>()->windowTitle();
    Read r = reportByWorkers();
    EXPECT_EQ(r.from, &dm().standbyConnection);
    EXPECT_EQ(r.rows, r.primary);
    EXPECT_EQ(quantities(r), QStringLiteral("Иванов И.И. 7.00"));
    // a record saved through the shift record dialog on the primary is in the next report at once
    saveNewRecord(desktop->window<ShiftRecordDialog>(), day, w, op, item, 11);
    ASSERT_TRUE(rec.shown.empty()) << rec.texts().toStdString();
    r = reportByWorkers();
    EXPECT_EQ(r.from, &dm().standbyConnection);
    EXPECT_EQ(r.rows, r.primary);
    EXPECT_EQ(quantities(r), QStringLiteral("Иванов И.И. 18.00"));
    EXPECT_EQ(r.caption, caption);
    EXPECT_EQ(r.status, QString()) << "nothing to say while the standby serves and is current";
    EXPECT_TRUE(rec.shown.empty()) << rec.texts().toStdString();
}

TEST_F(StandbyTest, TheShiftTimesheetRebuiltOnThePrimaryIsReadBackFromTheStandby)
{
    plant.record(day, 1, w, op, 7, 0, 10, 8);
    plant.record(day.addDays(1), 2, w, op, 3, 0, 10, 4);
    ShiftTimesheetWindow* sheet = desktop->window<ShiftTimesheetWindow>();
    QStringList before, after, primary;
    db::Connection* from = nullptr;
    desktop->window<WorkWindow>()->datePicker->setDate(day);
    inside([&](QDialog*) {
        before = rowsOf(dm().shift1MonthRows);
        sheet->rebuildButton->click(); // "Перестроить": written on the primary
        from = dm().shift1MonthRows.connection();
        after = rowsOf(dm().shift1MonthRows) + rowsOf(dm().shift2MonthRows);
        primary = onPrimary(dm().shift1MonthRows) + onPrimary(dm().shift2MonthRows);
    });
    desktop->window<WorkWindow>()->shiftTimesheetAction->trigger();
    EXPECT_TRUE(rec.shown.empty()) << rec.texts().toStdString();
    EXPECT_TRUE(before.isEmpty());
    EXPECT_EQ(from, &dm().standbyConnection);
    EXPECT_EQ(after.size(), 2);
    EXPECT_EQ(after, primary);
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.h_tabel")), 2) << "the rebuild wrote on the primary";
}

TEST_F(StandbyTest, AStoppedStandbyLeavesTheReadingOnThePrimaryAndTheWindowSaysSoOnce)
{
    plant.record(QDate(2024, 3, 4), 1, w, op, 7, 0, 10, 8);
    const QString caption = desktop->window<ReportsWindow>()->windowTitle();
    ASSERT_EQ(reportByWorkers().from, &dm().standbyConnection); // connected to it before it stops
    cluster({QStringLiteral("stop"), standbyDir()});
    plant.record(QDate(2024, 3, 6), 1, w, op, 2, 0, 10, 2);
    Read r = reportByWorkers(2);
    EXPECT_EQ(r.from, &dm().connection);
    EXPECT_EQ(r.rows, r.primary);
    EXPECT_EQ(quantities(r), QStringLiteral("Иванов И.И. 9.00"));
    EXPECT_EQ(r.status, QStringLiteral("резервный сервер недоступен, данные с основного"));
    EXPECT_EQ(r.caption, caption) << "the narrow reports window says it under its buttons";
    EXPECT_TRUE(rec.shown.empty()) << "no message box: " << rec.texts().toStdString();
    EXPECT_TRUE(desktop->window<ReportsWindow>()->standbyLabel->isHidden()) << "the note goes with the window";
    // a window wide enough says it after its title
    const QString sheet = desktop->window<ShiftTimesheetWindow>()->windowTitle();
    QString sheetCaption;
    inside([&](QDialog* d) { sheetCaption = d->windowTitle(); });
    desktop->window<WorkWindow>()->shiftTimesheetAction->trigger();
    EXPECT_EQ(sheetCaption, sheet + QStringLiteral(" — резервный сервер недоступен, данные с основного"));
    EXPECT_EQ(desktop->window<ShiftTimesheetWindow>()->windowTitle(), sheet) << "the note goes with the window";
    // back again: read there once it is asked again, and nothing more to say
    cluster({QStringLiteral("up"), standbyDir()});
    dm().reportServer.retryAfterMs = 0;
    r = reportByWorkers();
    EXPECT_EQ(r.from, &dm().standbyConnection);
    EXPECT_EQ(r.rows, r.primary);
    EXPECT_EQ(r.status, QString());
    EXPECT_TRUE(rec.shown.empty()) << rec.texts().toStdString();
}

TEST_F(StandbyTest, AStandbyHeldBackShowsHowFarBehindItIs)
{
    plant.record(QDate(2024, 3, 4), 1, w, op, 7, 0, 10, 8);
    waitForReplay();
    onStandby(QStringLiteral("select pg_wal_replay_pause()"));
    QTest::qWait(1500);
    plant.record(QDate(2024, 3, 6), 1, w, op, 2, 0, 10, 2); // not on the standby yet
    dm().reportServer.replayWaitMs = 200;
    Read r = reportByWorkers();
    EXPECT_EQ(r.from, &dm().standbyConnection);
    EXPECT_EQ(quantities(r), QStringLiteral("Иванов И.И. 7.00")) << "what the standby has";
    EXPECT_NE(r.rows, r.primary);
    EXPECT_TRUE(r.status.startsWith(QStringLiteral("резервный сервер отстаёт на "))) << r.status.toStdString();
    EXPECT_TRUE(r.status.endsWith(QStringLiteral(" с"))) << r.status.toStdString();
    onStandby(QStringLiteral("select pg_wal_replay_resume()"));
    dm().reportServer.replayWaitMs = 20000;
    dm().reportServer.lagRememberedMs = 0;
    r = reportByWorkers();
    EXPECT_EQ(r.rows, r.primary);
    EXPECT_EQ(quantities(r), QStringLiteral("Иванов И.И. 9.00"));
    EXPECT_EQ(r.status, QString());
}

} // namespace
} // namespace testing_support
