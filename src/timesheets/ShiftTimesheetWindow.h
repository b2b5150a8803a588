#pragma once
// ShiftTimesheetWindow: the shift-time timesheet. For one month, the hours of every worker on every day in
// shift 1, 2 and 3, one tab each, from the monthly timesheet rows; rebuilds the month's shift rows
// from the records, exports the month's day sums to a workbook and previews the printed timesheet.
#include "export/WorkbookWriter.h"
#include "ui_ShiftTimesheetWindow.h"

#include "platform/ui/DataGrid.h"
#include "platform/ui/Window.h"

#include <QDate>
#include <QDialog>

class QAbstractButton;

namespace app {

class Desktop;
class DataModule;

class ShiftTimesheetWindow : public ui::Window, public Ui::ShiftTimesheetWindow {
    Q_OBJECT
public:
    ShiftTimesheetWindow(Desktop& desktop, QWidget* parent = nullptr);

    // From the work window ("Табель по сменам"): the month and year of its date, shown modally;
    // the three timesheet queries are closed when the window closes.
    void openFor(const QDate& date);

    int month() const { return monthBox->currentIndex() + 1; }
    int year() const { return yearBox->currentText().toInt(); }

    void activated() override;
    void monthChosen(); // month or year chosen: the three shifts' rows of that month
    void rebuild(); // "Перестроить"
    void exportWorkbook(); // "Excel"
    void refresh(); // "Обновить"
    void print(); // "Печать"

    // The cell drawing shared by the three grids: zero hours silver, a full day (8) bold, more
    // than a day bold on green; weekends red, days beyond the month's end unseen.
    void drawDayCell(ui::DataGrid* grid, int record, const ui::GridColumn& column, ui::CellStyle& style);

    // The workbook of the exports, kept for the life of the program.
    WorkbookWriter workbook;

private:
    ui::DataGrid* grid(int shift) const;
    void openShift(int shift);
    void colourDayColumns(ui::DataGrid* grid);
    Desktop& desktop;
    DataModule& dm;
};

// Writes the month's day sums (the open monthly sums query of the printed timesheet) into a new
// workbook on the handle, a line per row under the heading and the day numbers, with the row's
// total; days without hours stay blank. Shows the progress on the button (none without one) and
// at the end the workbook. False, with nothing written, when no workbook could be started.
bool exportMonthSums(db::Query& sums, const QString& heading, WorkbookWriter& workbook, QAbstractButton* button);

// Colours of the timesheet grids.
namespace timesheet_colours {
inline const QColor weekend{255, 0, 0};
inline const QColor silver{192, 192, 192};
inline const QColor overtime{192, 220, 192}; // more than a full day
inline const QColor total{225, 228, 255}; // the month's total column
} // namespace timesheet_colours

} // namespace app
