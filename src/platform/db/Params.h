#pragma once
// Named parameters of a statement (":name"), bound by name with a declared type.
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariant>
#include <vector>

namespace db {

enum class ParamType { Unknown, Integer, Numeric, Text, Date, DateTime };

class Param {
public:
    Param(QString name, ParamType type = ParamType::Unknown) : name_(std::move(name)), type_(type) {}

    const QString& name() const { return name_; }
    ParamType type() const { return type_; }
    void setType(ParamType t) { type_ = t; }

    void setValue(const QVariant& v) { value_ = v; }
    const QVariant& value() const { return value_; }
    void clear() { value_ = QVariant(); }

    // The old vocabulary used by the windows.
    void setAsInteger(qint64 v)
    {
        type_ = ParamType::Integer;
        value_ = v;
    }
    void setAsString(const QString& v)
    {
        if (type_ == ParamType::Unknown) type_ = ParamType::Text;
        value_ = v;
    }
    void setAsDate(const QDate& v)
    {
        if (type_ == ParamType::Unknown) type_ = ParamType::Date;
        value_ = v;
    }
    void setAsDateTime(const QDateTime& v)
    {
        type_ = ParamType::DateTime;
        value_ = v;
    }
    void setAsFloat(double v)
    {
        type_ = ParamType::Numeric;
        value_ = v;
    }

    // Text sent to the server (libpq text format); null when the value is empty.
    bool isNull() const { return !value_.isValid() || value_.isNull(); }
    QByteArray wireText() const;
    unsigned int typeOid() const;

private:
    QString name_;
    ParamType type_;
    QVariant value_;
};

class Params {
public:
    // Rebuilt from the statement text; keeps the values and types of names that stay.
    void syncWith(const std::vector<QString>& names);

    Param& byName(const QString& name); // throws DbError when absent
    Param* find(const QString& name);
    const std::vector<Param>& all() const { return params_; }
    int count() const { return int(params_.size()); }
    Param& operator[](int i) { return params_[size_t(i)]; }

private:
    std::vector<Param> params_;
};

} // namespace db

namespace db {
class Connection;
class Result;
struct ParsedSql;
// Runs a parsed statement with the values of its named parameters; throws DbError on failure.
Result execWithParams(Connection& c, const ParsedSql& sql, Params& params);
} // namespace db
