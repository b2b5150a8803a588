#pragma once
// The shift rows of the monthly timesheet (accounts_dep.h_tabel, smena 1-4): the month's rebuild
// from the shift records, and the month's period. Apart from any window, so the shift-time
// timesheet, tests and benchmarks share them.
#include "core/Period.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

namespace db {
class Connection;
}

namespace app {

class DataModule;

// The one statement that writes the month's shift rows: a row per worker and shift (1-4) with
// records in the month, each day cell the sum of the hours of that worker's records of that date
// and shift; a day without records stays null. A worker whose records of a shift carry no hours at
// all gets no row for it, as a single saved record writes none.
QString shiftRowsStatement(int month, int year);

// Rebuilds the month's shift rows from the records in one transaction: takes the month's lock
// (a record being saved on another workstation is waited for, and one saved later waits, so no
// hours are lost), deletes the month's rows with smena > 0 and writes them again with
// shiftRowsStatement. Rows of other months and the hourly-work rows (smena 0) stay. `step` is
// told 1 once the old rows are gone and 2 once the new ones are written. Returns the rows written.
long long rebuildShiftMonth(db::Connection& c, int month, int year, const std::function<void(int step)>& step = {});

// The rebuild as the window used to run it: the month's rows deleted, then for every day of the
// month the day's hours per shift and worker read and written cell by cell (a count, then an
// update or an insert per cell), through the data module's holders, outside any transaction.
// Kept only to compare with in tests and the benchmark.
void rebuildShiftMonthDayByDay(DataModule& dm, int month, int year);

} // namespace app
