#pragma once
// The plant's read-only standby server for heavy reading: the month reports and the timesheets
// read there while the workstations write on the primary. PostgreSQL's own streaming replication
// keeps it a copy of the primary; the connection string names it with REPORTSERVER=host[:port].
//
// A window hands over its reading queries once, in its constructor:
//     forms.dm().readOnStandby(this, {&Query1, &Query2});
// Before each of them opens, the query is pointed at the standby when it answers and at the
// primary when it does not, and the window's caption (or a status label it names) says where it
// read when that is not the standby, or how far behind the standby is. Rebuilds and every
// statement that writes, or whose result a write relies on, stay on the primary: they are never
// handed over.
#include "platform/db/Connection.h"

#include <QElapsedTimer>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <initializer_list>
#include <memory>

namespace db {
class Query;
}

namespace app {

class ReportServer {
public:
    ReportServer(db::Connection& primary, db::Connection& standby);
    ~ReportServer();
    ReportServer(const ReportServer&) = delete;
    ReportServer& operator=(const ReportServer&) = delete;

    // Whether REPORTSERVER= named a standby (its connection string is set).
    bool configured() const { return !standby_.connectionString().isEmpty(); }

    // The queries of `window` read on the standby from now on; `window`'s caption carries the
    // status until the window closes. A query handed over again moves to the new window. Never a
    // query that edits its rows (table mode): the standby is read-only.
    void readOnStandby(QWidget* window, std::initializer_list<db::Query*> queries);
    // The window's status goes into `label` (hidden until it has something to say) instead of its
    // caption: for a window too narrow to show a note after its title.
    void showStatusIn(QWidget* window, QLabel* label);

    // The connection the next reading goes to, the standby when it is there; `status` gets the
    // caption's note: empty when the standby serves and is current.
    db::Connection& route(QString* status = nullptr);

    // How long the standby is left alone after it did not answer before it is asked again.
    int retryAfterMs = 60000;
    // How long a reading waits for the standby to replay what the primary has written just before
    // (a rebuild's rows, a record saved a moment ago), before it reads what the standby has.
    int replayWaitMs = 500;
    // Once the standby was found behind, readings go on without that wait for so long: a standby
    // that lags minutes would otherwise hold up every reading by the whole wait.
    int lagRememberedMs = 5000;

private:
    void beforeOpen(db::Query* q);
    void showNote(QWidget* w, const QString& note);
    db::Connection& primary_;
    db::Connection& standby_;
    QHash<db::Query*, QPointer<QWidget>> windows_;
    QHash<QWidget*, QString> shownNote_;   // the note each window's caption carries now
    QHash<QWidget*, QPointer<QLabel>> labels_;
    std::unique_ptr<QObject> closing_;     // takes the note off a window's caption as it closes
    bool down_ = false;
    QElapsedTimer downSince_;
    QElapsedTimer lagSeen_;                // invalid: the standby was current last time
};

// The caption's notes.
QString standbyDownNote();
QString standbyLagNote(double seconds);   // "резервный сервер отстаёт на 2 мин 5 с"

// The window's caption with `note` after its own title in place of the note it had.
QString captionWithNote(const QString& caption, const QString& oldNote, const QString& note);

} // namespace app
