#pragma once
// Who is at the workstation, and who decides what they may do.
//
// The database server decides (db/roles.sql, db/grants.sql): before anyone logs in the program connects as the
// gate, a login that can read the version gate's row and raise the stored build stamp and nothing
// else; a person then logs in with their own name and password, or, where the plant keeps
// single-word login, with one word that is the password of its role's word login. Every statement
// afterwards runs as that login, and the server refuses what its role may not do.
//
// The program decides only where the server cannot: connected as a role the program's roles do
// not limit (the built-in legacy role of a database restored without its roles, or a role named in
// the connection string, as the tests and tools do), the login word chooses the role in the
// program, as it always did, and the work window says so.
#include <QString>
#include <optional>

namespace db {
class Connection;
struct ConnectionSettings;
} // namespace db

namespace app {

// Worker: an account of the shop floor's page of a worker's own month; not a role of this program.
enum class Role { None, Administrator, Analyst, Foreman, Warehouse, Worker };

// What a role may do in the program, for both fronts. The server refuses every write a role may
// not make on its own (db/grants.sql); the windows and pages show only what the role may use, each
// where it is built (WorkWindow::loginAs, ReportsWindow::applyRole, the shop floor's session).
struct Rights {
    bool addRecords = false; // new piece-work records, on the desktop and on the shop floor
    bool changeRecords = false; // change and delete them
    bool acceptRecords = false; // tick a record accepted
    bool browseDays = false; // choose the date, the shift and the day off of the work window
    bool referenceData = false; // the reference menu
    bool timesheets = false; // the timesheet menu
    bool paySheet = false;
    bool serviceMenu = false; // the service menu, and in it the change log
    bool administration = false; // users, closed months, backups, builds, the timesheet check, departments, import
    bool reportsByWorkers = false; // every report and the export; without it the detailed report by products alone
    bool everyProductKind = false; // without it the reports show finished products alone
};
Rights rightsOf(Role role);

enum class Enforcement {
    Server, // the gate, then the person's or the word's own login
    Program, // a role the server does not limit by the program's roles: the word chooses
};

// The role of the server's group name without its prefix: "admin", "analyst", "foreman",
// "warehouse", "worker"; None for anything else.
Role roleFromServerName(const QString& name);
QString roleServerName(Role role);
// The server's group role of the role: "orbis_admin", "orbis_foreman", ...; empty for None.
QString roleGroup(Role role);
// "Администратор", "Экономист", "Мастер", "Кладовщик", "Рабочий".
QString roleCaption(Role role);

// The role a login word chooses in the program alone (Enforcement::Program); the words are kept as
// their digests, not as text. Trimmed, letter case as typed.
Role localWordRole(const QString& word);

// The connection string's own login, when it names one other than the built-in legacy role: the
// program then connects as it directly.
bool namesItsOwnLogin(const QString& connectionString);
// The connection string with another login and password in place of its own.
QString withLogin(const QString& connectionString, const QString& user, const QString& password);
// The same as the gate.
QString asGate(const QString& connectionString);

// Who is at this workstation, for the life of the program.
struct Session {
    QString baseConnection; // the server and the database, as given
    Enforcement enforcement = Enforcement::Server;
    bool singleWord = true; // the plant keeps single-word login
    QString login; // who logged in (a word login's name for a word)
    bool atGate = false; // connected as the gate: nothing but the version gate reads
    Role role = Role::None;
};

// What the version gate reads before login.
struct GateState {
    int buildDate = 0, buildTime = 0; // the newest build stamp stored; 0 when none
    QString delimiter; // ver.delim
    int schemaVersion = 0;
    bool singleWord = true; // the plant keeps single-word login
};
GateState readGateState(db::Connection& c);
// Raises the stored stamp to this build's when it is newer (the administrator's); true when it was raised.
bool raiseBuildStamp(db::Connection& c, int buildDate, int buildTime);
// Notes the build a person's login runs, for the administrator to see (stops nobody).
void noteBuild(db::Connection& c, int buildDate, int buildTime);

// A login the server let in.
struct SignedIn {
    QString login;
    Role role = Role::None;
    QString connectionString; // opens that login's connection
};

// The login a typed name means, as the server finds it without case (accounts_dep.login_named):
// "Ivanov" finds the login ivanov. The name as typed when the server knows none (or is not
// reached: the login then fails as it would). On a connection as the gate, or the gate's own
// connection opened for the question (the settings' user and password replaced).
QString loginNamed(db::Connection& gate, const QString& typed);
QString loginNamed(const db::ConnectionSettings& settings, const QString& typed);

// Connects as the person (the login his name means, whatever its case) with the password: nothing
// when the server refuses the pair (a wrong name or password, an account not let into this
// database) or the login belongs to none of the program's roles. Throws DbError when the server
// cannot be reached at all.
std::optional<SignedIn> signInPerson(const QString& connectionString, const QString& user, const QString& password);
// One word: tried as the password of every word login at once, so a right word costs one login
// and a wrong one the server's own delay once; the login that lets it in.
std::optional<SignedIn> signInWord(const QString& connectionString, const QString& word);

// What the connected login may do, as the server answers it.
Role connectedRole(db::Connection& c);
// The login of the connection is one the program's roles do not limit (a superuser, a role past
// the row rules, the owner of the data, the legacy role that owns its tables). The desktop lets the
// login word choose the role then; the shop floor refuses such a login.
bool rolesNotEnforced(db::Connection& c);

// "Неверное имя пользователя или пароль."
QString wrongLoginMessage();


} // namespace app
