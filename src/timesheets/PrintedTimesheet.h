#pragma once
// PrintedTimesheet: the printed monthly timesheet. A window that is never shown: it holds the monthly sums
// query monthSums and the report report over it, one line per worker with the hours of each day
// and the month's total. The shift-time timesheet sets the month, the title and previews it.
#include "platform/db/Query.h"
#include "platform/report/Report.h"
#include "platform/ui/Window.h"

#include <QStringList>

namespace app {

class Desktop;

class PrintedTimesheet : public ui::Window {
    Q_OBJECT
public:
    PrintedTimesheet(Desktop& desktop, QWidget* parent = nullptr);

    // The month's hours per worker and day, over every timesheet row of the month whatever its
    // shift or type; parameters mnth and yea (integers). A line per worker, not per name: two
    // workers of the same name print as two lines, each with their own hours.
    db::Query monthSums;
    // A4 landscape: the header band (title, day numbers, "Итого") on every page, a line per
    // worker, the page number at the foot; printed also when the month has no rows.
    report::Report report;
    // The report's title; its design text is "Данные за:", the caller writes the month into it.
    report::Item* title = nullptr;

private:
    Desktop& desktop;
};

namespace sql {
extern const QStringList monthSums;
}

// Lays the printed timesheet out over the monthly sums query; answers the title label.
// (PrintedTimesheet holds it; benchmarks build it over a query of their own.)
report::Item* layOutPrintedTimesheet(report::Report& rep, db::Query& hTabel);

// Columns of the printed timesheet in mm from the printable area's left edge.
namespace timesheet_print {
constexpr double fioWidth = 80;
constexpr double firstDay = 81;
constexpr double dayWidth = (265.0 - 81.0) / 31; // 31 day cells side by side up to the total
constexpr double total = 265;
constexpr double totalWidth = 12; // to the right edge of the printable area
} // namespace timesheet_print

} // namespace app
