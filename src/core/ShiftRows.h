#pragma once
// The shift rows of the monthly timesheet (accounts_dep.h_tabel, smena 1-4): the month's rebuild
// from the shift records, and the month's period. Apart from any window, so the shift-time
// timesheet, tests and benchmarks share them.
#include "core/Period.h"

#include <QStringList>

#include <functional>

namespace db {
class Connection;
}

namespace app {

// Rebuilds the month's shift rows from the records, in one call and one transaction on the server
// (accounts_dep.rebuild_shift_rows): the month's lock (a record being saved on another workstation
// is waited for, and one saved later waits, so no hours are lost), the month's rows with smena > 0
// deleted and written anew: a row per worker and shift (1-4) with records in the month, each day
// cell the sum of that date's hours; a day without records stays null, and a worker whose records
// of a shift carry no hours at all gets no row for it, as a single saved record writes none. Rows of
// other months and the hourly-work rows (smena 0) stay. `step` is told 1 and 2 once it is done (the
// window's progress). Returns the rows written; a failure leaves the month as it was.
long long rebuildShiftMonth(db::Connection& c, int month, int year, const std::function<void(int step)>& step = {});

} // namespace app
