#pragma once
// The version gate: ties the database to the newest build that has connected to it.
#include "BuildStamp.h"

namespace db { class Query; }

namespace app {

enum class GateOutcome {
    Unchanged,   // the stored stamp is this build's (or newer in one part, older in none)
    Raised,      // this build is newer: the stored stamp now holds it
    BuildOlder   // this build is older than the stored stamp: the program must stop
};

// Reads the first row of accounts_dep.ver through `ver`, copies its delim into
// decimalDelimiter, raises an older stored stamp (inserting the row into an empty table)
// and tells whether this build is older. `ver` is left closed.
GateOutcome checkBuildVersion(db::Query& ver, const BuildStamp& build, QString& decimalDelimiter);

} // namespace app
