#include "core/Access.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QCryptographicHash>
#include <QStringList>
#include <algorithm>
#include <thread>
#include <vector>

namespace app {

namespace {

// The gate's login: its password opens nothing but the gate's two functions (db/gate.sql), so it
// may stand in the program.
constexpr const char* kGateLogin = "orbis_gate";
constexpr const char* kGatePassword = "orbis-tabel-gate";
// The legacy role of the built-in connection string.
constexpr const char* kLegacyLogin = "sys";

// The word logins, one per word, in the order a word is tried.
const char* const kWordLogins[] = {"orbis_word_admin1", "orbis_word_admin2", "orbis_word_analyst", "orbis_word_foreman",
                                   "orbis_word_warehouse"};

QString loginOf(const QString& connectionString)
{
    for (const QString& piece : connectionString.split(u';', Qt::SkipEmptyParts))
        if (piece.section(u'=', 0, 0).trimmed().compare(QStringLiteral("UID"), Qt::CaseInsensitive) == 0)
            return piece.section(u'=', 1).trimmed();
    return QString();
}

} // namespace

Role roleFromServerName(const QString& name)
{
    if (name == u"admin") return Role::Administrator;
    if (name == u"analyst") return Role::Analyst;
    if (name == u"foreman") return Role::Foreman;
    if (name == u"warehouse") return Role::Warehouse;
    if (name == u"worker") return Role::Worker;
    return Role::None;
}

QString roleServerName(Role role)
{
    switch (role) {
    case Role::Administrator:
        return QStringLiteral("admin");
    case Role::Analyst:
        return QStringLiteral("analyst");
    case Role::Foreman:
        return QStringLiteral("foreman");
    case Role::Warehouse:
        return QStringLiteral("warehouse");
    case Role::Worker:
        return QStringLiteral("worker");
    case Role::None:
        break;
    }
    return QString();
}

Rights rightsOf(Role role)
{
    Rights r;
    switch (role) {
    case Role::Administrator:
        r = {true, true, true, true, true, true, true, true, true, true, true};
        break;
    case Role::Analyst: // reads and reports, writes nothing of the shift
        r.paySheet = r.serviceMenu = r.reportsByWorkers = r.everyProductKind = true;
        break;
    case Role::Foreman: // enters the shift's records, may not accept them
        r.addRecords = r.browseDays = r.everyProductKind = true;
        break;
    case Role::Warehouse: // accepts what the shift made, finished products alone
        r.acceptRecords = r.browseDays = true;
        break;
    case Role::Worker: // his own month on the shop floor
    case Role::None:
        break;
    }
    return r;
}

QString roleGroup(Role role) { return role == Role::None ? QString() : QStringLiteral("orbis_") + roleServerName(role); }

QString roleCaption(Role role)
{
    switch (role) {
    case Role::Administrator:
        return QStringLiteral("Администратор");
    case Role::Analyst:
        return QStringLiteral("Экономист");
    case Role::Foreman:
        return QStringLiteral("Мастер");
    case Role::Warehouse:
        return QStringLiteral("Кладовщик");
    case Role::Worker:
        return QStringLiteral("Рабочий");
    case Role::None:
        break;
    }
    return QString();
}

Role localWordRole(const QString& word)
{
    struct Known {
        const char* digest; // SHA-256 of the word
        Role role;
    };
    static const Known known[] = {
        {"a6700b89592cf81a0d8c28d68e25ac601d31e503ec2f47af5446c43cc212e73f", Role::Administrator},
        {"40fb2eddec2f3ffd73fd49b0b72d6f0a1821308747ace6ea3049b40c45917870", Role::Administrator},
        {"86424dbaeb542ee87a1b1e44529dafd643abc1d248d95ac2d44b7e63b93eda7d", Role::Analyst},
        {"38ba6024ea00b4e0462b963cbef0c2ddd55542a16bd7dcd8d3aefc43c3ef53b4", Role::Foreman},
        {"ba0465f49ae13d97b28eb70a177528f460656aced7699ff1db1fddfdba8eca1e", Role::Warehouse},
    };
    const QByteArray digest = QCryptographicHash::hash(word.toUtf8(), QCryptographicHash::Sha256).toHex();
    for (const Known& k : known)
        if (digest == k.digest) return k.role;
    return Role::None;
}

bool namesItsOwnLogin(const QString& connectionString)
{
    const QString login = loginOf(connectionString);
    return !login.isEmpty() && login != QLatin1String(kLegacyLogin);
}

QString withLogin(const QString& connectionString, const QString& user, const QString& password)
{
    QStringList kept;
    for (const QString& piece : connectionString.split(u';', Qt::SkipEmptyParts)) {
        const QString key = piece.section(u'=', 0, 0).trimmed().toUpper();
        if (key != u"UID" && key != u"PWD") kept << piece;
    }
    return kept.join(u';') + QStringLiteral(";UID=") + user + QStringLiteral(";PWD=") + password;
}

QString asGate(const QString& connectionString)
{
    return withLogin(connectionString, QString::fromLatin1(kGateLogin), QString::fromLatin1(kGatePassword));
}

GateState readGateState(db::Connection& c)
{
    const db::Result r = c.exec(QStringLiteral("select d, t, delim, schema_version, single_word from accounts_dep.gate_state()"), {});
    GateState s;
    if (r.rows() == 0) return s;
    s.buildDate = int(r.integer(0, 0));
    s.buildTime = int(r.integer(0, 1));
    s.delimiter = r.text(0, 2);
    s.schemaVersion = int(r.integer(0, 3));
    s.singleWord = r.boolean(0, 4);
    return s;
}

bool raiseBuildStamp(db::Connection& c, int buildDate, int buildTime)
{
    return c.exec(QStringLiteral("select accounts_dep.raise_build_stamp($1, $2)"), {buildDate, buildTime}).boolean(0, 0);
}

void noteBuild(db::Connection& c, int buildDate, int buildTime)
{
    c.execute(QStringLiteral("select accounts_dep.note_build($1, $2)"), {buildDate, buildTime});
}

Role connectedRole(db::Connection& c) { return roleFromServerName(c.exec(QStringLiteral("select accounts_dep.my_role()"), {}).text(0, 0)); }

bool rolesNotEnforced(db::Connection& c)
{
    return c
        .exec(QStringLiteral("select r.rolsuper or r.rolbypassrls or pg_has_role(session_user, c.relowner, 'MEMBER')"
                             "  from pg_roles r, pg_class c"
                             " where r.rolname = session_user and c.oid = 'accounts_dep.smena'::regclass"),
              {})
        .boolean(0, 0);
}

QString loginNamed(db::Connection& gate, const QString& typed)
{
    const db::Result r = gate.exec(QStringLiteral("select accounts_dep.login_named($1)"), {typed});
    return r.rows() == 1 && !r.isNull(0, 0) ? r.text(0, 0) : typed;
}

QString loginNamed(const db::ConnectionSettings& server, const QString& typed)
{
    db::ConnectionSettings settings = server;
    settings.user = QString::fromLatin1(kGateLogin);
    settings.password = QString::fromLatin1(kGatePassword);
    try {
        db::Connection gate;
        gate.open(settings);
        return loginNamed(gate, typed);
    } catch (const db::DbError&) {
        return typed;
    }
}

namespace {
// Connects as that very login.
std::optional<SignedIn> signInAs(const QString& connectionString, const QString& name, const QString& password)
{
    const QString login = withLogin(connectionString, name, password);
    db::Connection c;
    c.setConnectionString(login);
    try {
        c.open();
    } catch (const db::DbError& e) {
        if (e.sqlState() == u"28P01") return std::nullopt;
        throw;
    }
    const Role role = connectedRole(c);
    if (role == Role::None) return std::nullopt;
    return SignedIn{name, role, login};
}
} // namespace

std::optional<SignedIn> signInPerson(const QString& connectionString, const QString& user, const QString& password)
{
    if (user.isEmpty() || password.isEmpty()) return std::nullopt;
    return signInAs(connectionString, loginNamed(db::ConnectionSettings::fromOdbc(connectionString), user), password);
}

std::optional<SignedIn> signInWord(const QString& connectionString, const QString& word)
{
    if (word.isEmpty()) return std::nullopt;
    constexpr size_t n = std::size(kWordLogins);
    std::vector<std::optional<SignedIn>> found(n);
    std::vector<QString> unreachable(n);
    std::vector<std::thread> tries;
    for (size_t i = 0; i < n; ++i)
        tries.emplace_back([&, i] {
            try {
                found[i] = signInAs(connectionString, QString::fromLatin1(kWordLogins[i]), word);
            } catch (const db::DbError& e) {
                unreachable[i] = e.message();
            }
        });
    for (std::thread& t : tries) t.join();
    for (const std::optional<SignedIn>& s : found)
        if (s) return s;
    for (const QString& why : unreachable)
        if (!why.isEmpty()) throw db::DbError(why, QStringLiteral("08001"));
    return std::nullopt;
}

QString wrongLoginMessage() { return QStringLiteral("Неверное имя пользователя или пароль."); }

} // namespace app
