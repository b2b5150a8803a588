#pragma once
#include <QStringList>
#include <optional>

namespace app {

// The database server of the built-in connection string: the embedded default database
// that ./run keeps on this workstation.
inline constexpr const char* kDefaultServer = "127.0.0.1";

// The connection string from the command line (arguments after the program name):
// the first argument is the database, the second the server ("host", or "host:port" and
// "[IPv6]:port" for a port other than 5432); without a non-empty second
// argument the built-in string for "orbis_erp" is used and a lone first argument is ignored.
// A non-empty third argument names the plant's read-only standby for heavy reading
// ("host" or "host:port"), written as REPORTSERVER= into the string.
QString connectionStringFromArgs(const QStringList& args);

// A value from the command line (or /etc/orbis-tabel.conf, which the launcher passes as arguments)
// that would add or replace pieces of the connection string: one holding ';', '=', a quote, a brace
// or a control character. The message that refuses it; nothing when every value is plain.
std::optional<QString> refusedConnectionValue(const QStringList& args);

// The connection string of the standby that REPORTSERVER=host[:port] names in `primary`: the same
// database, role, password and SSL mode on that server (the port, when not given, the primary's);
// empty when there is none. "[::1]:5433" writes an IPv6 address with a port.
QString standbyConnectionString(const QString& primary);

} // namespace app
