#pragma once
// The month's pay sheet: one line per worker with what the month earned, for the payroll clerk.
// Its figures are the detailed report by workers' worker footers for the same period: piece-work
// hours and earnings (the report's rows, each rounded to the kopeck as the report rounds them,
// added up), the hourly-paid works by kind and day or night with their hours and amounts, the
// total and the total without the coefficient р/к (each line's to the kopeck, the totals the lines
// added up: the same rule as the report's). Workers with hourly works alone (whom the
// detailed report, made of shift records, has no footer for) get their line too, so the sheet's
// totals are the report's grand totals. Apart from any window, so the window, tests and the
// benchmark share it.
#include <QDate>
#include <QString>

namespace db {
class Query;
}
namespace report {
class Report;
}
namespace sheet {
class Workbook;
}

namespace app {

// One worker's line, by name. Parameters :from and :to (the period, the end excluded), set by
// setPayPeriod. Columns: w_id, fio, tab_no, piece_h, piece_sum, aux_day_h, aux_day, aux_night_h,
// aux_night, avg_day_h, avg_day, avg_night_h, avg_night, total_h, total, and net, the total without
// р/к to the kopeck (round(total / 1.2, 2), as netOfCoefficient); the totals line adds the lines.
QString paySheetStatement();
void setPayPeriod(db::Query& q, const QDate& from, const QDate& to);

// The money columns and the hours columns of a line, in the sheet's order.
extern const char* const kPayMoney[];     // piece_sum … avg_night, total
extern const char* const kPayHours[];     // piece_h … avg_night_h, total_h
constexpr int kPayKinds = 6;              // piece, aux day, aux night, avg day, avg night, total

// A4 landscape over the open statement: a line per worker, the totals line, the page number.
void layOutPaySheet(report::Report& rep, db::Query& query, const QString* title);

// The same on sheet 1; returns the row after the totals.
int writePaySheet(sheet::Workbook& wb, db::Query& query, const QString& title);

} // namespace app
