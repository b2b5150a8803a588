// What the database server lets each role do, asked of the server directly: plain connections as
// the roles' own logins (not through the program), each statement allowed or refused; the trail
// the server writes of every change to pay; closed months refused to every role, the superuser
// included.
#include "core/Access.h"
#include "core/Accounts.h"
#include "core/ClosedMonths.h"
#include "core/ShiftRecord.h"
#include "core/Trail.h"
#include "platform/db/DbError.h"
#include "support/Plant.h"
#include "support/TestDb.h"

#include <QJsonDocument>
#include <functional>
#include <QJsonObject>

using namespace app;

namespace testing_support {
namespace {

// Each test starts from a plant of one item, one operation with a norm, one worker, one shift
// record and one hourly work on 10 November 2026; `as` gives connections as other logins and
// `allowed` tries a statement without leaving its writes behind.
class ServerRulesTest : public DbTest {
protected:
    void SetUp() override
    {
        // The base setup comes first, because `plant` writes through the fixture's connection that
        // it prepares.
        DbTest::SetUp();
        const qint64 g = plant.group(QStringLiteral("Корпуса"));
        item = plant.item(QStringLiteral("КС-12"), g);
        op = plant.operation(item, plant.kind(QStringLiteral("Сборка")), 0, {10});
        w = plant.worker(QStringLiteral("Иванов И.И."));
        record = plant.record(QDate(2026, 11, 10), 1, w, op, 10, 0, 10, 8);
        work = plant.work(QDate(2026, 11, 10), w, 7777, g, 4, 150);
        // The day cells of the worker for 10 November are written once here on the fixture's
        // connection, so every case starts with the timesheet rows the record and the hourly work
        // produce.
        exec(
            QStringLiteral(
                "select accounts_dep.rewrite_shift_cell(%1, 1, '2026-11-10'), accounts_dep.rewrite_work_cell(%1, 7777, 0, %2, '2026-11-10')")
                .arg(w)
                .arg(g));
    }
    // A connection as the login with its password.
    std::unique_ptr<db::Connection> as(const QString& login, const QString& password)
    {
        // A refused login makes open throw db::DbError, which the tests below catch or expect.
        auto c = std::make_unique<db::Connection>();
        c->setConnectionString(connectionStringAs(database->name(), login, password));
        c->open();
        return c;
    }
    // Whether the server runs the statement for the login (in a transaction rolled back after, so
    // the cases do not meet each other's writes).
    bool allowed(db::Connection& c, const QString& sql)
    {
        // A statement that fails aborts the open transaction, and the rollback clears it, so the
        // same connection takes the next case in a usable state.
        c.execute(QStringLiteral("begin"));
        bool ok = true;
        try {
            c.execute(sql);
        } catch (const db::DbError& e) {
            ok = false;
            // Kept only for messages: a statement that succeeds does not clear it, so after an
            // unexpected success it still holds an earlier refusal.
            lastRefusal = e.message();
        }
        c.execute(QStringLiteral("rollback"));
        return ok;
    }
    QString n(qint64 v) { return QString::number(v); }
    // A login the test made goes, with this database (which holds its way in), before the cluster's
    // next test run meets it.
    void dropLogin(const QString& login)
    {
        // After this the fixture's connection and scratch database are gone, so a test calls it
        // last.
        conn.close();
        database.reset();
        db::Connection c;
        // The maintenance database is used because the test's own database no longer exists at
        // this point.
        c.setConnectionString(connectionString(QStringLiteral("postgres")));
        c.open();
        // "if exists" lets the drop pass when the login was never made, as when the test stopped
        // before creating it.
        c.execute(QStringLiteral("drop role if exists %1").arg(login));
    }

    // Built on the fixture's connection, which the base class has set up before these members are
    // initialized.
    Plant plant{conn};
    qint64 item = 0, op = 0, w = 0, record = 0, work = 0;
    QString lastRefusal;
};

struct Login {
    const char* name;
    const char* password;
};
// The four role logins of the program and the gate, in the same order as the role columns of each
// case below.
const Login kAdmin{"orbis_word_admin1", "57302614"}, kAnalyst{"orbis_word_analyst", "planer"}, kForeman{"orbis_word_foreman", "brigade"},
    kWarehouse{"orbis_word_warehouse", "depot"}, kGate{"orbis_gate", "orbis-tabel-gate"};

TEST_F(ServerRulesTest, EachRoleMayDoWhatItsWindowsDoAndNothingMore)
{
    const QString r = n(record), wk = n(work);
    // One statement and, per role in the order admin, analyst, foreman, warehouse, gate, whether
    // the server must run it.
    struct Case {
        const char* what;
        QString sql;
        bool admin, analyst, foreman, warehouse, gate;
    };
    // what a save function is called with: what the person typed, never a price
    const QString save = QStringLiteral("select * from accounts_dep.save_shift_record(%1, 0, %2, %3, 5, 0, 4, 0, '2026-12-01', 1, null)");
    const QString saveWork =
        QStringLiteral("select * from accounts_dep.save_hourly_work(%1, %2, %3, 7777, 2, false, null, '2026-12-01', 1)");
    // The group is read back from the fixture's hourly work, so the saves of hourly work use the
    // group the plant already has.
    const QString group = n(scalarInt(QStringLiteral("select id_nom from accounts_dep.fatigue where id = ") + wk));
    // Read across the columns, the administrator works through the server's functions and the
    // reference tables but is refused every direct write to the records, hourly work, timesheet
    // rows and trail, every lock and every role change; the gate may only call gate_state.
    const Case cases[] = {
        {"read the records", QStringLiteral("select count(*) from accounts_dep.smena"), true, true, true, true, false},
        {"read the workers", QStringLiteral("select count(*) from accounts_dep.person"), true, true, true, true, false},
        {"add a record", save.arg(0).arg(w).arg(op), true, false, true, false, false},
        {"change a record", save.arg(r).arg(w).arg(op), true, false, false, false, false},
        {"accept a record", QStringLiteral("select accounts_dep.accept_shift_record(%1, true)").arg(r), true, false, false, true, false},
        {"delete a record", QStringLiteral("select accounts_dep.delete_shift_record(%1)").arg(r), true, false, false, false, false},
        {"add an hourly work", saveWork.arg(0).arg(w).arg(group), true, true, true, true, false},
        {"change an hourly work", saveWork.arg(wk).arg(w).arg(group), true, true, true, true, false},
        {"delete an hourly work", QStringLiteral("select accounts_dep.delete_hourly_work(%1)").arg(wk), true, true, true, true, false},
        {"price the month's average piecework", QStringLiteral("select accounts_dep.compute_average_prices(11, 2026)"), true, true, true,
         true, false},
        {"rebuild a month's timesheet", QStringLiteral("select accounts_dep.rebuild_shift_rows(11, 2026)"), true, false, false, false,
         false},
        // the tables themselves are written by the server's functions alone
        {"add a record at a forged price, accepted, with a bonus",
         QStringLiteral("insert into accounts_dep.smena(data, smena, w_id, i_id, o_id, kol_vo, brak, cena, time, ok, prize)"
                        " values ('2026-12-01', 1, %1, %2, %3, 1000, 0, 9999.99, 8, 'ok', 50000)")
             .arg(w)
             .arg(item)
             .arg(op),
         false, false, false, false, false},
        {"change a record's price", QStringLiteral("update accounts_dep.smena set cena = 99 where id = ") + r, false, false, false, false,
         false},
        {"accept a record by hand", QStringLiteral("update accounts_dep.smena set ok = 'ok' where id = ") + r, false, false, false, false,
         false},
        {"delete a record by hand", QStringLiteral("delete from accounts_dep.smena where id = ") + r, false, false, false, false, false},
        {"add an hourly work at a forged price",
         QStringLiteral(
             "insert into accounts_dep.fatigue(id_p, id_o, id_nom, d_date, cnt, price) values (%1, 7777, %2, '2026-12-01', 24, 5000)")
             .arg(w)
             .arg(group),
         false, false, false, false, false},
        {"change an hourly work's price", QStringLiteral("update accounts_dep.fatigue set price = 5000 where id = ") + wk, false, false,
         false, false, false},
        {"delete an hourly work by hand", QStringLiteral("delete from accounts_dep.fatigue where id = ") + wk, false, false, false, false,
         false},
        {"write a timesheet row", QStringLiteral("update accounts_dep.h_tabel set d10 = 24"), false, false, false, false, false},
        {"add a timesheet row",
         QStringLiteral("insert into accounts_dep.h_tabel(w_id, smena, month, year, d1) values (%1, 1, 12, 2026, 24)").arg(w), false, false,
         false, false, false},
        {"rewrite another worker's day cell", QStringLiteral("select accounts_dep.rewrite_shift_cell(%1, 1, '2026-11-10')").arg(w), false,
         false, false, false, false},
        {"rewrite an hourly-work day cell",
         QStringLiteral("select accounts_dep.rewrite_work_cell(%1, 7777, 0, %2, '2026-11-10')").arg(w).arg(group), false, false, false,
         false, false},
        {"change a norm price", QStringLiteral("update accounts_dep.norm set price = 99"), true, false, false, false, false},
        {"change an operation", QStringLiteral("update accounts_dep.oper set naimen = 1 where id = ") + n(op), true, false, false, false,
         false},
        {"change a worker", QStringLiteral("update accounts_dep.person set fio = 'Х' where id = ") + n(w), true, false, false, false,
         false},
        {"change a group", QStringLiteral("update cmn_classifier.item set b_excluded = 1"), true, false, false, false, false},
        {"change the calendar", QStringLiteral("insert into accounts_dep.calendar_day(day, kind) values ('2026-12-14', 'O')"), true, false,
         false, false, false},
        {"change the settings", QStringLiteral("insert into accounts_dep.settings(name, value) values ('okpo', '1')"), true, false, false,
         false, false},
        {"enter an absence",
         QStringLiteral("insert into accounts_dep.absence(w_id, kind, date_from, date_to) values (%1, 19, '2026-12-14', '2026-12-15')")
             .arg(w),
         true, false, false, false, false},
        {"raise the build stamp by hand", QStringLiteral("update accounts_dep.ver set d = 29991231"), false, false, false, false, false},
        // the gate reads, and nothing it or a group may call stops a workstation
        {"raise the build stamp as a newer build", QStringLiteral("select accounts_dep.raise_build_stamp(20260101, 1)"), true, false, false,
         false, false},
        {"set the build stamp by hand", QStringLiteral("select accounts_dep.set_build_stamp(20200101, 1)"), true, false, false, false,
         false},
        {"note the build a login runs", QStringLiteral("select accounts_dep.note_build(20260101, 1)"), true, true, true, true, false},
        // nobody holds the floor up: no table locked, no day cell's lock taken outside a save
        {"lock the records", QStringLiteral("lock table accounts_dep.smena in access exclusive mode"), false, false, false, false, false},
        {"lock the norms", QStringLiteral("lock table accounts_dep.norm in exclusive mode"), false, false, false, false, false},
        {"lock the workers", QStringLiteral("lock table accounts_dep.person in share row exclusive mode"), false, false, false, false,
         false},
        {"take a day cell's lock", QStringLiteral("select pg_advisory_xact_lock(517002, 1)"), false, false, false, false, false},
        {"take a month's lock", QStringLiteral("select pg_advisory_lock(517001, 202611)"), false, false, false, false, false},
        // no role of the program makes roles or hands out the server's powers
        {"make a role", QStringLiteral("create role intruder_x login"), false, false, false, false, false},
        {"run programs on the server", QStringLiteral("grant pg_execute_server_program to orbis_word_admin1"), false, false, false, false,
         false},
        {"read the gate", QStringLiteral("select * from accounts_dep.gate_state()"), true, true, true, true, true},
        {"read the trail", QStringLiteral("select count(*) from accounts_dep.trail"), true, false, false, false, false},
        {"read the change log", QStringLiteral("select count(*) from accounts_dep.change_log"), true, true, false, false, false},
        {"read who is bound to which worker",
         QStringLiteral("select * from accounts_dep.record_history('accounts_dep.worker_account', '1')"), true, false, false, false, false},
        {"change the trail", QStringLiteral("update accounts_dep.trail set login = 'x'"), false, false, false, false, false},
        {"delete the trail", QStringLiteral("delete from accounts_dep.trail"), false, false, false, false, false},
        {"empty a table", QStringLiteral("truncate accounts_dep.smena"), false, false, false, false, false},
        {"close a month", QStringLiteral("insert into accounts_dep.closed_month(year, month) values (2026, 10)"), true, false, false, false,
         false},
        {"list the accounts", QStringLiteral("select * from accounts_dep.account_list()"), true, false, false, false, false},
    };
    // Each login is paired with a pointer to its member of Case, so k.*column reads that role's
    // expected answer for a case.
    const std::pair<Login, bool Case::*> roles[] = {{kAdmin, &Case::admin},
                                                    {kAnalyst, &Case::analyst},
                                                    {kForeman, &Case::foreman},
                                                    {kWarehouse, &Case::warehouse},
                                                    {kGate, &Case::gate}};
    // One connection per role serves all its cases; as each case is rolled back, the order of the
    // cases does not change their outcome.
    for (const auto& [login, column] : roles) {
        auto c = as(QString::fromLatin1(login.name), QString::fromLatin1(login.password));
        for (const Case& k : cases)
            EXPECT_EQ(allowed(*c, k.sql), k.*column) << login.name << ": " << k.what << " — " << lastRefusal.toStdString();
    }
}

TEST_F(ServerRulesTest, NoOneElseComesIn)
{
    // a wrong word, a login of the cluster that is none of the program's, and the public at large
    for (const Login& l : {Login{"orbis_word_foreman", "Brigade"}, Login{"orbis_owner", ""}, Login{"nobody_here", "x"}}) {
        try {
            as(QString::fromLatin1(l.name), QString::fromLatin1(l.password));
            ADD_FAILURE() << l.name << " came in";
        } catch (const db::DbError& e) {
            // Every one of the three must give the same SQLSTATE, so the error does not tell an
            // existing login from an unknown one.
            EXPECT_EQ(e.sqlState(), QStringLiteral("28P01")) << l.name << ": " << e.message().toStdString();
        }
    }
    // a login of the cluster that is no account of this plant's cannot even connect
    exec(QStringLiteral("do $$ begin if not exists (select from pg_roles where rolname = 'stranger_login') then"
                        " create role stranger_login login password 'stranger1'; end if; end $$"));
    // The role has a login and a password of its own and is still refused; only the throw is
    // checked here, not its SQLSTATE.
    EXPECT_THROW(as(QStringLiteral("stranger_login"), QStringLiteral("stranger1")), db::DbError);
    // Dropped at once, so the cluster keeps no such role after the test.
    exec(QStringLiteral("drop role stranger_login"));
}

TEST_F(ServerRulesTest, EveryChangeToPayLeavesOneRowOfWhoWhatBeforeAndAfter)
{
    auto foreman = as(QString::fromLatin1(kForeman.name), QString::fromLatin1(kForeman.password));
    auto admin = as(QString::fromLatin1(kAdmin.name), QString::fromLatin1(kAdmin.password));
    // The application name is what the trail records as the workstation, and h[0] below expects
    // it.
    foreman->execute(QStringLiteral("set application_name = 'ws-17'"));
    ShiftRecordEntry e;
    e.worker = w;
    e.operation = op;
    e.quantity = 5;
    e.hours = 4;
    e.date = QDate(2026, 12, 2);
    e.dayOff = false;
    // The first save adds the record on the foreman's connection, so the trail's first row is his.
    const qint64 id = saveShiftRecord(*foreman, e).id;
    // With both set to the new id, the next save changes that record instead of adding another.
    e.id = e.priceOf = id;
    e.quantity = 7;
    // Only the quantity changes, 5 to 7, which is why the change row below lists that column
    // alone.
    ASSERT_EQ(saveShiftRecord(*admin, e).outcome, SaveOutcome::Saved); // the hours unchanged
    ASSERT_TRUE(setAccepted(*admin, id, true));
    // Accepting an accepted record changes nothing and writes no trail row, so the record ends
    // with four rows, not five.
    ASSERT_TRUE(setAccepted(*admin, id, true)); // nothing changes: no row
    // One norm update that writes one trail row, checked below, and sets the price 11 that the
    // day-off save later doubles.
    admin->execute(QStringLiteral("update accounts_dep.norm set price = 11 where o_id = $1"), {op});
    ASSERT_TRUE(deleteRecord(*admin, id));

    const std::vector<TrailRow> h = recordHistory(*admin, QStringLiteral("accounts_dep.smena"), id);
    // Add by the foreman, change by the administrator, acceptance, deletion; the repeated
    // acceptance and the norm change add none here.
    ASSERT_EQ(h.size(), 4u);
    EXPECT_EQ(h[0].login, QString::fromLatin1(kForeman.name));
    EXPECT_EQ(h[0].workstation, QStringLiteral("ws-17"));
    // This holds only while the test's connections reach the server over the loopback address.
    EXPECT_EQ(h[0].client, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(trailActionText(h[0]), QStringLiteral("добавлено"));
    EXPECT_TRUE(trailChangesText(h[0]).contains(QStringLiteral("кол-во 5"))) << trailChangesText(h[0]).toStdString();
    EXPECT_EQ(h[1].login, QString::fromLatin1(kAdmin.name));
    EXPECT_EQ(trailChangesText(h[1]), QStringLiteral("кол-во: 5 → 7")) << "the columns that changed, no others";
    EXPECT_EQ(trailActionText(h[2]), QStringLiteral("принято"));
    EXPECT_EQ(trailActionText(h[3]), QStringLiteral("удалено"));
    // Equal times are allowed, so only the order of the steps is checked.
    EXPECT_TRUE(h[0].at <= h[1].at && h[1].at <= h[2].at && h[2].at <= h[3].at);
    // The fresh database has seen one norm update, the one this test made, so exactly one U row
    // for the norm table.
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.trail where table_name = 'accounts_dep.norm' and action = 'U'")),
              1);
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.trail where note is not null")), 0) << "nothing marked by hand";
    // The day cells that the foreman's saves rewrite are logged under his login as well, at least
    // one row.
    EXPECT_GT(scalarInt(QStringLiteral("select count(*) from accounts_dep.trail where table_name = 'accounts_dep.h_tabel' and login = '%1'")
                            .arg(kForeman.name)),
              0)
        << "the day cells a save writes are in the trail too";
    // a working day marked off by hand: the price doubled, and the trail says why
    e.id = e.priceOf = 0;
    // Ids reset to 0 make this a new record on the same working day, saved as a day off by hand.
    e.dayOff = true;
    const SaveResult marked = saveShiftRecord(*foreman, e);
    // The norm is 11 after the update above, doubled to 22; the quantity and hours do not enter
    // the price.
    EXPECT_DOUBLE_EQ(marked.price, 22) << "the norm's 11, doubled";
    EXPECT_EQ(scalarText(QStringLiteral("select note from accounts_dep.trail where table_name = 'accounts_dep.smena' and row_key = '%1'")
                             .arg(marked.id)),
              QStringLiteral("день отмечен выходным вручную"));
    const std::vector<TrailRow> markedHistory = recordHistory(*admin, QStringLiteral("accounts_dep.smena"), marked.id);
    // The new record has only its add row, and the day-off note ends its text in parentheses.
    ASSERT_EQ(markedHistory.size(), 1u);
    EXPECT_TRUE(trailChangesText(markedHistory[0]).endsWith(QStringLiteral("(день отмечен выходным вручную)")))
        << trailChangesText(markedHistory[0]).toStdString();
    // the trail's own rows are the server's: nobody changes them, the superuser aside
    EXPECT_THROW(admin->execute(QStringLiteral("delete from accounts_dep.trail")), db::DbError);
}

TEST_F(ServerRulesTest, AClosedMonthRefusesEveryRoleAndTheSuperuser)
{
    auto admin = as(QString::fromLatin1(kAdmin.name), QString::fromLatin1(kAdmin.password));
    // Closes November 2026, the month holding the fixture's record and hourly work.
    closeMonth(*admin, 2026, 11);
    // A list holding one closed date gives that month's message; a list of open dates only, as on
    // the next line, gives none.
    EXPECT_EQ(closedMonthRefusal(*admin, {QDate(2026, 12, 1), QDate(2026, 11, 30)}), closedMonthMessage(2026, 11));
    EXPECT_FALSE(closedMonthRefusal(*admin, {QDate(2026, 12, 1)}).has_value());
    const QString message = QStringLiteral("Месяц Ноябрь 2026 закрыт для изменений.");
    EXPECT_EQ(closedMonthMessage(2026, 11), message);
    struct Case {
        const char* what;
        QString admin; // as the administrator's windows do it, through the server's functions
        QString superuser; // the tables written directly, as only the superuser may
    };
    // Unlike the save in the first test, the record id fills both of the first two arguments.
    const QString save = QStringLiteral("select * from accounts_dep.save_shift_record(%1, %1, %2, %3, 5, 0, 4, 0, '%4', 1, null)");
    const QString group = n(scalarInt(QStringLiteral("select id_nom from accounts_dep.fatigue where id = %1").arg(work)));
    // Each change is tried both ways, through the functions as the administrator and on the tables
    // directly as the superuser; the absence runs from 28 October to 2 December, so both of its
    // ends lie in open months yet it still covers November.
    const Case cases[] = {
        {"add a record", save.arg(0).arg(w).arg(op).arg(QStringLiteral("2026-11-20")),
         QStringLiteral("insert into accounts_dep.smena(data, smena, w_id, i_id, o_id, kol_vo, brak, cena, time, ok)"
                        " values ('2026-11-20', 1, %1, %2, %3, 5, 0, 10, 4, 'no')")
             .arg(w)
             .arg(item)
             .arg(op)},
        {"move a record into it", save.arg(record).arg(w).arg(op).arg(QStringLiteral("2026-11-11")),
         QStringLiteral("update accounts_dep.smena set data = '2026-11-11' where id = %1").arg(record)},
        {"change a record", save.arg(record).arg(w).arg(op).arg(QStringLiteral("2026-11-10")),
         QStringLiteral("update accounts_dep.smena set kol_vo = 1 where id = %1").arg(record)},
        {"accept a record", QStringLiteral("select accounts_dep.accept_shift_record(%1, true)").arg(record),
         QStringLiteral("update accounts_dep.smena set ok = 'ok' where id = %1").arg(record)},
        {"delete a record", QStringLiteral("select accounts_dep.delete_shift_record(%1)").arg(record),
         QStringLiteral("delete from accounts_dep.smena where id = %1").arg(record)},
        {"change an hourly work",
         QStringLiteral("select * from accounts_dep.save_hourly_work(%1, %2, %3, 7777, 1, false, null, null, 1)")
             .arg(work)
             .arg(w)
             .arg(group),
         QStringLiteral("update accounts_dep.fatigue set cnt = 1 where id = %1").arg(work)},
        {"price the month's average piecework", QStringLiteral("select accounts_dep.compute_average_prices(11, 2026)"),
         QStringLiteral("update accounts_dep.fatigue set price = 1 where i_mnth = 11 and i_year = 2026")},
        {"rebuild the month's rows", QStringLiteral("select accounts_dep.rebuild_shift_rows(11, 2026)"),
         QStringLiteral("delete from accounts_dep.h_tabel where month = 11 and year = 2026")},
        {"write a day cell", QStringLiteral("select accounts_dep.rebuild_work_rows(11, 2026)"),
         QStringLiteral("select accounts_dep.rewrite_shift_cell(%1, 1, '2026-11-10')").arg(w)},
        {"enter an absence reaching into it",
         QStringLiteral("insert into accounts_dep.absence(w_id, kind, date_from, date_to) values (%1, 19, '2026-10-28', '2026-12-02')")
             .arg(w),
         QStringLiteral("insert into accounts_dep.absence(w_id, kind, date_from, date_to) values (%1, 19, '2026-10-28', '2026-12-02')")
             .arg(w)},
    };
    // The superuser connection reuses the fixture's connection string; it stays open until the
    // test ends.
    auto superuser = std::make_unique<db::Connection>();
    superuser->setConnectionString(conn.connectionString());
    superuser->open();
    // lastRefusal is checked after each try, so both the function path and the direct path must
    // give exactly the November message.
    for (const Case& k : cases) {
        EXPECT_FALSE(allowed(*admin, k.admin)) << k.what;
        EXPECT_EQ(lastRefusal, message) << k.what;
        EXPECT_FALSE(allowed(*superuser, k.superuser)) << k.what;
        EXPECT_EQ(lastRefusal, message) << k.what;
    }
    // who closed it and when are the server's: a client's own figures are not stored
    EXPECT_FALSE(allowed(
        *admin,
        QStringLiteral(
            "insert into accounts_dep.closed_month (year, month, closed_at, closed_by) values (2025, 1, '2000-01-01', 'someone_else')")));
    // Without client-given figures the insert runs, outside any rollback, so January 2025 stays
    // closed and its trail row stays.
    admin->execute(QStringLiteral("insert into accounts_dep.closed_month (year, month) values (2025, 1)"));
    EXPECT_EQ(scalarText(QStringLiteral(
                  "select closed_by || ' ' || (closed_at > now() - interval '1 hour') from accounts_dep.closed_month where year = 2025")),
              QString::fromLatin1(kAdmin.name) + QStringLiteral(" true"));
    // the month after is open; reopening is the administrator's and is in the trail
    EXPECT_TRUE(allowed(*admin, save.arg(0).arg(w).arg(op).arg(QStringLiteral("2026-12-11"))));
    // After reopening, the fixture record of 10 November can be changed again.
    reopenMonth(*admin, 2026, 11);
    EXPECT_TRUE(allowed(*admin, save.arg(record).arg(w).arg(op).arg(QStringLiteral("2026-11-10"))));
    EXPECT_EQ(scalarText(QStringLiteral(
                  "select string_agg(action, '' order by id) from accounts_dep.trail where table_name = 'accounts_dep.closed_month'")),
              QStringLiteral("IID"));
}

// Accounts: only the administrator makes them; the server's functions touch no other role of the
// cluster, and keep no password in the clear.
TEST_F(ServerRulesTest, AccountsAreTheAdministratorsAndTouchNoOtherRole)
{
    // Eight characters from the second one on of the scratch database's name: for a name
    // "d1a2b3c4d5" the login is "t1a2b3c4d_petrov", so tests on the same cluster make different
    // roles.
    const QString login = QStringLiteral("t%1_petrov").arg(database->name().mid(1, 8));
    auto admin = as(QString::fromLatin1(kAdmin.name), QString::fromLatin1(kAdmin.password));
    auto foreman = as(QString::fromLatin1(kForeman.name), QString::fromLatin1(kForeman.password));
    // The foreman's login cannot create an account, here even one with the administrator's role.
    EXPECT_THROW(createAccount(*foreman, login, QStringLiteral("Петров П.П."), Role::Administrator, QStringLiteral("secret1")),
                 db::DbError);
    createAccount(*admin, login, QStringLiteral("Петров П.П."), Role::Foreman, QStringLiteral("secret1"));
    auto petrov = as(login, QStringLiteral("secret1"));
    // role_of gives the role's word for the login as the administrator set it.
    EXPECT_EQ(scalarText(QStringLiteral("select accounts_dep.role_of('%1')").arg(login)), QStringLiteral("foreman"));
    // The new foreman is refused a norm change, like the foreman's word login.
    EXPECT_THROW(petrov->execute(QStringLiteral("update accounts_dep.norm set price = 1")), db::DbError);
    // the server keeps a SCRAM secret, and the trail says the password changed, never what it is
    EXPECT_TRUE(scalarText(QStringLiteral("select rolpassword from pg_authid where rolname = '%1'").arg(login))
                    .startsWith(QStringLiteral("SCRAM-SHA-256$")));
    setAccountPassword(*admin, login, QStringLiteral("secret2"));
    // The search for "secret" covers both the first and the new password in every trail row's
    // before and after.
    EXPECT_EQ(
        scalarInt(QStringLiteral(
            "select count(*) from accounts_dep.trail where (coalesce(before::text, '') || coalesce(after::text, '')) like '%secret%'")),
        0);
    // Once changed, the old password no longer signs the login in.
    EXPECT_THROW(as(login, QStringLiteral("secret1")), db::DbError);
    setAccountRole(*admin, login, Role::Warehouse);
    EXPECT_EQ(scalarText(QStringLiteral("select accounts_dep.role_of('%1')").arg(login)), QStringLiteral("warehouse"));
    // A disabled account is refused even with its current password, and enabling it again lets it
    // in.
    setAccountEnabled(*admin, login, false);
    EXPECT_THROW(as(login, QStringLiteral("secret2")), db::DbError);
    setAccountEnabled(*admin, login, true);
    as(login, QStringLiteral("secret2"));
    // no role but the program's: not the superuser, not the owner, not the gate
    for (const char* other : {"postgres", "orbis_owner", "orbis_gate"})
        EXPECT_THROW(setAccountPassword(*admin, QString::fromLatin1(other), QStringLiteral("taken!")), db::DbError) << other;
    petrov.reset();
    // dropLogin removes the fixture's connection and database too, so nothing follows it in the
    // test.
    dropLogin(login);
}

// Logins are compared without case: the desktop's login and the account functions find a login
// typed in other letters' case; a login made by hand with capitals (only the server can make one)
// is found in small letters; two that differ in case alone are each found by their exact name only,
// and the users window makes no login that equals another without case.
TEST_F(ServerRulesTest, LoginsAreFoundWhateverTheirCase)
{
    // The same eight characters of the database name as in the accounts test, so the logins here
    // are this test's own.
    const QString tag = database->name().mid(1, 8);
    // One login in small letters, one with capitals, and two that differ in case alone.
    const QString small = QStringLiteral("t%1_case").arg(tag), capital = QStringLiteral("T%1_Old").arg(tag),
                  twin = QStringLiteral("t%1_twin").arg(tag), twin2 = QStringLiteral("T%1_Twin").arg(tag);
    auto admin = as(QString::fromLatin1(kAdmin.name), QString::fromLatin1(kAdmin.password));
    createAccount(*admin, small, QStringLiteral("Строчный С.С."), Role::Foreman, QStringLiteral("secret1"));
    // The three are made directly with quoted names, which keeps their capitals, and each is given
    // the foreman's role, a connect grant and a row among the plant's accounts.
    for (const QString& hand : {capital, twin, twin2}) {
        exec(QStringLiteral("create role \"%1\" login password 'secret1' in role orbis_foreman").arg(hand));
        exec(QStringLiteral("grant connect on database %1 to \"%2\"").arg(database->name(), hand));
        exec(QStringLiteral("insert into accounts_dep.account (login) values ('%1')").arg(hand));
    }
    // An empty `found` means signInPerson must return no value; twin in capitals matches both
    // twins without case and neither exactly, so it finds nothing.
    const struct {
        QString typed, found; // empty: no login
    } cases[] = {{small.toUpper(), small},
                 {small, small},
                 {capital.toLower(), capital},
                 {capital, capital},
                 {twin, twin},
                 {twin2, twin2},
                 {twin.toUpper(), QString()},
                 {QStringLiteral("t%1_nobody").arg(tag), QString()}};
    // The connection string of the scratch database; signInPerson gets the login and password
    // separately.
    const QString server = connectionString(database->name());
    for (const auto& c : cases) {
        const std::optional<SignedIn> in = signInPerson(server, c.typed, QStringLiteral("secret1"));
        EXPECT_EQ(in ? in->login : QString(), c.found) << c.typed.toStdString();
    }
    // the account functions: the password of the login typed in capitals is its own
    setAccountPassword(*admin, small.toUpper(), QStringLiteral("secret2"));
    EXPECT_TRUE(signInPerson(server, small, QStringLiteral("secret2")));
    // The role change through the small-letter spelling lands on the login with capitals.
    setAccountRole(*admin, capital.toLower(), Role::Warehouse);
    EXPECT_EQ(scalarText(QStringLiteral("select accounts_dep.role_of('%1')").arg(capital)), QStringLiteral("warehouse"));
    // a new login equal to one there is without case
    EXPECT_THROW(createAccount(*admin, capital.toLower(), QStringLiteral("Двойник"), Role::Foreman, QStringLiteral("secret3")),
                 db::DbError);
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from pg_roles where lower(rolname) = lower('%1')").arg(capital)), 1);
    // The admin connection, the fixture's connection and the database go before the roles are
    // dropped from the maintenance database; quoting keeps each name's case.
    admin.reset();
    conn.close();
    database.reset();
    db::Connection c;
    c.setConnectionString(connectionString(QStringLiteral("postgres")));
    c.open();
    for (const QString& login : {small, capital, twin, twin2}) c.execute(QStringLiteral("drop role if exists \"%1\"").arg(login));
}

// One plant's administrator cannot touch another plant's logins on the same server; a login
// holds a few connections at most; the data's owner makes no roles.
TEST_F(ServerRulesTest, AnAccountBelongsToItsDatabaseAndHoldsAFewConnections)
{
    // A second plant's database made from the same template, on which the same word logins
    // connect.
    auto otherDb = std::make_unique<ScratchDatabase>(templateName());
    ScratchDatabase& other = *otherDb;
    // The login is named from this test's database, so it is the test's own on the cluster.
    const QString login = QStringLiteral("t%1_bossb").arg(database->name().mid(1, 8));
    {
        // The other plant's administrator creates the login there; this connection ends with the
        // block, before this plant's administrator tries it.
        db::Connection b;
        b.setConnectionString(connectionStringAs(other.name(), QString::fromLatin1(kAdmin.name), QString::fromLatin1(kAdmin.password)));
        b.open();
        createAccount(b, login, QStringLiteral("Начальник Б"), Role::Administrator, QStringLiteral("plant-b-boss"));
    }
    auto admin = as(QString::fromLatin1(kAdmin.name), QString::fromLatin1(kAdmin.password));
    // Each of the three changes by this plant's administrator must throw a message that names the
    // login as another database's user.
    for (const auto& attack : std::vector<std::function<void()>>{[&] { setAccountPassword(*admin, login, QStringLiteral("taken-over")); },
                                                                 [&] { setAccountRole(*admin, login, Role::Foreman); },
                                                                 [&] { setAccountEnabled(*admin, login, false); }}) {
        try {
            attack();
            ADD_FAILURE() << "another database's login changed";
        } catch (const db::DbError& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("пользователь другой базы данных"))) << e.message().toStdString();
        }
    }
    // The other plant's password still opens its own database, so none of the three changes took
    // place.
    db::Connection still;
    still.setConnectionString(connectionStringAs(other.name(), login, QStringLiteral("plant-b-boss")));
    EXPECT_NO_THROW(still.open()) << "its password is as its own plant set it";
    still.close();

    // a person's login opens eight connections, not the server's all
    std::vector<std::unique_ptr<db::Connection>> held;
    QString refusal;
    // Up to twelve tries, stopping at the first refusal: eight connections open and the ninth is
    // refused.
    for (int i = 0; i < 12 && refusal.isEmpty(); ++i) {
        auto c = std::make_unique<db::Connection>();
        c->setConnectionString(connectionStringAs(other.name(), login, QStringLiteral("plant-b-boss")));
        try {
            c->open();
            held.push_back(std::move(c));
        } catch (const db::DbError& e) {
            refusal = e.message();
        }
    }
    EXPECT_EQ(held.size(), 8u);
    // The refusal must carry the server's message for too many connections.
    EXPECT_TRUE(refusal.contains(QStringLiteral("too many connections"))) << refusal.toStdString();
    // Clearing releases the eight connections before the role checks below.
    held.clear();

    // The owner of the data may neither create roles nor log in; the accounts manager may create
    // roles but not log in.
    EXPECT_EQ(scalarText(QStringLiteral("select rolcreaterole::text || rolcanlogin::text from pg_roles where rolname = 'orbis_owner'")),
              QStringLiteral("falsefalse"));
    EXPECT_EQ(scalarText(QStringLiteral("select rolcreaterole::text || rolcanlogin::text from pg_roles where rolname = 'orbis_accounts'")),
              QStringLiteral("truefalse"));
    // pg_class lists the current database's relations, so this checks that the accounts manager
    // owns none here.
    EXPECT_EQ(scalarInt(QStringLiteral(
                  "select count(*) from pg_class c join pg_roles r on r.oid = c.relowner where r.rolname = 'orbis_accounts'")),
              0)
        << "the logins' manager owns no data";
    // The other database goes before dropLogin, as the login's connect grant is held there.
    admin.reset();
    otherDb.reset();
    dropLogin(login);
}

// Single-word login is the plant's choice: given up, the words open nothing at the server.
TEST_F(ServerRulesTest, GivingUpSingleWordLoginLocksTheWordsOut)
{
    auto admin = as(QString::fromLatin1(kAdmin.name), QString::fromLatin1(kAdmin.password));
    // Single-word login starts on in a new plant's database.
    EXPECT_TRUE(singleWordLogin(*admin));
    // not before someone can come in as the administrator without a word
    EXPECT_THROW(setSingleWordLogin(*admin, false), db::DbError);
    const QString login = QStringLiteral("t%1_chief").arg(database->name().mid(1, 8));
    createAccount(*admin, login, QStringLiteral("Главный"), Role::Administrator, QStringLiteral("secret1"));
    setSingleWordLogin(*admin, false);
    EXPECT_FALSE(singleWordLogin(*admin));
    // While off, the foreman's word login is refused at connect; turned on again, the same login
    // connects.
    EXPECT_THROW(as(QString::fromLatin1(kForeman.name), QString::fromLatin1(kForeman.password)), db::DbError);
    setSingleWordLogin(*admin, true);
    as(QString::fromLatin1(kForeman.name), QString::fromLatin1(kForeman.password));
    admin.reset();
    // The test's administrator login is dropped with the scratch database last.
    dropLogin(login);
}

} // namespace
} // namespace testing_support
