#pragma once
// A statement whose text is set and executed (no result rows kept).
#include "Params.h"
#include "SqlText.h"

#include <QStringList>

namespace db {

class Connection;

class Command {
public:
    explicit Command(Connection* c = nullptr) : conn_(c) {}
    void setConnection(Connection* c) { conn_ = c; }
    Connection* connection() const { return conn_; }

    void setText(const QString& text);
    void setLines(const QStringList& lines) { setText(lines.join(u'\n')); }
    const QString& text() const { return text_; }

    Params& params() { return params_; }
    Param& paramByName(const QString& name) { return params_.byName(name); }

    // Runs the statement; returns the number of rows it touched. Throws DbError.
    long long execute();

private:
    Connection* conn_;
    QString text_;
    ParsedSql parsed_;
    Params params_;
};

} // namespace db
