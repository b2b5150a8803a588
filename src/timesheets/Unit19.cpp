/*
 * Shows a month's timesheet in three grids, one per shift, each over its own data-module query.
 * Choosing a month or year reopens all three queries with that month and recolours their day
 * columns from the production calendar. Button5 rereads them at their current record. Button1
 * rebuilds the month's shift rows with a progress bar, closing the grids' queries first and
 * reopening them whether or not the rebuild succeeds. Button2 and Button6 fill the printed
 * timesheet's monthly sums query. One writes it to Excel through exportMonthSums; the other
 * previews the report, closing the query when the handler ends.
 */
#include "Unit19.h"

#include "core/Period.h"
#include "ShiftTimesheet.h"
#include "Unit15.h"
#include "core/Forms.h"
#include "core/Unit6.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Widgets.h"
#include "platform/ui/Modal.h"

#include <QAbstractButton>

namespace app {

namespace {


// d1 … d31
bool isDayColumn(const ui::GridColumn& c)
{
    // Accepts two- or three-character fields starting with "d" and a digit, e.g. "d1" or "d31";
    // "date1" is too long and "fio" fails the first test.
    return c.field.size() >= 2 && c.field.size() <= 3 && c.field[0] == u'd' && c.field[1].isDigit();
}

// Closes the query when the scope ends, however it ends.
struct Closing {
    // Holds the query by reference; its destructor closes it on any exit from the scope.
    db::Query& q;
    ~Closing() { q.close(); }
};

} // namespace

TForm19::TForm19(Forms& f, QWidget* parent) : ui::Form(parent), forms(f), dm(f.dm())
{
    setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    PB->hide();
    ComboBox2->addItems(timesheetYears(QDate::currentDate()));
    excel.setName(windowTitle());

    db::Query* sheets[] = {&dm.H_Tabel_1, &dm.H_Tabel_2, &dm.H_Tabel_3};
    dm.readOnStandby(this, {sheets[0], sheets[1], sheets[2]});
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
        // The hook passes its own grid, so one drawing method serves all three.
        g->setDrawCellHook([this, g](int r, const ui::GridColumn& c, ui::CellStyle& s) { DBGrid1DrawColumnCell(g, r, c, s); });
    }

    ui::on(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    ui::on(ComboBox2, &QComboBox::activated, this, [this] { ComboBox1Change(); });
    ui::on(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    ui::on(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    ui::on(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    ui::on(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    ui::on(Button4, &QPushButton::clicked, this, [this] { reject(); });
}

// Shifts 2 and 3 have their own grids; any other number, 1 included, gives DBGrid1.
ui::DataGrid* TForm19::grid(int shift) const
{
    switch (shift) {
    case 2: return DBGrid2;
    case 3: return DBGrid3;
    default: return DBGrid1;
    }
}

void TForm19::OpenFor(const QDate& date)
{
    ComboBox1->setCurrentIndex(date.month() - 1);
    // the list runs to next year; a program left running over the new year gets it on opening
    ui::chooseYear(ComboBox2, timesheetYears(QDate::currentDate()), date.year());
    dm.Calendar.forget();   // an edit of the calendar since, here or on another workstation
    ComboBox1Change();
    ui::showModal(this);
    // Runs after the modal window closes, so the shift queries are not left open.
    dm.H_Tabel_1.close();
    dm.H_Tabel_2.close();
    dm.H_Tabel_3.close();
}

// Puts the caption back to "Excel" each time the window becomes active; Button2 is the button
// exportMonthSums is given for its progress.
void TForm19::FormActivate() { Button2->setText(QStringLiteral("Excel")); }

void TForm19::openShift(int shift)
{
    db::Query& q = *grid(shift)->query();
    // The query is closed before its parameters change. date1 and date2 are midnight of the
    // month's first and last day.
    q.close();
    q.paramByName(QStringLiteral("mnth")).setAsInteger(month());
    q.paramByName(QStringLiteral("yea")).setAsInteger(year());
    q.paramByName(QStringLiteral("date1")).setAsDateTime(QDateTime(monthFirstDay(month(), year()), QTime(0, 0)));
    q.paramByName(QStringLiteral("date2")).setAsDateTime(QDateTime(monthEndDay(month(), year()), QTime(0, 0)));
    q.open();
}

void TForm19::ComboBox1Change()
{
    LabelNorm->setText(normText(dm.Calendar.norm(year(), month())));
    for (int shift = 1; shift <= 3; ++shift) {
        openShift(shift);
        colourDayColumns(grid(shift));
    }
}

void TForm19::colourDayColumns(ui::DataGrid* g)
{
    const QDate first = monthFirstDay(month(), year());
    ProductionCalendar& calendar = dm.Calendar;
    const int days = first.daysInMonth();
    // All 31 day columns are visited. For February 2023 (28 days), d29 to d31 become read-only,
    // with their text in the background colour and a silver title. Days the calendar marks as off
    // get the weekend colour.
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

// Styles day cells by value, read with strtol from the raw cell text; a missing field or null cell
// counts as 0. Zero is hidden in read-only columns and silver in other working-day columns.
// Exactly 8 is bold, keeping the weekend colour where set. Above 8 is bold on the overtime
// background. Other values keep the column's style.
void TForm19::DBGrid1DrawColumnCell(ui::DataGrid* g, int record, const ui::GridColumn& column, ui::CellStyle& style)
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

void TForm19::Button5Click()
{
    for (int shift = 1; shift <= 3; ++shift) {
        db::Query& q = *grid(shift)->query();
        // Each shift query is reopened at its current record number.
        q.reopenAt(q.recNo());
    }
}

void TForm19::Button1Click()
{
    ui::Hourglass wait;
    // The grids' queries are closed before the rebuild rewrites their rows. The bar runs from 1 to
    // 3, and the callback's steps 1 and 2 move it to 2 and 3.
    for (int shift = 1; shift <= 3; ++shift) grid(shift)->query()->close();
    // two steps: the month's old rows gone, the new ones written
    PB->setRange(1, 3);
    PB->setValue(1);
    PB->show();
    PB->repaint();
    try {
        rebuildShiftMonth(dm.ADO_DB, month(), year(), [this](int step) {
            PB->setValue(1 + step);
            PB->repaint();
        });
    } catch (...) {
        // nothing of the rebuild stays: the rows as they were come back into view
        PB->hide();
        for (int shift = 1; shift <= 3; ++shift) {
            // Each reopen is tried on its own so one failure doesn't stop the rest; the original
            // error is then rethrown to the caller.
            try {
                grid(shift)->query()->open();
            } catch (...) {
            }
        }
        throw;
    }
    for (int shift = 1; shift <= 3; ++shift) grid(shift)->query()->open();
    PB->hide();
}

void TForm19::Button2Click()
{
    ui::Hourglass wait;
    // The sums query takes only month and year. Closing is made after open, so the query is closed
    // once the export returns or throws.
    db::Query& sums = forms.form15()->H_Tabel;
    sums.close();
    sums.paramByName(QStringLiteral("mnth")).setAsInteger(month());
    sums.paramByName(QStringLiteral("yea")).setAsInteger(year());
    sums.open();
    Closing closing{sums};
    // The heading is the month's name and the year as shown, e.g. "Март 2024".
    exportMonthSums(sums, ComboBox1->currentText() + u' ' + ComboBox2->currentText(), excel, Button2);
}

void TForm19::Button6Click()
{
    TForm15* printed = forms.form15();
    db::Query& sums = printed->H_Tabel;
    sums.close();
    sums.paramByName(QStringLiteral("mnth")).setAsInteger(month());
    sums.paramByName(QStringLiteral("yea")).setAsInteger(year());
    Closing closing{sums};
    // The same text, e.g. "Март 2024 г.", goes into the title label and the preview title.
    const QString shown = ComboBox1->currentText() + u' ' + ComboBox2->currentText() + QStringLiteral(" г.");
    {
        ui::Hourglass wait;
        sums.open();
        printed->QRLabel33->text = shown;
        printed->QuickRep1.title = QStringLiteral("Табель за ") + shown;   // the preview says what it shows
    }
    // Previews outside the hourglass; the query is closed when the handler ends.
    printed->QuickRep1.preview(this);
}

// Returns false only when Excel could not be opened. Row 1 holds the heading; row 2 holds the name
// column, days 1 to 31 in columns 2 to 32, and the total in column 33. Record r goes to row r + 3.
bool exportMonthSums(db::Query& sums, const QString& heading, ExcelHandle& excel, QAbstractButton* button)
{
    if (ExcelOpen(QString(), excel) == -1) return false;
    ExcelSetVisible(false, excel);
    const int total = sums.recordCount();
    ExcelProgress progress(button, total);

    ExcelWriteCell(1, 1, 1, heading, true, true, true, excel);
    ExcelWriteCell(1, 1, 2, QStringLiteral("Фамилия И.О."), true, true, true, excel);
    for (int d = 1; d <= 31; ++d) ExcelWriteCell(1, d + 1, 2, QString::number(d), false, true, true, excel);
    ExcelWriteCell(1, 33, 2, QStringLiteral("Итого"), true, true, true, excel);

    const int fio = sums.fieldIndex(QStringLiteral("fio"));
    int days[31];
    // Field indices of sd1 to sd31 are looked up once, not per record.
    for (int d = 1; d <= 31; ++d) days[d - 1] = sums.fieldIndex(QStringLiteral("sd%1").arg(d));
    for (int r = 0; r < total; ++r) {
        const int row = r + 3;
        ExcelWriteCell(1, 1, row, sums.text(r, fio), true, true, false, excel);
        // The total is summed from the cells' text in 64 bits, e.g. 8 hours on 20 days gives 160.
        // Each day cell is written exactly as read.
        qint64 month = 0;
        for (int d = 1; d <= 31; ++d) {
            const char* cell = sums.cell(r, days[d - 1]);
            if (!cell) continue;   // no hours that day: the cell stays blank
            month += std::strtoll(cell, nullptr, 10);
            ExcelWriteCell(1, d + 1, row, QString::fromLatin1(cell), false, true, false, excel);
        }
        ExcelWriteCell(1, 33, row, QString::number(month), false, true, false, excel);
        // Progress advances once per record written.
        progress.step(r + 1);
    }
    ExcelSetVisible(true, excel);
    return true;
}

} // namespace app
