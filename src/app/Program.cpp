#include "Program.h"

#include "LoginWindow.h"
#include "WorkWindow.h"
#include "core/ConnectionString.h"
#include "core/DataModule.h"
#include "core/SchemaVersion.h"
#include "core/VersionGate.h"
#include "desktop/Desktop.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"

#include <memory>
#include <optional>

namespace app {

namespace {

const QString kNoConnection = QStringLiteral("Подключение к БД отсутсвует!!!");
const QString kNotUpgraded = QStringLiteral("Подключение к БД отсутсвует!!!\n\nСервер не пускает программу: база данных ещё не "
                                            "обновлена для входа по именам и паролям. Обновите её от имени администратора "
                                            "сервера: scripts/upgrade-db -h СЕРВЕР -U postgres -d БАЗА.");
const QString kCaption = QStringLiteral("Ошибка!");

// The start-up ends the program: the message first.
void refuse(Desktop& desktop, const QString& message, ExitCode code)
{
    ui::Dialogs::show(message, kCaption, ui::Icon::Stop);
    exitProgram(desktop, code);
}

// Connects the data module for the start-up.
void connectToServer(DataModule& dm, Session& session)
{
    // Before login the program is the gate: it reads the version gate's row and may raise the
    // build stamp, nothing else. A connection string naming its own login (a tool's, a test's) is
    // used as it stands. A database whose server has no gate (restored without its roles) is
    // reached through the built-in legacy login, and the server then enforces nothing.
    const bool ownLogin = namesItsOwnLogin(session.baseConnection);
    dm.connection.close();
    dm.connection.setConnectionString(ownLogin ? session.baseConnection : asGate(session.baseConnection));
    try {
        dm.connection.open();
        // the gate of another database of the server may come in to one not upgraded yet, and find
        // nothing of its own there
        if (!ownLogin
            && dm.connection
                       .exec(QStringLiteral("select coalesce((select has_schema_privilege(oid, 'USAGE') from pg_namespace"
                                            " where nspname = 'accounts_dep'), false)"),
                             {})
                       .text(0, 0)
                   != u"t")
            throw db::DbError(QStringLiteral("the gate has no way into this database"), QStringLiteral("28P01"));
        session.enforcement = ownLogin && rolesNotEnforced(dm.connection) ? Enforcement::Program : Enforcement::Server;
        session.atGate = !ownLogin;
    } catch (const db::DbError& e) {
        if (ownLogin || e.sqlState() != u"28P01") throw;
        dm.connection.setConnectionString(session.baseConnection);
        dm.connection.open();
        session.enforcement = Enforcement::Program;
    }
    if (session.enforcement == Enforcement::Program)
        session.login = dm.connection.exec(QStringLiteral("select session_user::text"), {}).text(0, 0);
    // the standby is connected when a window first reads there
    dm.standbyConnection.setConnectionString(standbyConnectionString(dm.connection.connectionString()));
}

// Registered with the owner: every owner made in this program runs it.
const bool registered = (Desktop::registerStartUp(&startUp), true);

} // namespace

void exitProgram(Desktop& desktop, ExitCode code) { desktop.terminate(int(code)); }

void startUp(Desktop& desktop)
{
    desktop.createDataModule();
    DataModule& dm = desktop.dm();
    if (desktop.connectionString().isEmpty())
        if (const std::optional<QString> why = refusedConnectionValue(desktop.arguments()))
            return refuse(desktop, *why, ExitCode::NoDatabase);
    Session& session = desktop.session();
    session.baseConnection =
        desktop.connectionString().isEmpty() ? connectionStringFromArgs(desktop.arguments()) : desktop.connectionString();
    int schema = kSchemaVersion;
    try {
        connectToServer(dm, session);
        schema = databaseSchemaVersion(dm.connection);
        if (schema >= kSchemaVersion && session.enforcement == Enforcement::Server)
            session.singleWord = readGateState(dm.connection).singleWord;
    } catch (const db::DbError& e) {
        // the gate refused and so did the login of the first releases: a database not upgraded yet
        const bool notUpgraded = e.sqlState() == u"28P01" && !namesItsOwnLogin(session.baseConnection);
        return refuse(desktop, notUpgraded ? kNotUpgraded : kNoConnection, ExitCode::NoDatabase);
    } catch (const std::exception&) {
        return refuse(desktop, kNoConnection, ExitCode::NoDatabase);
    }
    // a database an earlier version made: said plainly now, not as a missing table later
    if (schema < kSchemaVersion) return refuse(desktop, schemaTooOldMessage(schema), ExitCode::DatabaseOlder);
    LoginWindow* login = desktop.create<LoginWindow>();
    desktop.window<WorkWindow>();
    login->show();
}

int runProgram(const QStringList& args, const std::function<int()>& loop)
{
    return runProgram([&] { return std::make_unique<Desktop>(args); }, loop);
}

int runProgram(const std::function<std::unique_ptr<Desktop>()>& makeDesktop, const std::function<int()>& loop)
{
    int code = 1;
    bool done = false;
    std::unique_ptr<Desktop> desktop;
    ui::runHandler([&] {
        desktop = makeDesktop();
        if (desktop->terminated()) { // no database: the message was shown
            code = desktop->exitCode();
            done = true;
            return;
        }
        const int result = loop();
        code = desktop->terminated() ? desktop->exitCode() : result;
        done = true;
    });
    return done ? code : 1;
}

} // namespace app
