/*
 * Reads the server's backup records and its log-archiving state through the connection, and turns
 * them into the words the administrator sees. readBackupStatus gathers one row of moments that
 * backupNote and restorableRange interpret; restorableRange also takes the list from backupRows,
 * and both it and backupNote rely on archiveFailing. backupRepository reads the repository's
 * single description row. Each function here issues at most one statement, and none of them
 * writes.
 */
#include "core/Backups.h"

#include "platform/db/Connection.h"

#include <QLocale>
#include <QVariantList>

namespace app {

namespace {

// Moments travel as seconds since 1970 and are shown in the workstation's time.
std::optional<QDateTime> moment(const db::Result& r, int row, int column)
{
    // An SQL null comes back as empty text here, such as max() over no backups or an archiver that
    // has not yet archived or failed. It becomes "no moment" rather than the start of 1970.
    if (r.text(row, column).isEmpty()) return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(r.integer(row, column));
}

QString shown(const QDateTime& t) { return QLocale().toString(t.toLocalTime(), QStringLiteral("dd.MM.yyyy HH:mm")); }

} // namespace

BackupStatus readBackupStatus(db::Connection& c)
{
    // pg_stat_archiver is a one-row view, so the statement yields exactly one row. The server's
    // now() is read with it, so ages are measured against the server's clock, not the
    // workstation's.
    const db::Result r =
        c.exec(QStringLiteral("select (select extract(epoch from max(finished_at))::bigint from accounts_dep.backup),"
                              " current_setting('archive_mode') <> 'off',"
                              " extract(epoch from a.last_archived_time)::bigint, extract(epoch from a.last_failed_time)::bigint,"
                              " extract(epoch from now())::bigint"
                              " from pg_stat_archiver a"),
               {});
    BackupStatus s;
    s.lastBackup = moment(r, 0, 0);
    // PostgreSQL sends a boolean in text form as "t" or "f".
    s.archiving = r.text(0, 1) == u"t";
    s.lastArchived = moment(r, 0, 2);
    s.lastFailed = moment(r, 0, 3);
    s.serverNow = QDateTime::fromSecsSinceEpoch(r.integer(0, 4));
    return s;
}

// For example, a failure at 02:10 after a success at 02:00 counts as failing, and so does any
// failure when nothing has ever been archived. With archiving off, it never counts as failing.
bool archiveFailing(const BackupStatus& s) { return s.archiving && s.lastFailed && (!s.lastArchived || *s.lastFailed > *s.lastArchived); }

BackupNote backupNote(const BackupStatus& s)
{
    BackupNote n;
    QStringList why;
    if (!s.lastBackup) {
        n.text = QStringLiteral("Резервная копия: нет");
        n.alarm = true;
    } else {
        n.text = QStringLiteral("Резервная копия: ") + shown(*s.lastBackup);
        // The limit is 26 hours, or 93600 seconds. A backup that finished 27 hours before the
        // server's now adds "старше суток".
        if (s.lastBackup->secsTo(s.serverNow) > qint64(kBackupMaxAgeHours) * 3600) why << QStringLiteral("старше суток");
    }
    // When the log is not archived at all, that reason alone is given; a failing archive is
    // reported only while archiving is on.
    if (!s.archiving) why << QStringLiteral("журнал не архивируется");
    else if (archiveFailing(s)) why << QStringLiteral("архив журнала не пишется с ") + shown(*s.lastFailed);
    if (!why.isEmpty()) {
        // After a date the reasons follow a dash; after "нет" they follow a semicolon, as in
        // "Резервная копия: нет; журнал не архивируется".
        n.text += (s.lastBackup ? QStringLiteral(" — ") : QStringLiteral("; ")) + why.join(QStringLiteral(", "));
        n.alarm = true;
    }
    return n;
}

std::vector<BackupRow> backupRows(db::Connection& c)
{
    const db::Result r =
        c.exec(QStringLiteral("select label, kind, extract(epoch from started_at)::bigint, extract(epoch from finished_at)::bigint,"
                              " database_size, stored_size, coalesce(based_on, '')"
                              " from accounts_dep.backup order by finished_at desc"),
               {});
    std::vector<BackupRow> out;
    // Rows keep the statement's order, newest finished first, which restorableRange relies on for
    // front().
    for (int i = 0; i < r.rows(); ++i)
        out.push_back({r.text(i, 0), r.text(i, 1), QDateTime::fromSecsSinceEpoch(r.integer(i, 2)),
                       QDateTime::fromSecsSinceEpoch(r.integer(i, 3)), r.integer(i, 4), r.integer(i, 5), r.text(i, 6)});
    return out;
}

QString backupKindCaption(const QString& kind)
{
    if (kind == u"full") return QStringLiteral("полная");
    if (kind == u"diff") return QStringLiteral("разностная");
    if (kind == u"incr") return QStringLiteral("добавочная");
    return kind;
}

BackupRepository backupRepository(db::Connection& c)
{
    const db::Result r = c.exec(QStringLiteral("select location, extract(epoch from verified_at)::bigint, coalesce(verified_ok, false),"
                                               " coalesce(verify_note, ''), extract(epoch from recorded_at)::bigint"
                                               " from accounts_dep.backup_repository"),
                                {});
    BackupRepository out;
    // Without a repository row, every field keeps its default: empty location, no moments,
    // verifiedOk false.
    if (r.rows() == 0) return out;
    out.location = r.text(0, 0);
    out.verifiedAt = moment(r, 0, 1);
    out.verifiedOk = r.text(0, 2) == u"t";
    out.verifyNote = r.text(0, 3);
    out.recordedAt = moment(r, 0, 4);
    return out;
}

QString restorableRange(const BackupStatus& s, const std::vector<BackupRow>& rows)
{
    if (rows.empty()) return {};
    QDateTime earliest = rows.front().finished;
    // The earliest end is found by scanning every row, so this does not depend on the list's
    // order.
    for (const BackupRow& b : rows) earliest = std::min(earliest, b.finished);
    const QString from = QStringLiteral("Восстановить можно на любой момент с ") + shown(earliest);
    // A healthy archive keeps the log continuous up to the present.
    if (s.archiving && !archiveFailing(s)) return from + QStringLiteral(" по настоящий момент.");
    if (s.lastArchived)
        return from + QStringLiteral(" по ") + shown(*s.lastArchived) + QStringLiteral(" (дальше журнал не заархивирован).");
    // With no segment ever archived, recovery reaches only the end of the newest backup, the front
    // row.
    return from + QStringLiteral(" по ") + shown(rows.front().finished) + QStringLiteral(" (журнал не архивируется).");
}

} // namespace app
