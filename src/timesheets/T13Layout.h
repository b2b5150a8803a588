#pragma once
// The unified form Т-13 laid out as the report engine prints it (A4 landscape) and as a workbook of
// the same cells, from the lines of a month (T13.h). Columns of the form, left to right:
//   1 number in order; 2 name and position (each wraps in its cell); 3 personnel number;
//   4 the days: four rows a worker — codes and hours of the 1st to the 15th (and "X"), codes and
//     hours of the 16th to the month's end (days the month lacks "X");
//   5 worked in each half of the month (days over hours); 6 worked in the month (days, hours);
//   7–9 pay data by kinds (code of the pay kind, account, days (hours)): the plant's codes of the day,
//     night, overtime and day-off hours, as set, empty until set;
//   10–13 absences by reason (code, days, twice): the month's absences and НН days by code.
// Signatures at the foot, the page number on every page; the column heads again on every page, and
// a worker's four rows never split between pages, in print and in the workbook.
#include "core/T13.h"

#include <vector>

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

// Lays the forms out over `query` (one row per worker, t13Statement) whose rows `lines` describe, in
// the same order: each form (T13Header::forms, a department's) begins a page, repeats its column
// heads on its pages and numbers them from 1; its head signs it; a corrective one lists what it
// changes (the first kT13ChangesShown, then how many more). The lines and the header are read when
// the report is prepared: they must outlive the report, and may change between one preparing and
// the next.
constexpr int kT13ChangesShown = 40;
void layOutT13(report::Report& rep, db::Query& query, const std::vector<T13Line>& lines, const T13Header& header);

// The same forms in the workbook, one sheet each (named after its department), each fitted to one
// page wide; returns the number of sheets.
int writeT13(sheet::Workbook& wb, const std::vector<T13Line>& lines, const T13Header& header);

// The first row of its sheet a worker's four rows start at (numbering from 0 within his form).
int t13WorkbookRow(int worker);
// The workbook columns of the form's columns (1-based): day d (1–31) of its half, and the others.
int t13WorkbookDayColumn(int day);
namespace t13col {
constexpr int Number = 1, Name = 2, PersonnelNo = 3, FirstDay = 4, Half = 20, Month = 21, PayCode = 22, PayAccount = 23, PayHours = 24,
              PayCode2 = 25, PayAccount2 = 26, PayHours2 = 27, AbsenceCode = 28, AbsenceDays = 29, AbsenceCode2 = 30, AbsenceDays2 = 31;
}

} // namespace app
