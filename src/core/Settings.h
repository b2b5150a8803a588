#pragma once
// The plant's settings every workstation reads the same (accounts_dep.settings): the organisation and
// its codes at the head of the time sheet Т-13, the pay codes of its columns 7–9, the shift clock.
// A setting never written reads empty.
#include <QString>
#include <map>

namespace db {
class Connection;
}

namespace app {

QString readSetting(db::Connection& c, const QString& name);
// Every setting whose name starts with `prefix` ("t13."), by name.
std::map<QString, QString> readSettings(db::Connection& c, const QString& prefix);
// Inside the caller's transaction when there is one.
void writeSetting(db::Connection& c, const QString& name, const QString& value);

} // namespace app
