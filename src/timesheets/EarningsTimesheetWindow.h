#pragma once
// EarningsTimesheetWindow: the monthly timesheet per worker with earnings, of one of four kinds
// chosen by the work window's command: piece-work, auxiliary works, average-piecework works and the
// general timesheet. Hours per day, total hours, total pay, pay per hour and the month's four money
// totals; rebuilds the month's rows of hourly works and exports the shown timesheet.
#include "platform/db/Query.h"
#include "ui_EarningsTimesheetWindow.h"

#include "platform/ui/Window.h"

#include <QDialog>
#include <QStringList>

namespace app {

class Desktop;

// The four timesheets by worker.
enum class EarningsKind {
    PieceWork, // "Табель сделка"
    Auxiliary, // "Табель хоз. работ" → "По людям"
    AveragePiecework, // "Табель ср. сдельная" → "По людям"
    General, // "Общий табель"
};

class EarningsTimesheetWindow : public ui::Window, public Ui::EarningsTimesheetWindow {
    Q_OBJECT
public:
    EarningsTimesheetWindow(Desktop& desktop, QWidget* parent = nullptr);

    // The four timesheets; parameters i_month, i_year and the period bounds d_date1 … d_date8.
    db::Query pieceworkRows, auxiliaryRows, averagePieceworkRows, generalRows;
    db::Query years; // the years to choose from
    db::Query totalAmount, pieceworkAmount, auxiliaryAmount, averagePieceworkAmount; // the footer totals, each a field "price"
    db::Query* shownRows = nullptr; // the kind's timesheet (what the grid shows)

    // The work window's commands: sets the kind, opens the month of today's date and shows the
    // window modally.
    void open(EarningsKind kind);
    EarningsKind kind() const { return kind_; }

    void activated() override;
    void monthChosen(); // a month or a year chosen
    void refresh(); // "Обновить"
    void rebuild(); // "Перестроить": the month's rows of hourly works
    void exportWorkbook(); // "Excel"
    void closed(); // the export button's caption back to "Excel"

    int month() const { return monthBox->currentIndex() + 1; }
    int year() const; // the year chosen in yearList

private:
    void showTotal(db::Query& q, QLabel* label);
    void recolourDays();
    Desktop& desktop;
    EarningsKind kind_ = EarningsKind::PieceWork;
};

namespace sql {
// The 31 day lines the timesheet statements share: the day's hours summed over the worker's rows.
QStringList timesheetDays();
extern const QStringList pieceworkRows, auxiliaryRows, averagePieceworkRows, generalRows;
extern const QString pieceworkAmount, auxiliaryAmount, averagePieceworkAmount, totalAmount;
// The years of the timesheet rows and, always, the year :this_year (today's): a year without rows
// yet is offered as well, so that its first month can be rebuilt.
extern const QString years;
} // namespace sql

// A field of the record as an export writes it: empty for null, numbers in the system's
// decimal form (as a spreadsheet user types them), fixed text without its trailing blanks.
QString exportText(const db::Query& q, int record, const QString& field);

} // namespace app
