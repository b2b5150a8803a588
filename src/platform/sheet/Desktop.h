#pragma once
// Where finished workbooks go and how the desktop's spreadsheet program gets them.
//
// Exports folder: $ORBIS_EXPORT_DIR when set, otherwise the folder "Табель" in the user's
// Documents folder (~/Documents/Табель, or ~/Документы/Табель on a Russian desktop). It is
// created when missing.
//
// Opening: the command named by $ORBIS_SPREADSHEET_COMMAND (a program and its arguments, quoted
// as in a shell; the file's path is added as the last argument), by default "xdg-open", which
// hands the file to the program the desktop has chosen for .xlsx files. The command is started
// detached: it lives on after this program ends, as a spreadsheet left open does.
#include <QDateTime>
#include <QString>

#include <functional>

namespace sheet {

// The exports folder (see above), made if missing. Empty, with `error` set, when it cannot be made.
QString exportsFolder(QString* error = nullptr);

// A file name stem from a caller's name (a window's title) and the time:
// "Табель по времени 2024-03-05 14-07-09". Characters that file names cannot hold (/ \ : * ? " < > |
// and control characters) become "_"; an empty name is "Книга"; a long name is cut so that the
// file name stays within what file systems hold.
QString fileStem(const QString& name, const QDateTime& when = QDateTime::currentDateTime());

// Hands the file to the spreadsheet program; false when the command could not be started.
bool openInSpreadsheet(const QString& path);

// In tests: receives the paths instead of starting any program while it lives.
class OpenerHook {
public:
    explicit OpenerHook(std::function<bool(const QString& path)> opener);
    ~OpenerHook();
    OpenerHook(const OpenerHook&) = delete;
    OpenerHook& operator=(const OpenerHook&) = delete;

private:
    std::function<bool(const QString&)> previous_;
};

} // namespace sheet
