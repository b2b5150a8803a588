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
    if (!conn_)
        throw DbError(QStringLiteral("Команда не связана с подключением"));
    PGresult* res = execWithParams(*conn_, parsed_, params_);
    const char* n = PQcmdTuples(res);
    const long long count = (n && *n) ? atoll(n) : 0;
    PQclear(res);
    return count;
}

} // namespace db
