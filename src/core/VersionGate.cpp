/*
 * Compares the stored build stamp with this build's, date first and then time, and acts according
 * to the connection's right.
 */
#include "core/VersionGate.h"

#include "core/Access.h"

namespace app {

GateOutcome checkBuildVersion(db::Connection& c, const BuildStamp& build, QString& decimalDelimiter, StampRight right)
{
    const GateState s = readGateState(c);
    // The separator is copied before any outcome, BuildOlder included.
    decimalDelimiter = s.delimiter;
    if (s.buildDate < build.date || (s.buildDate == build.date && s.buildTime < build.time)) {
        if (right == StampRight::Read) return GateOutcome::Unchanged;
        // Note does not raise the stamp but still notes the build, and both Note and Raise report
        // Raised.
        if (right == StampRight::Raise) raiseBuildStamp(c, build.date, build.time);
        noteBuild(c, build.date, build.time);
        return GateOutcome::Raised;
    }
    if (s.buildDate > build.date || (s.buildDate == build.date && s.buildTime > build.time)) return GateOutcome::BuildOlder;
    // a person's login notes the build it runs, for "Версия программы" to list
    if (right != StampRight::Read) noteBuild(c, build.date, build.time);
    return GateOutcome::Unchanged;
}

} // namespace app
