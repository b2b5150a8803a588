#pragma once
// One database connection, opened from the ODBC-style connection string the program has always used.
#include "platform/db/Result.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

struct pg_conn;
struct pg_result;

namespace db {

// The keywords of the connection string that reach the server; the rest belonged to the old driver.
struct ConnectionSettings {
    QString database, server, port = QStringLiteral("5432"), user, password, sslMode;
    QString sslRootCert; // the root certificate the server's is checked against (SSLROOTCERT=); else PGSSLROOTCERT
    // The name the server's sessions and the trail of changes show for this connection: the
    // workstation's host name (appName() until set).
    QString applicationName;
    static ConnectionSettings fromOdbc(const QString& connectionString);
    // The server is this machine: 127.0.0.1, ::1, localhost or a socket folder.
    bool loopback() const;
    // How the connection is encrypted. On the loopback as the string says; to any other server TLS
    // is required, and the server's certificate is verified against the root certificate, host
    // name included (verify-full), where one is configured (sslRootCert, even when its file is
    // missing; PGSSLROOTCERT or ~/.postgresql/root.crt when they are there): pay data does not
    // cross the plant's network in the clear, nor to a server nobody checked when a root is named.
    QString effectiveSslMode() const;
    QString libpqConnInfo() const;
};

// The name this workstation gives its connections: its host name, letters, digits, '.', '-' and
// '_' only.
QString workstationName();

class Connection {
public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void setConnectionString(const QString& s) { connectionString_ = s; }
    const QString& connectionString() const { return connectionString_; }

    // Connects (gives up after 5 seconds without an answer); the session gets UTF-8 and the
    // day-first date style. Throws DbError with the server's reason; a refused login (a wrong name
    // or password, or an account not let into this database) carries the SQLSTATE 28P01.
    void open();
    // The same from settings given piece by piece (a person's name and password as typed, which
    // the connection string's ";" and "=" could not carry).
    void open(const ConnectionSettings& settings);
    void close();
    bool connected() const { return conn_ != nullptr; }

    // Runs the text as written (several statements too); throws DbError on failure.
    Result exec(const QByteArray& sql);
    // Runs one statement with its parameters $1, $2, …: whole numbers, decimals (with a point),
    // dates (ISO), texts and booleans, a null QVariant as NULL; the server reads each into the
    // type the statement gives it. Throws DbError on failure.
    Result exec(const QString& sql, const QVariantList& params);
    // The same with the values' texts and type OIDs ready (0: the server infers it).
    Result exec(const QByteArray& sql, int nParams, const unsigned int* types, const char* const* values);
    // Runs a fixed statement by its name, prepared on this session the first time it is asked for
    // (and again after a reconnect): the server plans it once, not at every call. `sql` must be
    // the same text every time the name is used.
    Result execPrepared(const char* name, const char* sql, const QVariantList& params);
    // Runs a statement whose result is not needed; returns the number of rows it touched.
    long long execute(const QString& sql);
    long long execute(const QString& sql, const QVariantList& params);

    // A query whose rows are still arriving on this connection (Query::openStreaming) leaves here
    // how to take the rest of them: every other statement, and closing, does that first.
    void setStreamFinisher(std::function<void()> finish) { finishStream_ = std::move(finish); }
    void finishStream();

    // A setting of this connection's session kept across reconnects ("statement_timeout", "5min"):
    // set now when connected, and again after every connect.
    void keepSetting(const QString& name, const QString& value);

    pg_conn* raw() const { return conn_; }
    int transactionDepth() const { return txDepth_; }
    // No transaction open on the server's side (none begun, or every one ended).
    bool idle() const;
    // The password as the server keeps it (a SCRAM-SHA-256 secret computed here, so the password
    // itself never travels in a statement); empty when it cannot be computed.
    QString passwordSecret(const QString& user, const QString& password) const;

private:
    void prepareSession(); // the session settings every statement relies on, after each connect
    friend class Transaction;
    Result run(const QByteArray& sql, int nParams, const unsigned int* types, const char* const* values, const char* prepared);
    pg_conn* conn_ = nullptr;
    std::function<void()> finishStream_;
    QString connectionString_;
    int txDepth_ = 0;
    std::set<std::string> prepared_; // the statements this session has prepared
    std::vector<std::pair<QString, QString>> kept_; // keepSetting's, in order
};

// All-or-nothing scope for a command that writes several statements:
// commits in commit(), rolls back when left without it (an exception on the way).
// Nested scopes become savepoints.
class Transaction {
public:
    explicit Transaction(Connection& c);
    ~Transaction();
    void commit();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

private:
    Connection& c_;
    int level_;
    bool done_ = false;
};

// Throws DbError carrying the server's message and SQLSTATE of a failed result (and clears it).
void throwIfFailed(pg_conn* conn, pg_result* res);

// A value's text as a statement's parameter gets it; empty for a null value.
QByteArray parameterText(const QVariant& value);

} // namespace db
