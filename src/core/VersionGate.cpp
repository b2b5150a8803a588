#include "VersionGate.h"

#include "platform/db/Query.h"

namespace app {

GateOutcome checkBuildVersion(db::Query& ver, const BuildStamp& build, QString& decimalDelimiter)
{
    if (ver.sql().isEmpty()) {
        // ctid keys the row: the table has no key of its own.
        ver.setSql(QStringLiteral("select ctid, d, t, delim from accounts_dep.ver"));
        ver.setUpdateTable(QStringLiteral("accounts_dep.ver"), QStringLiteral("ctid"));
    }
    ver.open();
    ver.first();
    const bool empty = ver.isEmpty();
    decimalDelimiter = empty ? QString() : ver.fieldByName(QStringLiteral("delim")).asString();
    const int d = empty ? 0 : int(ver.fieldByName(QStringLiteral("d")).asInteger());
    const int t = empty ? 0 : int(ver.fieldByName(QStringLiteral("t")).asInteger());

    GateOutcome outcome = GateOutcome::Unchanged;
    if (d < build.date || (d == build.date && t < build.time)) {
        if (empty) ver.append(); else ver.edit();
        ver.fieldByName(QStringLiteral("d")).setAsInteger(build.date);
        ver.fieldByName(QStringLiteral("t")).setAsInteger(build.time);
        ver.post();
        outcome = GateOutcome::Raised;
    } else if (d > build.date || (d == build.date && t > build.time)) {
        outcome = GateOutcome::BuildOlder;
    }
    ver.close();
    return outcome;
}

} // namespace app
