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


// Rebuilds the month's rows of hourly works from the works in one transaction: takes the month's
// lock (every single-cell writer of these rows waits for it), deletes the month's rows with
// smena 0, whoever wrote them, and inserts them anew with one grouped statement. Shift rows
// (smena > 0) are never touched. A failure leaves the month as it was. Returns the rows written.
long long rebuildWorkRows(db::Connection& c, int month, int year);

// The same rows as the timesheet once wrote them: the delete, then for every day of the month the
// day's works grouped, and for each group a count, then an update of its day cell or an insert of
// its row, each statement on its own. Kept only to compare with in tests and the benchmark.
void rebuildWorkRowsDayByDay(db::Connection& c, int month, int year);

} // namespace app
