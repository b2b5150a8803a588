#include "Settings.h"

#include "platform/db/Connection.h"

namespace app {

QString readSetting(db::Connection& c, const QString& name)
{
    const db::Result r = c.exec(QStringLiteral("select value from accounts_dep.settings where name = $1"), {name});
    return r.rows() ? r.text(0, 0) : QString();
}

std::map<QString, QString> readSettings(db::Connection& c, const QString& prefix)
{
    std::map<QString, QString> out;
    const db::Result r =
        c.exec(QStringLiteral("select name, value from accounts_dep.settings where left(name, length($1)) = $1"), {prefix});
    for (int i = 0; i < r.rows(); ++i) out[r.text(i, 0)] = r.text(i, 1);
    return out;
}

void writeSetting(db::Connection& c, const QString& name, const QString& value)
{
    c.execute(QStringLiteral("insert into accounts_dep.settings(name, value) values ($1, $2)"
                             " on conflict (name) do update set value = excluded.value"),
              {name, value});
}

} // namespace app
