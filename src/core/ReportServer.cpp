#include "ReportServer.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <QEvent>
#include <QObject>
#include <QThread>
#include <cmath>
#include <functional>
#include <libpq-fe.h>

namespace app {

namespace {

const QString kSeparator = QStringLiteral(" — ");

// Where the primary's journal stands now (everything committed there so far lies before it),
// and the primary's clock, by which the standby's lag is told.
struct PrimaryPosition {
    QByteArray lsn, now;
};

PrimaryPosition primaryPosition(db::Connection& primary)
{
    PGresult* r = primary.exec("select pg_current_wal_lsn()::text, now()::text");
    PrimaryPosition p{QByteArray(PQgetvalue(r, 0, 0)), QByteArray(PQgetvalue(r, 0, 1))};
    PQclear(r);
    return p;
}

struct StandbyState {
    bool current = false;     // replayed up to the primary's position, or not a standby at all
    double lagSeconds = -1;   // behind the primary by this much; -1 unknown
};

StandbyState standbyState(db::Connection& standby, const PrimaryPosition& at)
{
    static const QByteArray sql =
        "select not pg_is_in_recovery() or coalesce(pg_last_wal_replay_lsn() >= $1::pg_lsn, false),"
        " extract(epoch from $2::timestamptz - pg_last_xact_replay_timestamp())";
    const char* values[] = {at.lsn.constData(), at.now.constData()};
    PGresult* r = standby.exec(sql, 2, nullptr, values);
    StandbyState s;
    s.current = PQgetvalue(r, 0, 0)[0] == 't';
    if (!PQgetisnull(r, 0, 1)) s.lagSeconds = std::max(0.0, std::atof(PQgetvalue(r, 0, 1)));
    PQclear(r);
    return s;
}

// What a window's caption said about its readings no longer holds once it closes.
class NoteOnClosing : public QObject {
public:
    explicit NoteOnClosing(std::function<void(QWidget*)> clear) : clear_(std::move(clear)) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Hide && o->isWidgetType()) clear_(static_cast<QWidget*>(o));
        return false;
    }

private:
    std::function<void(QWidget*)> clear_;
};

} // namespace

ReportServer::ReportServer(db::Connection& primary, db::Connection& standby)
    : primary_(primary), standby_(standby), closing_(std::make_unique<NoteOnClosing>([this](QWidget* w) { showNote(w, QString()); }))
{
}

ReportServer::~ReportServer() = default;

void ReportServer::readOnStandby(QWidget* window, std::initializer_list<db::Query*> queries)
{
    if (window) window->installEventFilter(closing_.get());
    for (db::Query* q : queries) {
        if (!windows_.contains(q))
            QObject::connect(q, &db::Query::beforeOpen, q, [this, q] { beforeOpen(q); });
        windows_.insert(q, window);
    }
}

db::Connection& ReportServer::route(QString* status)
{
    auto note = [status](const QString& text) {
        if (status) *status = text;
    };
    note(QString());
    if (!configured()) return primary_;
    if (down_ && downSince_.elapsed() < retryAfterMs) {
        note(standbyDownNote());
        return primary_;
    }
    // asked first, and on the primary like any of its statements: its failure is the primary's
    const PrimaryPosition at = primaryPosition(primary_);
    try {
        if (!standby_.connected()) standby_.open();
        StandbyState s = standbyState(standby_, at);
        // what was written a moment ago (a rebuild's rows, a record just saved) is read back as
        // written: a standby that streams gets there within milliseconds
        const bool lateBefore = lagSeen_.isValid() && lagSeen_.elapsed() < lagRememberedMs;
        QElapsedTimer waited;
        waited.start();
        while (!s.current && !lateBefore && waited.elapsed() < replayWaitMs) {
            QThread::msleep(10);
            s = standbyState(standby_, at);
        }
        down_ = false;
        if (s.current) {
            lagSeen_.invalidate();
        } else {
            if (!lateBefore) lagSeen_.start();
            note(standbyLagNote(s.lagSeconds));
        }
        return standby_;
    } catch (const db::DbError&) {
        // stopped, unreachable, or refusing this role: the primary serves until it is back
        standby_.close();
        down_ = true;
        downSince_.start();
        note(standbyDownNote());
        return primary_;
    }
}

void ReportServer::beforeOpen(db::Query* q)
{
    if (!configured()) return;
    QString note;
    q->setConnection(&route(&note));
    if (QWidget* w = windows_.value(q)) showNote(w, note);
}

void ReportServer::showStatusIn(QWidget* window, QLabel* label)
{
    label->hide();   // shown while it has something to say
    labels_.insert(window, label);
}

void ReportServer::showNote(QWidget* w, const QString& note)
{
    if (QLabel* label = labels_.value(w)) {
        label->setText(note);
        label->setVisible(!note.isEmpty());
        return;
    }
    const QString caption = captionWithNote(w->windowTitle(), shownNote_.value(w), note);
    if (caption != w->windowTitle()) w->setWindowTitle(caption);
    shownNote_.insert(w, note);
}

QString standbyDownNote() { return QStringLiteral("резервный сервер недоступен, данные с основного"); }

QString standbyLagNote(double seconds)
{
    if (seconds < 0) return QStringLiteral("резервный сервер отстаёт от основного");
    const qint64 s = std::max<qint64>(1, qint64(std::ceil(seconds)));
    QString how;
    if (s < 60) how = QStringLiteral("%1 с").arg(s);
    else if (s < 3600) how = QStringLiteral("%1 мин %2 с").arg(s / 60).arg(s % 60);
    else if (s < 86400) how = QStringLiteral("%1 ч %2 мин").arg(s / 3600).arg(s % 3600 / 60);
    else how = QStringLiteral("%1 дн. %2 ч").arg(s / 86400).arg(s % 86400 / 3600);
    return QStringLiteral("резервный сервер отстаёт на ") + how;
}

QString captionWithNote(const QString& caption, const QString& oldNote, const QString& note)
{
    QString own = caption;
    if (!oldNote.isEmpty() && own.endsWith(kSeparator + oldNote)) own.chop(kSeparator.size() + oldNote.size());
    return note.isEmpty() ? own : own + kSeparator + note;
}

} // namespace app
