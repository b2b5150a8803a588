#pragma once
// The month's timesheet rows as the old windows wrote them, day by day and cell by cell: the
// oracle the server's set-based rebuilds are compared with. They write the timesheet directly, so
// they run on the cluster superuser's connection the test sets its rows up with, never as a role
// of the program (no role may write the timesheet itself).
namespace db {
class Connection;
}

namespace testing_support {

// The month's shift rows deleted, then for every day of the month the day's hours per shift and
// worker read, and each cell updated or its row inserted, statement by statement.
void rebuildShiftMonthDayByDay(db::Connection& c, int month, int year);
// The same for the rows of hourly works (smena 0): per day the works grouped by worker, kind, day
// or night and group.
void rebuildWorkRowsDayByDay(db::Connection& c, int month, int year);

} // namespace testing_support
