#pragma once
// The schema version this program needs, and what the database records. A database made by an
// earlier version is brought up to date by scripts/upgrade-db (db/upgrades/); the program says so
// at start-up instead of failing later on a table it cannot find.
#include <QString>

namespace db {
class Connection;
}

namespace app {

// The newest upgrade in db/upgrades/ (and the version db/schema.sql records).
constexpr int kSchemaVersion = 17;

// The version the database records: 1 for a database of the first release, which recorded none.
int databaseSchemaVersion(db::Connection& c);

// "База данных устарела: …, выполните …" for a database older than the program needs.
QString schemaTooOldMessage(int databaseVersion, int programVersion = kSchemaVersion);

} // namespace app
