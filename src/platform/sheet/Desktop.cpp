/*
 * Picks the folder exported workbooks go to, forms their file names from a title and a time, and
 * hands a finished file to a spreadsheet program. openInSpreadsheet first consults a process-wide
 * hook. OpenerHook installs that hook for its own lifetime and puts back the one it replaced, so
 * nested hooks unwind in reverse order.
 */
#include "Desktop.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>

namespace sheet {

namespace {

std::function<bool(const QString&)>& opener()
{
    // An empty function here means no hook is installed and the real command runs.
    static std::function<bool(const QString&)> hook;
    return hook;
}

} // namespace

QString exportsFolder(QString* error)
{
    QString folder = qEnvironmentVariable("ORBIS_EXPORT_DIR");
    if (folder.isEmpty()) {
        QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (documents.isEmpty()) documents = QDir::homePath();
        folder = documents + QStringLiteral("/Табель");
    }
    // A relative $ORBIS_EXPORT_DIR is made absolute against the current directory, so the returned
    // path keeps its meaning if the directory changes.
    folder = QDir(folder).absolutePath();
    if (!QDir().mkpath(folder)) {
        if (error) *error = QStringLiteral("Нельзя создать папку %1").arg(QDir::toNativeSeparators(folder));
        return {};
    }
    return folder;
}

QString fileStem(const QString& name, const QDateTime& when)
{
    QString stem;
    stem.reserve(name.size());
    for (QChar c : name.simplified()) {
        static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
        stem += c.category() == QChar::Other_Control || forbidden.contains(c) ? QChar(u'_') : c;
    }
    // no hidden files, nothing Windows would strip, room for the time and a number
    while (stem.startsWith(u'.') || stem.startsWith(u' ')) stem.remove(0, 1);
    // file names hold 255 bytes: room for the time, " (n)", ".xlsx" and the temporary file's marks
    while (stem.toUtf8().size() > 160) {
        stem.chop(1);
        // Chopping a low surrogate leaves its high half last; that half goes too, so no broken
        // pair remains.
        if (!stem.isEmpty() && stem.back().isHighSurrogate()) stem.chop(1);
    }
    while (stem.endsWith(u'.') || stem.endsWith(u' ')) stem.chop(1);
    if (stem.isEmpty()) stem = QStringLiteral("Книга");
    // Example: "  .a/b  " is simplified to ".a/b", becomes ".a_b", loses its leading dot, and
    // returns "a_b" followed by a space and the time.
    return stem + u' ' + when.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss"));
}

bool openInSpreadsheet(const QString& path)
{
    if (opener()) return opener()(path);
    QString command = qEnvironmentVariable("ORBIS_SPREADSHEET_COMMAND");
    QStringList args = QProcess::splitCommand(command);
    // An unset or blank variable splits into nothing and falls back to xdg-open.
    if (args.isEmpty()) args = {QStringLiteral("xdg-open")};
    const QString program = args.takeFirst();
    args << path;
    return QProcess::startDetached(program, args);
}

// The hook in place is moved into previous_ before the new one is installed; the destructor moves
// it back.
OpenerHook::OpenerHook(std::function<bool(const QString&)> hook) : previous_(std::move(opener())) { opener() = std::move(hook); }

OpenerHook::~OpenerHook() { opener() = std::move(previous_); }

} // namespace sheet
