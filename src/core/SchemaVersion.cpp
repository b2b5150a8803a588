#include "core/SchemaVersion.h"

#include "platform/db/Connection.h"


namespace app {

int databaseSchemaVersion(db::Connection& c)
{
    // two statements: a statement naming a missing table fails as a whole, whatever branch it takes
    auto scalar = [&](const char* sql) {
        const db::Result r = c.exec(sql);
        return r.rows() == 1 ? r.bytes(0, 0) : QByteArray();
    };
    // a database that decides who may read what answers through its gate, which any login may ask
    if (scalar("select to_regprocedure('accounts_dep.gate_state()') is not null") == "t")
        return scalar("select coalesce(schema_version, 1) from accounts_dep.gate_state()").toInt();
    if (scalar("select to_regclass('accounts_dep.schema_version') is not null") != "t") return 1;
    return scalar("select coalesce(max(version), 1) from accounts_dep.schema_version").toInt();
}

QString schemaTooOldMessage(int databaseVersion, int programVersion)
{
    return QStringLiteral(
               "База данных устарела: её схема версии %1, а этой версии программы нужна схема версии %2.\n"
               "Выполните на компьютере с программой scripts/upgrade-db с параметрами подключения к серверу "
               "(от имени администратора сервера базы, например: scripts/upgrade-db -h СЕРВЕР -U postgres -d БАЗА) или ./run для встроенной базы, "
               "затем запустите программу снова. Обновление только добавляет новое и ничего не меняет в данных.")
        .arg(databaseVersion)
        .arg(programVersion);
}

} // namespace app
