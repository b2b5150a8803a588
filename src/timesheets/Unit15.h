#pragma once
// TForm15: the printed monthly timesheet. A window that is never shown: it holds the monthly sums
// query H_Tabel and the report QuickRep1 over it, one line per worker with the hours of each day
// and the month's total. The shift-time timesheet sets the month, the title and previews it.
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/ui/Form.h"

#include <QStringList>

namespace app {

class Forms;

class TForm15 : public ui::Form {
    Q_OBJECT
public:
    TForm15(Forms& forms, QWidget* parent = nullptr);

    // The month's hours per worker and day, over every timesheet row of the month whatever its
    // shift or type; parameters mnth and yea (integers). A line per worker, not per name: two
    // workers of the same name print as two lines, each with their own hours.
    db::Query H_Tabel;
    // A4 landscape: the header band (title, day numbers, "Итого") on every page, a line per
    // worker, the page number at the foot; printed also when the month has no rows.
    report::Report QuickRep1;
    // The report's title; its design text is "Данные за:", the caller writes the month into it.
    report::Item* QRLabel33 = nullptr;

private:
    Forms& forms;
};

namespace sql {
extern const QStringList H_Tabel;
}

// Lays the printed timesheet out over the monthly sums query; answers the title label.
// (TForm15 holds it; benchmarks build it over a query of their own.)
report::Item* layOutPrintedTimesheet(report::Report& rep, db::Query& hTabel);

// Columns of the printed timesheet in mm from the printable area's left edge.
namespace timesheet_print {
constexpr double fioWidth = 80;
constexpr double firstDay = 81;
constexpr double dayWidth = (265.0 - 81.0) / 31;   // 31 day cells side by side up to the total
constexpr double total = 265;
constexpr double totalWidth = 12;                  // to the right edge of the printable area
} // namespace timesheet_print

} // namespace app
