#pragma once
// One COPY ... FROM STDIN on a connection. Rows are sent as they come, so the server stores them
// while the caller reads the next ones; left without finish() (an exception on the way) it is
// cancelled, and the connection is free again.
#include <QByteArray>

struct pg_conn;
struct pg_result;

namespace db {

class Connection;

class CopyIn {
public:
    // Starts the COPY; throws DbError when the server refuses it.
    CopyIn(Connection& target, const QByteArray& copySql);
    ~CopyIn();
    CopyIn(const CopyIn&) = delete;
    CopyIn& operator=(const CopyIn&) = delete;

    // Sends lines of COPY text; throws DbError when the connection fails.
    void put(const QByteArray& data);
    // Ends the COPY; throws DbError with the server's reason when it refused a row.
    void finish();

private:
    pg_result* end(const char* cancel);
    pg_conn* c_;
    bool active_ = false;
};

} // namespace db
