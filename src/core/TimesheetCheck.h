#pragma once
// The check of a month's timesheet against what it is made of: every day cell of the monthly rows
// (accounts_dep.h_tabel) compared with the sum of its source rows, and the repair of the cells that
// differ. Shift rows (smena 1-4) hold the hours of the worker's records of that date and shift;
// hourly-work rows (smena 0) hold the hours of the worker's works of that date, kind, day or night
// and group. Apart from any window, so the check window, tests and the stress program share it.
#include <QString>
#include <QVariantList>
#include <optional>
#include <vector>

namespace db {
class Connection;
}

namespace app {

// One day cell that is not the sum of its sources.
struct CellDifference {
    bool work = false; // an hourly-work row (smena 0); else a shift row
    qint64 worker = 0;
    QString name; // the worker's name, as the person list holds it
    int shift = 0; // shift rows: 1-4
    qint64 kind = 0; // hourly-work rows: 7777, 7778
    int night = 0; // hourly-work rows: 0 day, 1 night
    qint64 group = 0; // hourly-work rows: the nomenclature group
    QString groupName;
    int day = 0;
    std::optional<qint64> cell; // what the timesheet holds; none when empty
    std::optional<qint64> hours; // the sum of the sources; none when there are none
    int records = 0; // how many source rows the day has
    bool rowMissing = false; // the sources have no monthly row at all
};

// The differences of the month, shift rows first, each family by one statement: the 31 day columns
// of the month's rows unnested against the sources grouped by day. A monthly row missing for
// existing records is a difference of each of its days; a shift day without records must be empty,
// an hourly-work day without works may be empty or 0.
std::vector<CellDifference> checkTimesheet(db::Connection& c, int month, int year);

// The two statements the check runs (for the benchmark and the tests), and their parameters for a
// month: its first day, the first day after it, month, year, its number of days.
QString shiftCheckStatement();
QString workCheckStatement();
QVariantList checkParameters(int month, int year);

// Rewrites the cells that differ from their sources, creating missing monthly rows, in one call on
// the server, which takes the month's locks of both families first (so no single-cell writer and no
// rebuild of the month runs meanwhile). A failure leaves the month as it was. Returns the cells
// rewritten.
int repairTimesheet(db::Connection& c, int month, int year);

} // namespace app
