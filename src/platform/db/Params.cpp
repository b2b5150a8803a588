#include "Params.h"

#include "DbError.h"
#include "Format.h"
#include "SqlText.h"

namespace db {

namespace {
constexpr unsigned kInt8 = 20, kNumeric = 1700, kDate = 1082, kTimestamp = 1114;
}

unsigned int Param::typeOid() const
{
    switch (type_) {
    case ParamType::Integer:
        return kInt8;
    case ParamType::Numeric:
        return kNumeric;
    case ParamType::Text:
        return 0; // like a quoted literal: the server reads it as the column it meets
    case ParamType::Date:
        return kDate;
    case ParamType::DateTime:
        return kTimestamp;
    case ParamType::Unknown:
        break;
    }
    return 0; // let the server infer it from the statement
}

QByteArray Param::wireText() const
{
    if (isNull()) return {};
    switch (value_.typeId()) {
    case QMetaType::QDate:
        return value_.toDate().toString(Qt::ISODate).toUtf8();
    case QMetaType::QDateTime: {
        const QDateTime dt = value_.toDateTime();
        if (type_ == ParamType::Date) return dt.date().toString(Qt::ISODate).toUtf8();
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
    }
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(value_.toDouble()).toUtf8();
    case QMetaType::Bool:
        return value_.toBool() ? "1" : "0";
    default:
        break;
    }
    const QString text = value_.toString();
    if (type_ == ParamType::Date || type_ == ParamType::DateTime) {
        // A date handed over as text ("01.3.2024") is read day first, as the server does.
        const QDate d = parseDayFirst(text);
        if (d.isValid())
            return type_ == ParamType::Date ? d.toString(Qt::ISODate).toUtf8()
                                            : (d.toString(Qt::ISODate) + QStringLiteral(" 00:00:00")).toUtf8();
    }
    return text.toUtf8();
}

void Params::syncWith(const std::vector<QString>& names)
{
    std::vector<Param> next;
    next.reserve(names.size());
    for (const QString& n : names) {
        bool seen = false;
        for (const Param& p : next)
            if (p.name().compare(n, Qt::CaseInsensitive) == 0) {
                seen = true;
                break;
            }
        if (seen) continue;
        if (Param* old = find(n)) next.push_back(*old);
        else next.emplace_back(n);
    }
    params_ = std::move(next);
}

Param* Params::find(const QString& name)
{
    for (Param& p : params_)
        if (p.name().compare(name, Qt::CaseInsensitive) == 0) return &p;
    return nullptr;
}

Param& Params::byName(const QString& name)
{
    if (Param* p = find(name)) return *p;
    throw DbError(QStringLiteral("Параметр \"%1\" не найден").arg(name));
}

} // namespace db

#include "Connection.h"
#include "SqlText.h"

#include <libpq-fe.h>

namespace db {

Result execWithParams(Connection& c, const ParsedSql& sql, Params& params)
{
    const size_t n = sql.names.size();
    std::vector<QByteArray> texts(n);
    std::vector<const char*> values(n, nullptr);
    std::vector<unsigned int> types(n, 0);
    for (size_t i = 0; i < n; ++i) {
        const Param& p = params.byName(sql.names[i]);
        types[i] = p.typeOid();
        if (!p.isNull()) {
            texts[i] = p.wireText();
            values[i] = texts[i].constData();
        }
    }
    return c.exec(sql.text.toUtf8(), int(n), n ? types.data() : nullptr, n ? values.data() : nullptr);
}

} // namespace db
