#pragma once
// The version gate: ties the database to the newest build that has connected to it.
#include "core/BuildStamp.h"

#include <QString>

namespace db {
class Connection;
}

namespace app {

enum class GateOutcome {
    Unchanged, // the stored stamp is this build's (or newer in one part, older in none)
    Raised, // this build is newer: the stored stamp now holds it
    BuildOlder // this build is older than the stored stamp: the program must stop
};

// What a connection may do with a newer build than the stored stamp: the gate before login only
// reads; a person's login notes the build it runs (accounts_dep.note_build, which stops nobody);
// an administrator's login raises the stored stamp, so the older builds stop at their next gate.
enum class StampRight { Read, Note, Raise };

// Reads the stored stamp and the decimal separator (accounts_dep.ver, through the server's
// gate_state(), which the gate's login may call before anyone has logged in), copies the separator
// into decimalDelimiter, deals with a newer build as `right` allows, and tells whether this build
// is older (Raised: the stamp was raised, or a newer build noted).
GateOutcome checkBuildVersion(db::Connection& c, const BuildStamp& build, QString& decimalDelimiter, StampRight right);

} // namespace app
