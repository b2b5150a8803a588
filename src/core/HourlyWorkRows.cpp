/*
 * Hands the month and year to the server's rebuild function and returns the count it answers.
 */
#include "core/HourlyWorkRows.h"

#include "platform/db/Connection.h"

namespace app {

long long rebuildWorkRows(db::Connection& c, int month, int year)
{
    return c.exec(QStringLiteral("select accounts_dep.rebuild_work_rows($1, $2)"), {month, year}).integer(0, 0);
}

} // namespace app
