#pragma once
// The import as a command of the work window: progress on a label, the window painted but closed
// to the user's input while it runs, a failure shown in an error box.
#include <initializer_list>

class QLabel;
class QTimer;
namespace db {
class Connection;
}

namespace maintenance {

// The menu item of the import is for the maintainer only: shown when the environment has
// ORBIS_SHOW_IMPORT=1.
bool importMenuShown();

// Runs the legacy import into `target`. `label` shows the progress while it runs and is hidden
// again afterwards; the timers given (those that would run statements on `target`) are paused
// meanwhile. Returns true when the import was done; a failure has been shown to the user.
bool runImport(db::Connection& target, QLabel* label, std::initializer_list<QTimer*> paused = {});

} // namespace maintenance
