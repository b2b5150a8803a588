#include "Command.h"

#include "Connection.h"
#include "DbError.h"

#include <libpq-fe.h>

namespace db {

void Command::setText(const QString& text)
{
    text_ = text;
    parsed_ = parseNamedParams(text);
    params_.syncWith(parsed_.names);
}

long long Command::execute()
{
    if (!conn_) throw DbError(QStringLiteral("Команда не связана с подключением"));
    return execWithParams(*conn_, parsed_, params_).affectedRows();
}

} // namespace db
