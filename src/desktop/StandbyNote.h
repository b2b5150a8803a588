#pragma once
// What a window says about where its readings came from when the plant has a standby
// (core/ReportServer.h): after its caption ("… — резервный сервер недоступен, данные с основного")
// or, for a window too narrow for that, in a label of its own. The note goes when the window closes.
#include <QString>
#include <initializer_list>

class QLabel;
class QWidget;

namespace db {
class Query;
}

namespace app {

class DataModule;

// The window's reading queries read on the standby from now on; the window shows the status. A query
// handed over again moves to the new window.
void readOnStandby(DataModule& dm, QWidget* window, std::initializer_list<db::Query*> queries);

// The window's status goes into `label` (hidden until it has something to say) instead of its
// caption.
void showStandbyStatusIn(QWidget* window, QLabel* label);

// The window's caption with `note` after its own title in place of the note it had.
QString captionWithNote(const QString& caption, const QString& oldNote, const QString& note);

} // namespace app
