// The pictures of the administrator's windows for docs/: "Пользователи", "История записи",
// "Журнал изменений" and "Закрытие месяца", on a copy of the demo plant that the program may
// change (it adds three people, and a record entered, changed and accepted by them, and closes the
// month before last). The connection is the administrator's.
//   access_screens "<ODBC-style connection string>" docs
#include "access/ChangeLogWindow.h"
#include "access/MonthClosingWindow.h"
#include "access/UsersWindow.h"
#include "core/Access.h"
#include "core/Accounts.h"
#include "core/ClosedMonths.h"
#include "core/DataModule.h"
#include "desktop/RecordHistoryWindow.h"
#include "platform/db/Connection.h"

#include "support/Screens.h"

#include <QThread>
#include <cstdio>

using namespace app;

namespace {

// One account the pictures need: its login, full name and role, handed to createAccount as they
// stand.
struct Person {
    const char* login;
    const char* name;
    Role role;
};
// Each of the three is created only when listAccounts finds no account with its login, so running
// the program again on the same copy adds no one twice.
const Person kPeople[] = {{"petrov", "Петров Пётр Петрович", Role::Foreman},
                          {"kuznetsova", "Кузнецова Анна Сергеевна", Role::Warehouse},
                          {"orlova", "Орлова Мария Ивановна", Role::Analyst}};
// Shared by all three people: it is the password createAccount gives them and the one `as` signs
// in with.
const char* kPassword = "Цех-2026-пример";

} // namespace

int main(int argc, char** argv)
{
    // The callback gets the started Desktop; argv[1] is read again inside it as the base
    // connection string that `as` puts each person's login into.
    return screens::run(argc, argv, [&](Desktop& desktop) {
        db::Connection& c = desktop.dm().connection;
        // The session's role is set before any window is fetched, so every window below is taken
        // as the administrator's.
        desktop.session().role = Role::Administrator;
        std::vector<Account> accounts = listAccounts(c);
        for (const Person& p : kPeople) {
            const QString login = QString::fromLatin1(p.login);
            if (std::none_of(accounts.begin(), accounts.end(), [&](const Account& a) { return a.login == login; }))
                createAccount(c, login, QString::fromUtf8(p.name), p.role, QString::fromUtf8(kPassword));
        }
        // Runs whether orlova was just created or was already there, so her account is disabled on
        // every run.
        setAccountEnabled(c, QStringLiteral("orlova"), false);

        // a record of today: petrov enters it, the administrator changes its quantity, the
        // warehouse accepts it (each on a connection of his own, as at the workstations)
        const QString base = QString::fromLocal8Bit(argv[1]);
        // Each call opens a new connection of its own; the caller holds it in a unique_ptr, so it
        // lives only as long as the statement or scope that keeps it.
        auto as = [&](const char* login, const char* password) {
            auto conn = std::make_unique<db::Connection>();
            conn->setConnectionString(withLogin(base, QString::fromLatin1(login), QString::fromUtf8(password)));
            conn->open();
            return conn;
        };
        // Picks the lowest operation id below 7777 that has at least one norm, paired with the
        // lowest person id; columns are 0 operation, 1 its item, 2 the person, 3 the operation's
        // lowest norm price.
        const db::Result pick =
            c.exec(QStringLiteral("select o.id, o.i_id, p.id, (select min(n.price) from accounts_dep.norm n where n.o_id = o.id)"
                                  " from accounts_dep.oper o, accounts_dep.person p"
                                  " where o.id < 7777 and exists (select from accounts_dep.norm n where n.o_id = o.id)"
                                  " order by o.id, p.id limit 1"),
                   {});
        const QDate today = QDate::currentDate();
        qint64 id = 0;
        {
            auto petrov = as("petrov", kPassword);
            // petrov writes the record himself with quantity 12, 4 hours and not accepted; the
            // returned id is what the update, the acceptance and the history window use.
            id = petrov
                     ->exec(QStringLiteral(
                                "insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, vvod, ok,"
                                " prize, id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use)"
                                " values($1, $2, $3, $4, 12, 0, $5, 1, 0, 4, now(), 'no', 0, 0, 0, 0, 0, 0) returning id"),
                            {pick.integer(0, 2), pick.integer(0, 1), pick.integer(0, 0), pick.text(0, 3), today})
                     .integer(0, 0);
        }
        // The pause puts more than a second between the steps, so the add, the change and the
        // acceptance carry times that differ in their seconds.
        QThread::msleep(1100);
        c.exec(QStringLiteral("update accounts_dep.smena set kol_vo = 15, brak = 1 where id = $1"), {id});
        QThread::msleep(1100);
        // kuznetsova, the warehouse role, accepts; her connection is dropped as soon as this
        // statement ends.
        as("kuznetsova", kPassword)->exec(QStringLiteral("update accounts_dep.smena set ok = 'ok' where id = $1"), {id});

        // Each window is refreshed or filled, shown, saved under its picture's name and hidden
        // again before the next one is taken.
        UsersWindow* users = desktop.window<UsersWindow>();
        users->refresh();
        users->select(QStringLiteral("petrov"));
        users->show();
        screens::save(users, "users");
        users->hide();

        RecordHistoryWindow* history = desktop.window<RecordHistoryWindow>();
        history->fill(QStringLiteral("accounts_dep.smena"), id,
                      QStringLiteral("Запись %1 от %2, смена 1").arg(id).arg(today.toString(QStringLiteral("dd.MM.yyyy"))));
        // Fixed sizes give the pictures the same dimensions on every run.
        history->resize(980, 260);
        history->show();
        screens::save(history, "record-history");
        history->hide();

        ChangeLogWindow* log = desktop.window<ChangeLogWindow>();
        log->choose(today);
        log->resize(1100, 520);
        log->show();
        screens::save(log, "change-log");
        log->hide();

        // The first of the month before last: for a day in March 2026 this is 1 January 2026;
        // closing only when not yet closed lets the program run again on the same copy.
        const QDate closed = QDate(today.year(), today.month(), 1).addMonths(-2);
        if (!monthClosed(c, closed.year(), closed.month())) closeMonth(c, closed.year(), closed.month());
        MonthClosingWindow* months = desktop.window<MonthClosingWindow>();
        // The window is pointed one month back from today, not at the month just closed.
        months->choose(today.addMonths(-1));
        months->show();
        screens::save(months, "month-closing");
        months->hide();
        return 0;
    });
}
