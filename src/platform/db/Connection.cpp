#include "platform/db/Connection.h"

#include "platform/db/DbError.h"
#include "platform/db/SqlText.h"

#include <QDir>
#include <array>
#include <QFileInfo>
#include <QStringList>
#include <QSysInfo>
#include <libpq-fe.h>

namespace db {

ConnectionSettings ConnectionSettings::fromOdbc(const QString& s)
{
    ConnectionSettings out;
    for (const QString& piece : s.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = piece.indexOf(u'=');
        if (eq < 0) continue;
        const QString key = piece.left(eq).trimmed().toUpper();
        const QString value = piece.mid(eq + 1).trimmed();
        if (key == u"DATABASE") out.database = value;
        else if (key == u"SERVER") out.server = value;
        else if (key == u"PORT") out.port = value;
        else if (key == u"UID") out.user = value;
        else if (key == u"PWD") out.password = value;
        else if (key == u"SSLMODE") out.sslMode = value.toLower();
        else if (key == u"SSLROOTCERT") out.sslRootCert = value;
        // DRIVER, ReadOnly, Protocol, Fetch, ... configured the old ODBC driver: no effect here.
    }
    return out;
}

namespace {
QString connValue(const QString& v)
{
    QString e = v;
    e.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
    return u'\'' + e + u'\'';
}
} // namespace

QString workstationName()
{
    QString name;
    for (const QChar ch : QSysInfo::machineHostName())
        if (ch.isLetterOrNumber() || ch == u'.' || ch == u'-' || ch == u'_') name += ch;
    return name.isEmpty() ? QStringLiteral("orbis-tabel") : name.left(60);
}

bool ConnectionSettings::loopback() const
{
    const QString host = server.trimmed();
    if (host.isEmpty() || host.startsWith(u'/') || host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
    return host.startsWith(QStringLiteral("127.")) || host == u"::1" || host == u"[::1]";
}

QString ConnectionSettings::effectiveSslMode() const
{
    if (loopback()) return sslMode;
    // a root named in the settings is used even when the file is missing: the connection then
    // fails saying so, rather than going on with a server whose name nobody checked
    if (!sslRootCert.isEmpty()) return QStringLiteral("verify-full");
    QString root = qEnvironmentVariable("PGSSLROOTCERT");
    if (root.isEmpty()) root = QDir::homePath() + QStringLiteral("/.postgresql/root.crt");
    return QFileInfo(root).isFile() ? QStringLiteral("verify-full") : QStringLiteral("require");
}

QString ConnectionSettings::libpqConnInfo() const
{
    QStringList parts;
    auto add = [&](const char* k, const QString& v) {
        if (!v.isEmpty()) parts << QString::fromLatin1(k) + u'=' + connValue(v);
    };
    add("host", server);
    add("port", port);
    add("dbname", database);
    add("user", user);
    add("password", password);
    add("sslmode", effectiveSslMode());
    add("sslrootcert", sslRootCert);
    add("application_name", applicationName.isEmpty() ? workstationName() : applicationName);
    parts << QStringLiteral("connect_timeout=5") << QStringLiteral("client_encoding=UTF8");
    return parts.join(u' ');
}

Connection::Connection() = default;
Connection::~Connection() { close(); }

void Connection::open() { open(ConnectionSettings::fromOdbc(connectionString_)); }

void Connection::open(const ConnectionSettings& s)
{
    close();
    PGconn* c = PQconnectdb(s.libpqConnInfo().toUtf8().constData());
    if (PQstatus(c) != CONNECTION_OK) {
        const QString msg = QString::fromUtf8(PQerrorMessage(c)).trimmed();
        // The server answered, and refused this login: a wrong name or password (the server says
        // the same for a name it does not know), no way in for it, or no right to this database.
        const bool refused = msg.contains(QStringLiteral("authentication failed")) || msg.contains(QStringLiteral("no pg_hba.conf entry"))
                             || msg.contains(QStringLiteral("CONNECT privilege")) || msg.contains(QStringLiteral("not permitted to log in"))
                             || (PQconnectionNeedsPassword(c) && s.password.isEmpty());
        PQfinish(c);
        throw DbError(msg.isEmpty() ? QStringLiteral("Нет подключения к серверу") : msg,
                      refused ? QStringLiteral("28P01") : QStringLiteral("08001"));
    }
    conn_ = c;
    txDepth_ = 0;
    prepareSession();
}

void Connection::prepareSession()
{
    prepared_.clear(); // a new session knows none
    PQsetClientEncoding(conn_, "UTF8");
    // Literals such as '01.3.2024' must read day first whatever the server's default is. A
    // backslash in quoted text is an ordinary character whatever the server or the database says:
    // the quoting of typed text (apostrophes doubled) relies on it. Both must hold; one round trip.
    throwIfFailed(conn_, PQexec(conn_, "SET datestyle TO 'ISO, DMY'; SET standard_conforming_strings TO on"));
    // The server compiles statements it estimates as costly (a month's report, a timesheet) to
    // machine code first; for a statement that then runs a second or two, compiling takes longer
    // than running it. A server too old to know the setting just says so: no harm.
    PQclear(PQexec(conn_, "SET jit = off"));
    for (const auto& [name, value] : kept_)
        throwIfFailed(conn_, PQexecParams(conn_, "select set_config($1, $2, false)", 2, nullptr,
                                          std::array<const char*, 2>{name.toUtf8().constData(), value.toUtf8().constData()}.data(), nullptr,
                                          nullptr, 0));
}

void Connection::keepSetting(const QString& name, const QString& value)
{
    for (auto& kv : kept_)
        if (kv.first == name) {
            kv.second = value;
            if (conn_) exec(QStringLiteral("select set_config($1, $2, false)"), {name, value});
            return;
        }
    kept_.emplace_back(name, value);
    if (conn_) exec(QStringLiteral("select set_config($1, $2, false)"), {name, value});
}

void Connection::finishStream()
{
    if (!finishStream_) return;
    const std::function<void()> finish = std::move(finishStream_);
    finishStream_ = nullptr;
    finish();
}

void Connection::close()
{
    finishStream();
    if (conn_) {
        PQfinish(conn_);
        conn_ = nullptr;
    }
    txDepth_ = 0;
    prepared_.clear();
}

namespace {
QString connectionLost()
{
    return QStringLiteral("Связь с сервером базы данных прервалась, действие не выполнено. "
                          "Повторите его: соединение будет восстановлено.");
}
} // namespace

void throwIfFailed(pg_conn* conn, pg_result* res)
{
    const ExecStatusType st = res ? PQresultStatus(res) : PGRES_FATAL_ERROR;
    if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK || st == PGRES_EMPTY_QUERY) return;
    QString msg, state;
    if (res) {
        msg = QString::fromUtf8(PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY));
        state = QString::fromLatin1(PQresultErrorField(res, PG_DIAG_SQLSTATE));
        const char* detail = PQresultErrorField(res, PG_DIAG_MESSAGE_DETAIL);
        if (detail) msg += u'\n' + QString::fromUtf8(detail);
        if (msg.isEmpty()) msg = QString::fromUtf8(PQresultErrorMessage(res)).trimmed();
        PQclear(res);
    }
    if (msg.isEmpty() && conn) msg = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    // the server's time limits, in the users' words: a lock held elsewhere too long, a statement
    // that ran past its time
    if (state == u"55P03")
        msg = QStringLiteral("Эти данные сейчас заняты на другом рабочем месте, и сервер не дождался их. Ничего не записано: "
                             "повторите действие чуть позже.");
    else if (state == u"57014")
        msg = QStringLiteral("Сервер не успел выполнить запрос за отведённое ему время и прервал его. Ничего не записано: "
                             "повторите позже.");
    if (conn && PQstatus(conn) == CONNECTION_BAD) {
        // The server went away (a restart, a network drop): say so plainly. Nothing of the
        // statement's transaction stays; the next action connects again.
        throw DbError(connectionLost() + QStringLiteral("\n(") + msg.simplified() + u')', QStringLiteral("08006"));
    }
    throw DbError(msg, state);
}

Result Connection::exec(const QByteArray& sql) { return exec(sql, 0, nullptr, nullptr); }

QByteArray parameterText(const QVariant& value)
{
    if (!value.isValid() || value.isNull()) return {};
    switch (value.typeId()) {
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate).toUtf8();
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(value.toDouble()).toUtf8();
    case QMetaType::Bool:
        return value.toBool() ? "t" : "f";
    default:
        return value.toString().toUtf8();
    }
}

namespace {
// The parameters' texts, and pointers to them (null for a null value).
struct ParameterTexts {
    explicit ParameterTexts(const QVariantList& params)
    {
        texts.reserve(size_t(params.size()));
        for (const QVariant& v : params) {
            texts.push_back(parameterText(v));
            values.push_back(v.isValid() && !v.isNull() ? texts.back().constData() : nullptr);
        }
    }
    std::vector<QByteArray> texts;
    std::vector<const char*> values;
};
} // namespace

Result Connection::execPrepared(const char* name, const char* sql, const QVariantList& params)
{
    const ParameterTexts p(params);
    return run(QByteArray(sql), int(p.values.size()), nullptr, p.values.data(), name);
}

Result Connection::exec(const QString& sql, const QVariantList& params)
{
    std::vector<QByteArray> texts;
    texts.reserve(size_t(params.size()));
    std::vector<const char*> values;
    for (const QVariant& v : params) {
        texts.push_back(parameterText(v));
        values.push_back(v.isValid() && !v.isNull() ? texts.back().constData() : nullptr);
    }
    // the extended protocol even without parameters: one statement, as the parameters' form promises
    static const unsigned int none = 0;
    return exec(sql.toUtf8(), int(values.size()), values.empty() ? &none : nullptr, values.empty() ? nullptr : values.data());
}

long long Connection::execute(const QString& sql, const QVariantList& params) { return exec(sql, params).affectedRows(); }

Result Connection::exec(const QByteArray& sql, int nParams, const unsigned int* types, const char* const* values)
{
    return run(sql, nParams, types, values, nullptr);
}

Result Connection::run(const QByteArray& sql, int nParams, const unsigned int* types, const char* const* values, const char* prepared)
{
    if (!conn_) throw DbError(QStringLiteral("Подключение к БД отсутствует"), QStringLiteral("08003"));
    finishStream();
    if (PQstatus(conn_) == CONNECTION_BAD) {
        // The last statement found the connection broken (a server restart, a network drop) and
        // reported it. Connect again before this one; the broken statement itself is not repeated,
        // since it may have been carried out before the answer was lost.
        // Not while a transaction scope of the program is still open: the server has dropped that
        // transaction, and the scope's remaining statements would run on the new session one by
        // one, half of the work committed without the rest. They fail as well until the
        // outermost scope has rolled back; its rollback connects again.
        if (txDepth_ > 0) throw DbError(connectionLost(), QStringLiteral("08006"));
        PQreset(conn_);
        txDepth_ = 0;
        if (PQstatus(conn_) != CONNECTION_OK)
            // Still down (restarting, the network out): say so in words a foreman reads; the
            // connection stays broken, and the next action tries again.
            throw DbError(QStringLiteral("Сервер базы данных недоступен, действие не выполнено. "
                                         "Повторите его позже.\n(")
                              + QString::fromUtf8(PQerrorMessage(conn_)).simplified() + u')',
                          QStringLiteral("08006"));
        prepareSession();
    }
    if (prepared) {
        if (!prepared_.count(prepared)) {
            throwIfFailed(conn_, PQprepare(conn_, prepared, sql.constData(), nParams, nullptr));
            prepared_.insert(prepared);
        }
        PGresult* res = PQexecPrepared(conn_, prepared, nParams, values, nullptr, nullptr, 0);
        throwIfFailed(conn_, res);
        return Result(res);
    }
    // Without parameters the simple protocol runs the text as written, several statements included.
    PGresult* res = nParams == 0 && !types ? PQexec(conn_, sql.constData())
                                           : PQexecParams(conn_, sql.constData(), nParams, types, values, nullptr, nullptr, 0);
    throwIfFailed(conn_, res);
    return Result(res);
}

QString Connection::passwordSecret(const QString& user, const QString& password) const
{
    if (!conn_) return QString();
    char* secret = PQencryptPasswordConn(conn_, password.toUtf8().constData(), user.toUtf8().constData(), "scram-sha-256");
    if (!secret) return QString();
    const QString out = QString::fromLatin1(secret);
    PQfreemem(secret);
    return out;
}

bool Connection::idle() const { return conn_ && PQtransactionStatus(conn_) == PQTRANS_IDLE; }

long long Connection::execute(const QString& sql) { return exec(sql.toUtf8()).affectedRows(); }

Transaction::Transaction(Connection& c) : c_(c), level_(c.txDepth_)
{
    c_.execute(level_ == 0 ? QStringLiteral("BEGIN") : QStringLiteral("SAVEPOINT sp%1").arg(level_));
    ++c_.txDepth_;
}

void Transaction::commit()
{
    if (done_) return;
    c_.execute(level_ == 0 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE SAVEPOINT sp%1").arg(level_));
    done_ = true;
    --c_.txDepth_;
}

Transaction::~Transaction()
{
    if (done_) return;
    --c_.txDepth_;
    try {
        c_.execute(level_ == 0 ? QStringLiteral("ROLLBACK") : QStringLiteral("ROLLBACK TO SAVEPOINT sp%1").arg(level_));
    } catch (...) {
        // the connection is gone; nothing of the scope was committed
    }
}

} // namespace db
