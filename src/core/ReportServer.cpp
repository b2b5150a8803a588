#include "core/ReportServer.h"

#include "platform/db/DbError.h"
#include "platform/db/Query.h"

#include <cmath>

namespace app {

namespace {

// Where the primary's journal stands now (everything committed there so far lies before it),
// and the primary's clock, by which the standby's lag is told.
struct PrimaryPosition {
    QString lsn, now;
};

PrimaryPosition primaryPosition(db::Connection& primary)
{
    const db::Result r = primary.exec("select pg_current_wal_lsn()::text, now()::text");
    return {r.text(0, 0), r.text(0, 1)};
}

struct StandbyState {
    bool current = false; // replayed up to the primary's position, or not a standby at all
    double lagSeconds = -1; // behind the primary by this much; -1 unknown
};

// Asks the standby whether it has replayed up to the primary's position. With `waitMs` > 0 its
// server waits, up to that long, for the replay to get there, looking every 5 ms, and answers as
// soon as it has: the program sends one statement and does not spin meanwhile.
StandbyState standbyState(db::Connection& standby, const PrimaryPosition& at, int waitMs)
{
    static const QString sql =
        QStringLiteral("with recursive replay(step, done) as (\n"
                       "  select 0, not pg_is_in_recovery() or coalesce(pg_last_wal_replay_lsn() >= $1::pg_lsn, false)\n"
                       "  union all\n"
                       "  select step + 1, coalesce(pg_last_wal_replay_lsn() >= $1::pg_lsn, false)\n"
                       "  from replay, lateral (select pg_sleep(0.005)) pause\n"
                       "  where not done and step < $3::integer / 5\n"
                       ")\n"
                       "select bool_or(done), extract(epoch from $2::timestamptz - pg_last_xact_replay_timestamp()) from replay");
    const db::Result r = standby.exec(sql, {at.lsn, at.now, waitMs});
    StandbyState s;
    s.current = r.boolean(0, 0);
    if (!r.isNull(0, 1)) s.lagSeconds = std::max(0.0, r.number(0, 1));
    return s;
}

} // namespace

ReportServer::ReportServer(db::Connection& primary, db::Connection& standby) : primary_(primary), standby_(standby) {}

void ReportServer::readOnStandby(std::initializer_list<db::Query*> queries, StatusFn status)
{
    for (db::Query* q : queries) {
        if (!readers_.contains(q)) QObject::connect(q, &db::Query::beforeOpen, q, [this, q] { beforeOpen(q); });
        readers_.insert(q, status);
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
        // what was written a moment ago (a rebuild's rows, a record just saved) is read back as
        // written: a standby that streams gets there within milliseconds
        const bool lateBefore = lagSeen_.isValid() && lagSeen_.elapsed() < lagRememberedMs;
        const StandbyState s = standbyState(standby_, at, lateBefore ? 0 : replayWaitMs);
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
    if (const StatusFn& status = readers_.value(q)) status(note);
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

} // namespace app
