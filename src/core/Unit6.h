#pragma once
// TDataModule6: the one connection and the database objects several windows share.
#include "core/Calendar.h"
#include "core/ReportServer.h"
#include "excel/Excel.h"
#include "platform/db/Command.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

namespace app {

class TDataModule6 {
public:
    TDataModule6();
    TDataModule6(const TDataModule6&) = delete;
    TDataModule6& operator=(const TDataModule6&) = delete;

    db::Connection ADO_DB;
    // The plant's read-only standby for heavy reading (REPORTSERVER= in the connection string),
    // and what points the windows' reading queries at it; unused while none is named.
    db::Connection ADO_Report;
    ReportServer Reports{ADO_DB, ADO_Report};

    // A window's reading queries read on the standby, its caption tells when they cannot (see
    // ReportServer); one line in the window's constructor: dm.readOnStandby(this, {&Query1}).
    void readOnStandby(QWidget* window, std::initializer_list<db::Query*> queries) { Reports.readOnStandby(window, queries); }

    // The production calendar every window asks which days are off (read through ADO_DB).
    ProductionCalendar Calendar{ADO_DB};

    // Reference lists.
    db::Query Workers;
    db::Query Izdel;
    db::Query Vid_oper;    // edits accounts_dep.vid_oper through itself
    db::Query Oper;        // operations with at least one norm row, their count and lowest price

    // Piece-work records of one date for shift 1, 2, 3 and 4 (overtime).
    db::Query Smena1, Smena2, Smena3, Smena4;

    // Shift-time timesheets of shifts 1, 2, 3 for one month.
    db::Query H_Tabel_1, H_Tabel_2, H_Tabel_3;

    // Fixed commands on operations.
    db::Command Oper_ins, Oper_ed, Oper_del;

    // General-purpose holders: each caller writes its whole statement before each use.
    db::Query Control;
    db::Command DelSmena, H_Tabel_ins, SQL_exec;

    // The spreadsheet handle the operations list and the reports window share for the life of the program.
    ExcelHandle ExcelApp;

    // Decimal separator the database expects in numbers written into statement text;
    // copied from ver.delim by the version gate, empty until it first runs.
    QString DecimalDelimiter;

    // Runs a count statement (one column "cnt") in Control; when it counts more than 0 shows
    // `message` ("Ошибка", stop icon) and answers true.
    bool CheckDuplicate(const QString& statement, const QString& message);

    // Replaces the first "," (or, when there is none, the first ".") by DecimalDelimiter.
    QString FixDecimalSeparator(const QString& text) const;

    // The list of one shift (1..4; any other value the list of shift 1).
    db::Query& shiftList(int shift);
};

// Statement texts of the module, kept beside it so tests and benchmarks run the very same text.
namespace sql {
extern const QStringList Smena1;
QStringList smenaOther(int shift);  // Smena2 .. Smena4
QStringList hTabel(int shift);      // H_Tabel_1 .. H_Tabel_3
extern const QStringList Oper;
} // namespace sql

} // namespace app
