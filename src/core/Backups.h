#pragma once
// The server's backups as the administrator sees them: pgBackRest makes them (scripts/backup-db)
// and writes what its repository holds into accounts_dep.backup after each one; the server's own
// pg_stat_archiver says whether the write-ahead log still reaches the archive. The status bar's
// "Резервная копия: …" and "Сервис → Резервные копии" read them here.
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

namespace db {
class Connection;
}

namespace app {

// Older than this, the last good backup asks for the administrator's attention (a daily backup
// that missed one night).
constexpr int kBackupMaxAgeHours = 26;

struct BackupStatus {
    std::optional<QDateTime> lastBackup; // the end of the newest good backup
    bool archiving = false; // the server archives its log (archive_mode)
    std::optional<QDateTime> lastArchived; // the last log segment handed to the archive
    std::optional<QDateTime> lastFailed; // the last time handing one over failed
    QDateTime serverNow; // ages are the server's, not the workstation's clock
};
BackupStatus readBackupStatus(db::Connection& c);

// The archive is failing while its last failure is newer than its last success.
bool archiveFailing(const BackupStatus& s);

// The status bar's words: "Резервная копия: 13.12.2026 01:30", and why it is red when it is
// ("нет", older than a day and two hours, the log not archived).
struct BackupNote {
    QString text;
    bool alarm = false;
};
BackupNote backupNote(const BackupStatus& s);

// One backup of the repository, the newest first.
struct BackupRow {
    QString label, kind; // kind: "full", "diff", "incr"
    QDateTime started, finished;
    qint64 databaseSize = 0, storedSize = 0;
    QString basedOn;
};
std::vector<BackupRow> backupRows(db::Connection& c);

// "полная", "разностная" (since the last full), "добавочная" (since the last backup).
QString backupKindCaption(const QString& kind);

// The repository: where it is, and its last verification.
struct BackupRepository {
    QString location;
    std::optional<QDateTime> verifiedAt;
    bool verifiedOk = false;
    QString verifyNote;
    std::optional<QDateTime> recordedAt;
};
BackupRepository backupRepository(db::Connection& c);

// "Восстановить можно на любой момент с 10.12.2026 01:31 по настоящий момент." (or to the last
// segment archived, when the archive is failing); empty without a backup.
QString restorableRange(const BackupStatus& s, const std::vector<BackupRow>& rows);

} // namespace app
