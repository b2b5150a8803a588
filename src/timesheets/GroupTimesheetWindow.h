#pragma once
// GroupTimesheetWindow: the monthly timesheet of auxiliary works or of average-piecework works by
// nomenclature group: one section per group with a row per worker and day or night, the group's
// pay under "ИТОГО:"; exported with group totals and the grand total.
#include "core/HourlyKinds.h"
#include "platform/db/Query.h"
#include "ui_GroupTimesheetWindow.h"

#include "platform/ui/Window.h"

#include <QDialog>
#include <QStringList>

namespace app {

class Desktop;

class GroupTimesheetWindow : public ui::Window, public Ui::GroupTimesheetWindow {
    Q_OBJECT
public:
    GroupTimesheetWindow(Desktop& desktop, QWidget* parent = nullptr);

    // The group timesheets; parameters i_month, i_year and the period bounds d_date1 … d_date8.
    db::Query averagePieceworkRows, auxiliaryRows;
    db::Query years;
    db::Query* shownRows = nullptr; // the mode's timesheet (what the grid shows and the export walks)

    // The work window's commands "По номенклатуре" of "Табель хоз. работ" and "Табель ср. сдельная":
    // the kind's timesheet of today's month, shown modally.
    void open(HourlyWorkKind kind);
    HourlyWorkKind kind() const { return kind_; }

    void monthChosen(); // a month or a year chosen
    void refresh(); // "Обновить"
    void exportWorkbook(); // "Excel"

    int month() const { return monthBox->currentIndex() + 1; }
    int year() const;

private:
    void recolourDays();
    Desktop& desktop;
    HourlyWorkKind kind_ = HourlyWorkKind::Auxiliary;
};

namespace sql {
QStringList rowsByGroup(HourlyWorkKind kind); // auxiliaryRows, averagePieceworkRows
}

} // namespace app
