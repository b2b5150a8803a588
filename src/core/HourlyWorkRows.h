#pragma once
// The month's timesheet rows of hourly-paid works (accounts_dep.h_tabel rows with smena 0): one row
// per worker, kind (7777, 7778), day or night and nomenclature group, its day cells the hours of
// that day's works. Apart from any window, so the timesheet, tests and benchmarks share them.
#include "core/Period.h"

#include <QDate>

namespace db {
class Connection;
}

namespace app {


// Rebuilds the month's rows of hourly works from the works, in one call and one transaction on the
// server (accounts_dep.rebuild_work_rows): the month's lock (every single-cell writer of these rows
// waits for it), the month's rows with smena 0 deleted, whoever wrote them, and inserted anew with
// one grouped statement. Shift rows (smena > 0) are never touched. A failure leaves the month as
// it was. Returns the rows written.
long long rebuildWorkRows(db::Connection& c, int month, int year);

} // namespace app
