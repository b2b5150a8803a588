#pragma once
// DataModule: the one connection and the database objects several windows share.
#include "core/Calendar.h"
#include "core/ReportServer.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <array>

namespace app {

class DataModule {
public:
    DataModule();
    DataModule(const DataModule&) = delete;
    DataModule& operator=(const DataModule&) = delete;

    db::Connection connection;
    // The plant's read-only standby for heavy reading (REPORTSERVER= in the connection string),
    // and what points the windows' reading queries at it; unused while none is named.
    db::Connection standbyConnection;
    ReportServer reportServer{connection, standbyConnection};

    // The production calendar every window asks which days are off (read through `connection`).
    ProductionCalendar calendar{connection};

    // Reference lists.
    db::Query workers;
    db::Query items;
    db::Query operationKinds; // edits accounts_dep.vid_oper through itself
    db::Query operations; // operations with at least one norm row, their count and lowest price

    // Piece-work records of one date for shift 1, 2, 3 and 4 (overtime).
    db::Query shift1Records, shift2Records, shift3Records, shift4Records;

    // The monthly timesheet rows of shifts 1, 2, 3 for one month.
    db::Query shift1MonthRows, shift2MonthRows, shift3MonthRows;

    // The decimal separator of the version row (ver.delim), as the version gate read it; empty
    // until it first runs. Values reach the server as parameters with a point whatever it says.
    QString decimalDelimiter;

    // The records of one shift (1..4; any other value the records of shift 1).
    db::Query& shiftRecords(int shift);
    // The monthly rows of one shift (1..3).
    db::Query& shiftMonthRows(int shift);
};

// Statement texts of the module, kept beside it so tests and benchmarks run the very same text.
namespace sql {
extern const QStringList firstShiftRecords; // shift 1, ordered by name, item, operation, product kind and colour
QStringList otherShiftRecords(int shift); // shifts 2 .. 4, ordered by name
QStringList shiftMonthRows(int shift); // shifts 1 .. 3
extern const QStringList operations;
} // namespace sql

} // namespace app
