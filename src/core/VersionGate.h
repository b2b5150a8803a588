#pragma once
// The version gate: ties the database to the newest build that has connected to it.
#include "core/BuildStamp.h"

#include <QString>

namespace db {
class Connection;
}

namespace app {

enum class GateOutcome {
    Unchanged,   // the stored stamp is this build's (or newer in one part, older in none)
    Raised,      // this build is newer: the stored stamp now holds it
    BuildOlder   // this build is older than the stored stamp: the program must stop
};

// Reads the stored stamp and the decimal separator (accounts_dep.ver, through the server's
// gate_state(), which the gate's login may call before anyone has logged in), copies the separator
// into decimalDelimiter, raises an older stored stamp (a row is made in an empty table) through
// raise_build_stamp(), and tells whether this build is older.
GateOutcome checkBuildVersion(db::Connection& c, const BuildStamp& build, QString& decimalDelimiter);

} // namespace app
