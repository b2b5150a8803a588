/*
 * Runs the server's month rebuild as one statement, returns the count from its first cell, then
 * reports progress steps 1 and 2.
 */
#include "core/ShiftRows.h"

#include "platform/db/Connection.h"

namespace app {

long long rebuildShiftMonth(db::Connection& c, int month, int year, const std::function<void(int)>& step)
{
    const long long rows = c.exec(QStringLiteral("select accounts_dep.rebuild_shift_rows($1, $2)"), {month, year}).integer(0, 0);
    if (step) {
        step(1);
        step(2);
    }
    return rows;
}

} // namespace app
