#pragma once
#include <QStringList>

namespace app {

// The database server of the built-in connection string: the embedded default database
// that ./run keeps on this workstation.
inline constexpr const char* kDefaultServer = "127.0.0.1";

// The connection string from the command line (arguments after the program name):
// the first argument is the database, the second the server; without a non-empty second
// argument the built-in string for "orbis_erp" is used and a lone first argument is ignored.
QString connectionStringFromArgs(const QStringList& args);

} // namespace app
