#include "platform/db/Result.h"

#include <libpq-fe.h>

namespace db {

Result::~Result()
{
    if (r_) PQclear(r_);
}

Result& Result::operator=(Result&& other) noexcept
{
    if (this != &other) {
        if (r_) PQclear(r_);
        r_ = other.r_;
        other.r_ = nullptr;
    }
    return *this;
}

int Result::rows() const { return r_ ? PQntuples(r_) : 0; }
int Result::columns() const { return r_ ? PQnfields(r_) : 0; }
QString Result::columnName(int column) const { return QString::fromUtf8(PQfname(r_, column)); }
unsigned int Result::columnType(int column) const { return PQftype(r_, column); }
int Result::columnModifier(int column) const { return PQfmod(r_, column); }

long long Result::affectedRows() const
{
    const char* n = r_ ? PQcmdTuples(r_) : nullptr;
    return (n && *n) ? atoll(n) : 0;
}

bool Result::isNull(int row, int column) const { return PQgetisnull(r_, row, column) != 0; }

const char* Result::raw(int row, int column) const { return isNull(row, column) ? nullptr : PQgetvalue(r_, row, column); }

QByteArray Result::bytes(int row, int column) const
{
    return isNull(row, column) ? QByteArray() : QByteArray(PQgetvalue(r_, row, column), PQgetlength(r_, row, column));
}

QString Result::text(int row, int column) const
{
    return isNull(row, column) ? QString() : QString::fromUtf8(PQgetvalue(r_, row, column), PQgetlength(r_, row, column));
}

qint64 Result::integer(int row, int column) const { return isNull(row, column) ? 0 : QByteArray(PQgetvalue(r_, row, column)).toLongLong(); }

double Result::number(int row, int column) const { return isNull(row, column) ? 0 : QByteArray(PQgetvalue(r_, row, column)).toDouble(); }

bool Result::boolean(int row, int column) const { return !isNull(row, column) && PQgetvalue(r_, row, column)[0] == 't'; }

size_t Result::memorySize() const { return r_ ? PQresultMemorySize(r_) : 0; }

} // namespace db
