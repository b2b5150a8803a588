#include "ShiftTimesheetWindow.h"

#include "core/Period.h"
#include "core/ShiftRows.h"
#include "PrintedTimesheet.h"
#include "desktop/Desktop.h"
#include "desktop/Refusals.h"
#include "core/ClosedMonths.h"
#include "platform/ui/Dialogs.h"
#include "desktop/StandbyNote.h"
#include "core/DataModule.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Widgets.h"
#include "platform/ui/Modal.h"

#include <QAbstractButton>

namespace app {

// Made when first asked for (desktop/Desktop.h).
static const WindowRegistration<ShiftTimesheetWindow> registration;

namespace {


// d1 … d31
bool isDayColumn(const ui::GridColumn& c)
{
    return c.field.size() >= 2 && c.field.size() <= 3 && c.field[0] == u'd' && c.field[1].isDigit();
}

// Closes the query when the scope ends, however it ends.
struct Closing {
    db::Query& q;
    ~Closing() { q.close(); }
};

} // namespace

ShiftTimesheetWindow::ShiftTimesheetWindow(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d), dm(d.dm())
{
    setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    progressBar->hide();
    yearBox->addItems(timesheetYears(QDate::currentDate()));
    workbook.setName(windowTitle());

    db::Query* sheets[] = {&dm.shift1MonthRows, &dm.shift2MonthRows, &dm.shift3MonthRows};
    readOnStandby(dm, this, {sheets[0], sheets[1], sheets[2]});
    for (int shift = 1; shift <= 3; ++shift) {
        ui::DataGrid* g = grid(shift);
        std::vector<ui::GridColumn> cols;
        ui::GridColumn fio{QStringLiteral("fio"), QStringLiteral("Фамилия И. О.")};
        fio.width = 245;
        cols.push_back(fio);
        for (ui::GridColumn& d : ui::dayColumns(27)) cols.push_back(d);
        ui::GridColumn summ{QStringLiteral("summ"), QStringLiteral("Итого"), Qt::AlignCenter};
        summ.bold = true;
        summ.background = timesheet_colours::total;
        summ.width = 50;
        cols.push_back(summ);
        g->setColumns(std::move(cols));
        g->setTitlesBoldCentered(true);
        g->setQuery(sheets[shift - 1]);
        g->setDrawCellHook([this, g](int r, const ui::GridColumn& c, ui::CellStyle& s) { drawDayCell(g, r, c, s); });
    }

    ui::on(monthBox, &QComboBox::activated, this, [this] { monthChosen(); });
    ui::on(yearBox, &QComboBox::activated, this, [this] { monthChosen(); });
    ui::on(rebuildButton, &QPushButton::clicked, this, [this] { rebuild(); });
    ui::on(exportButton, &QPushButton::clicked, this, [this] { exportWorkbook(); });
    ui::on(refreshButton, &QPushButton::clicked, this, [this] { refresh(); });
    ui::on(printButton, &QPushButton::clicked, this, [this] { print(); });
    ui::on(exitButton, &QPushButton::clicked, this, [this] { reject(); });
}

ui::DataGrid* ShiftTimesheetWindow::grid(int shift) const
{
    switch (shift) {
    case 2:
        return shift2Grid;
    case 3:
        return shift3Grid;
    default:
        return shift1Grid;
    }
}

void ShiftTimesheetWindow::openFor(const QDate& date)
{
    monthBox->setCurrentIndex(date.month() - 1);
    // the list runs to next year; a program left running over the new year gets it on opening
    ui::chooseYear(yearBox, timesheetYears(QDate::currentDate()), date.year());
    dm.calendar.forget(); // an edit of the calendar since, here or on another workstation
    monthChosen();
    ui::showModal(this);
    dm.shift1MonthRows.close();
    dm.shift2MonthRows.close();
    dm.shift3MonthRows.close();
}

void ShiftTimesheetWindow::activated() { exportButton->setText(QStringLiteral("Excel")); }

void ShiftTimesheetWindow::openShift(int shift)
{
    db::Query& q = *grid(shift)->query();
    q.close();
    q.paramByName(QStringLiteral("mnth")).setAsInteger(month());
    q.paramByName(QStringLiteral("yea")).setAsInteger(year());
    q.paramByName(QStringLiteral("date1")).setAsDateTime(QDateTime(monthFirstDay(month(), year()), QTime(0, 0)));
    q.paramByName(QStringLiteral("date2")).setAsDateTime(QDateTime(monthEndDay(month(), year()), QTime(0, 0)));
    q.open();
}

void ShiftTimesheetWindow::monthChosen()
{
    normLabel->setText(normText(dm.calendar.norm(year(), month())));
    for (int shift = 1; shift <= 3; ++shift) {
        openShift(shift);
        colourDayColumns(grid(shift));
    }
}

void ShiftTimesheetWindow::colourDayColumns(ui::DataGrid* g)
{
    const QDate first = monthFirstDay(month(), year());
    ProductionCalendar& calendar = dm.calendar;
    const int days = first.daysInMonth();
    for (int d = 1; d <= 31; ++d) {
        ui::GridColumn& c = g->column(g->columnIndex(QStringLiteral("d%1").arg(d)));
        if (d <= days) {
            const bool dayOff = calendar.isDayOff(first.addDays(d - 1));
            c.textColor = c.titleColor = dayOff ? timesheet_colours::weekend : QColor();
            c.editable = true;
        } else {
            // beyond the month's end: read-only, the values unseen, the title grey
            c.editable = false;
            c.textColor = g->palette().color(QPalette::Base);
            c.titleColor = timesheet_colours::silver;
        }
    }
    g->refreshColumns();
}

void ShiftTimesheetWindow::drawDayCell(ui::DataGrid* g, int record, const ui::GridColumn& column, ui::CellStyle& style)
{
    if (!isDayColumn(column)) return;
    const db::Query* q = g->query();
    const int f = q->fieldIndex(column.field);
    const char* cell = f < 0 ? nullptr : q->cell(record, f);
    const long v = cell ? std::strtol(cell, nullptr, 10) : 0;
    const bool red = column.textColor == timesheet_colours::weekend;
    if (v == 0) {
        if (!column.editable) style.text = g->palette().color(QPalette::Base);
        else if (!red) style.text = timesheet_colours::silver;
    } else if (v == 8) {
        style.bold = true;
        if (!red) style.text = g->palette().color(QPalette::Text);
    } else if (v > 8) {
        style.bold = true;
        style.background = timesheet_colours::overtime;
    }
}

void ShiftTimesheetWindow::refresh()
{
    for (int shift = 1; shift <= 3; ++shift) {
        db::Query& q = *grid(shift)->query();
        q.reopenAt(q.recNo());
    }
}

void ShiftTimesheetWindow::rebuild()
{
    if (refusedInClosedMonth(dm.connection, {QDate(year(), month(), 1)})) return;
    ui::Hourglass wait;
    for (int shift = 1; shift <= 3; ++shift) grid(shift)->query()->close();
    // two steps: the month's old rows gone, the new ones written
    progressBar->setRange(1, 3);
    progressBar->setValue(1);
    progressBar->show();
    progressBar->repaint();
    try {
        rebuildShiftMonth(dm.connection, month(), year(), [this](int step) {
            progressBar->setValue(1 + step);
            progressBar->repaint();
        });
    } catch (...) {
        // nothing of the rebuild stays: the rows as they were come back into view
        progressBar->hide();
        for (int shift = 1; shift <= 3; ++shift) {
            try {
                grid(shift)->query()->open();
            } catch (...) {}
        }
        throw;
    }
    for (int shift = 1; shift <= 3; ++shift) grid(shift)->query()->open();
    progressBar->hide();
}

void ShiftTimesheetWindow::exportWorkbook()
{
    ui::Hourglass wait;
    db::Query& sums = desktop.window<PrintedTimesheet>()->monthSums;
    sums.close();
    sums.paramByName(QStringLiteral("mnth")).setAsInteger(month());
    sums.paramByName(QStringLiteral("yea")).setAsInteger(year());
    sums.open();
    Closing closing{sums};
    exportMonthSums(sums, monthBox->currentText() + u' ' + yearBox->currentText(), workbook, exportButton);
}

void ShiftTimesheetWindow::print()
{
    PrintedTimesheet* printed = desktop.window<PrintedTimesheet>();
    db::Query& sums = printed->monthSums;
    sums.close();
    sums.paramByName(QStringLiteral("mnth")).setAsInteger(month());
    sums.paramByName(QStringLiteral("yea")).setAsInteger(year());
    Closing closing{sums};
    const QString shown = monthBox->currentText() + u' ' + yearBox->currentText() + QStringLiteral(" г.");
    {
        ui::Hourglass wait;
        sums.open();
        printed->title->text = shown;
        printed->report.title = QStringLiteral("Табель за ") + shown; // the preview says what it shows
    }
    printed->report.preview(this);
}

bool exportMonthSums(db::Query& sums, const QString& heading, WorkbookWriter& workbook, QAbstractButton* button)
{
    if (!workbook.open()) return false;
    const int total = sums.recordCount();
    ExportProgress progress(button, total);

    workbook.write(1, 1, heading, {.asText = true, .autoFit = true, .bold = true});
    workbook.write(1, 2, QStringLiteral("Фамилия И.О."), {.asText = true, .autoFit = true, .bold = true});
    for (int d = 1; d <= 31; ++d) workbook.write(d + 1, 2, QString::number(d), {.autoFit = true, .bold = true});
    workbook.write(33, 2, QStringLiteral("Итого"), {.asText = true, .autoFit = true, .bold = true});

    const int fio = sums.fieldIndex(QStringLiteral("fio"));
    int days[31];
    for (int d = 1; d <= 31; ++d) days[d - 1] = sums.fieldIndex(QStringLiteral("sd%1").arg(d));
    for (int r = 0; r < total; ++r) {
        const int row = r + 3;
        workbook.write(1, row, sums.text(r, fio), {.asText = true, .autoFit = true});
        qint64 month = 0;
        for (int d = 1; d <= 31; ++d) {
            const char* cell = sums.cell(r, days[d - 1]);
            if (!cell) continue; // no hours that day: the cell stays blank
            month += std::strtoll(cell, nullptr, 10);
            workbook.write(d + 1, row, QString::fromLatin1(cell), {.autoFit = true});
        }
        workbook.write(33, row, QString::number(month), {.autoFit = true});
        progress.step(r + 1);
    }
    workbook.show();
    return true;
}

} // namespace app
