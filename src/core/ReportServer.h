#pragma once
// The plant's read-only standby server for heavy reading: the month reports and the timesheets
// read there while the workstations write on the primary. PostgreSQL's own streaming replication
// keeps it a copy of the primary; the connection string names it with REPORTSERVER=host[:port].
//
// A reader hands over its reading queries once, with what it does with the status:
//     dm.reportServer.readOnStandby({&query1, &query2}, [](const QString& note) { ... });
// (a desktop window does it through desktop/StandbyNote.h, which puts the note after its caption).
// Before each of them opens, the query is pointed at the standby when it answers and at the
// primary when it does not, and the reader is told where it read: an empty note when the standby
// serves and is current, otherwise what to say. Rebuilds and every statement that writes, or whose
// result a write relies on, stay on the primary: they are never handed over.
#include "platform/db/Connection.h"

#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <functional>
#include <initializer_list>

namespace db {
class Query;
}

namespace app {

class ReportServer {
public:
    // What a reader is told before each of its queries opens.
    using StatusFn = std::function<void(const QString& note)>;

    ReportServer(db::Connection& primary, db::Connection& standby);
    ReportServer(const ReportServer&) = delete;
    ReportServer& operator=(const ReportServer&) = delete;

    // Whether REPORTSERVER= named a standby (its connection string is set).
    bool configured() const { return !standby_.connectionString().isEmpty(); }

    // The queries read on the standby from now on, and `status` is told where each read. A query
    // handed over again tells its new status function. Never a query that edits its rows (table
    // mode): the standby is read-only.
    void readOnStandby(std::initializer_list<db::Query*> queries, StatusFn status = {});

    // The connection the next reading goes to, the standby when it is there; `status` gets the
    // note: empty when the standby serves and is current.
    db::Connection& route(QString* status = nullptr);

    // How long the standby is left alone after it did not answer before it is asked again.
    int retryAfterMs = 60000;
    // How long a reading waits for the standby to replay what the primary has written just before
    // (a rebuild's rows, a record saved a moment ago), before it reads what the standby has. The
    // standby's server does the waiting, in one statement.
    int replayWaitMs = 500;
    // Once the standby was found behind, readings go on without that wait for so long: a standby
    // that lags minutes would otherwise hold up every reading by the whole wait.
    int lagRememberedMs = 5000;

private:
    void beforeOpen(db::Query* q);
    db::Connection& primary_;
    db::Connection& standby_;
    QHash<db::Query*, StatusFn> readers_;
    bool down_ = false;
    QElapsedTimer downSince_;
    QElapsedTimer lagSeen_; // invalid: the standby was current last time
};

// The notes.
QString standbyDownNote();
QString standbyLagNote(double seconds); // "резервный сервер отстаёт на 2 мин 5 с"

} // namespace app
