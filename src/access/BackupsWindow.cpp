/*
 * Shows the backup state in one read of the server. refresh takes the status, the list of backups
 * and the repository, then fills the status note, the restorable range, the table, and the
 * archive, verification and location lines. open refreshes before showing the window modally, and
 * "Обновить" repeats the same read. Lines that need attention turn dark red through style sheets,
 * and the sheet is set back to empty when the state is normal, so a later refresh leaves no old
 * colour behind.
 */
#include "access/BackupsWindow.h"

#include "core/Backups.h"
#include "core/DataModule.h"
#include "desktop/Desktop.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"

#include <QHeaderView>
#include <QLocale>

namespace app {

static const WindowRegistration<BackupsWindow> registration;

namespace {
const QColor kAlarm(0xB0, 0, 0);

// Times are turned to local time before formatting, so the table shows the clock of this machine.
QString when(const QDateTime& t) { return QLocale().toString(t.toLocalTime(), QStringLiteral("dd.MM.yyyy HH:mm:ss")); }
// Traditional format uses binary units with one decimal, so 1536 bytes shows as 1.5 KB in the
// locale's notation.
QString bytes(qint64 bytes) { return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeTraditionalFormat); }
} // namespace

BackupsWindow::BackupsWindow(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    backupsTable->setColumnCount(6);
    backupsTable->setHorizontalHeaderLabels({QStringLiteral("Окончание"), QStringLiteral("Вид"), QStringLiteral("Начало"),
                                             QStringLiteral("Размер базы"), QStringLiteral("В хранилище"), QStringLiteral("Метка")});
    backupsTable->verticalHeader()->hide();
    backupsTable->horizontalHeader()->setStretchLastSection(true);
    // Columns 0 and 2 hold the finish and start times, and 3 and 4 hold the two sizes; the label
    // column stretches.
    for (int c : {0, 2}) backupsTable->setColumnWidth(c, 150);
    backupsTable->setColumnWidth(1, 95);
    for (int c : {3, 4}) backupsTable->setColumnWidth(c, 105);
    ui::on(refreshButton, &QPushButton::clicked, this, [this] { refresh(); });
    ui::on(exitButton, &QPushButton::clicked, this, [this] { reject(); });
}

void BackupsWindow::open()
{
    refresh();
    ui::showModal(this);
}

void BackupsWindow::refresh()
{
    db::Connection& c = desktop.dm().connection;
    const BackupStatus status = readBackupStatus(c);
    const std::vector<BackupRow> rows = backupRows(c);
    const BackupRepository repo = backupRepository(c);

    const BackupNote note = backupNote(status);
    statusLabel->setText(note.text);
    statusLabel->setStyleSheet(note.alarm ? QStringLiteral("color: #b00000; font-weight: bold") : QString());
    // With no backups the range line states that there is nothing to restore from, in place of
    // restorableRange.
    rangeLabel->setText(rows.empty() ? QStringLiteral("Резервных копий нет: восстановить базу не из чего.")
                                     : restorableRange(status, rows));

    backupsTable->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r) {
        const BackupRow& b = rows[size_t(r)];
        const QStringList cells = {when(b.finished),      backupKindCaption(b.kind), when(b.started),
                                   bytes(b.databaseSize), bytes(b.storedSize),       b.label};
        for (int col = 0; col < cells.size(); ++col) {
            auto* item = new QTableWidgetItem(cells[col]);
            // Only the two size columns are right-aligned, so their figures line up.
            if (col == 3 || col == 4) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            backupsTable->setItem(r, col, item);
        }
    }
    // The first row is made current only when there is one, because the table may be empty.
    if (!rows.empty()) backupsTable->setCurrentCell(0, 0);

    QString archive;
    // Three cases: no archiving at all, archiving that is failing, or archiving that works. A
    // missing last-archived time is shown as a dash.
    if (!status.archiving)
        archive = QStringLiteral("Архив журнала: сервер не архивирует журнал — восстановить можно только на момент копии.");
    else if (archiveFailing(status))
        archive = QStringLiteral("Архив журнала: не пишется с %1 (последний сегмент ушёл %2).")
                      .arg(when(*status.lastFailed), status.lastArchived ? when(*status.lastArchived) : QStringLiteral("—"));
    else
        archive = QStringLiteral("Архив журнала: пишется, последний сегмент ушёл %1.")
                      .arg(status.lastArchived ? when(*status.lastArchived) : QStringLiteral("— (с тех пор ничего не записано)"));
    archiveLabel->setText(archive);
    // Red whenever the log is not archived or archiving is failing, the same cases in which the
    // text warns.
    archiveLabel->setStyleSheet(!status.archiving || archiveFailing(status) ? QStringLiteral("color: #b00000") : QString());

    // Three cases again: never verified, verified without error, or verified with the repository's
    // note shown after "ОШИБКА".
    if (!repo.verifiedAt) verifyLabel->setText(QStringLiteral("Проверка копий: ещё не проводилась."));
    else if (repo.verifiedOk)
        verifyLabel->setText(QStringLiteral("Проверка копий: %1 — все файлы прочитаны и сверены.").arg(when(*repo.verifiedAt)));
    else verifyLabel->setText(QStringLiteral("Проверка копий: %1 — ОШИБКА: %2").arg(when(*repo.verifiedAt), repo.verifyNote));
    verifyLabel->setStyleSheet(repo.verifiedAt && !repo.verifiedOk ? QStringLiteral("color: #b00000; font-weight: bold") : QString());
    // An empty location clears the label instead of leaving the bare "Хранилище:" prefix.
    locationLabel->setText(repo.location.isEmpty() ? QString() : QStringLiteral("Хранилище: ") + repo.location);
}

} // namespace app
