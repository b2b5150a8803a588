#include "platform/db/CopyIn.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <libpq-fe.h>

namespace db {

CopyIn::CopyIn(Connection& target, const QByteArray& copySql) : c_(target.raw())
{
    target.finishStream();
    if (!c_) throw DbError(QStringLiteral("Подключение к БД отсутствует"), QStringLiteral("08003"));
    PGresult* r = PQexec(c_, copySql.constData());
    if (PQresultStatus(r) != PGRES_COPY_IN) {
        throwIfFailed(c_, r);
        PQclear(r);
        throw DbError(QStringLiteral("Сервер не принял COPY"));
    }
    PQclear(r);
    active_ = true;
}

CopyIn::~CopyIn()
{
    if (active_) end("прервано");
}

void CopyIn::put(const QByteArray& data)
{
    if (data.isEmpty()) return;
    if (PQputCopyData(c_, data.constData(), int(data.size())) != 1) {
        const QString why = QString::fromUtf8(PQerrorMessage(c_)).trimmed();
        end("не удалось передать строки");
        throw DbError(why, QStringLiteral("08006"));
    }
}

void CopyIn::finish()
{
    PGresult* result = end(nullptr);
    throwIfFailed(c_, result);
    PQclear(result);
}

PGresult* CopyIn::end(const char* cancel)
{
    active_ = false;
    PQputCopyEnd(c_, cancel);
    PGresult* result = PQgetResult(c_);
    while (PGresult* more = PQgetResult(c_)) PQclear(more);
    if (cancel) {
        PQclear(result);
        return nullptr;
    }
    return result;
}

} // namespace db
