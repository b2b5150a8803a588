#pragma once
// What the two timesheets of hourly works (by worker, EarningsTimesheetWindow; by nomenclature group, GroupTimesheetWindow)
// share: the month and year they show, their statements' parameters and their columns.
#include "platform/ui/DataGrid.h"

#include <QHeaderView>
#include <QString>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

class QComboBox;

namespace db {
class Connection;
class Query;
} // namespace db

namespace ui {
class LookupList;
}

namespace app {

// Each statement on the connection with its text; its d_date… parameters are dates, the others
// whole numbers.
void prepareMonthStatements(db::Connection* c, std::initializer_list<std::pair<db::Query*, QString>> statements);

// The window opens on today's month: the month list on it without a change signal, the year list
// filled from `years` (its parameter this_year brings this year in) and on this year, then
// `refresh`, whose failure is shown and leaves the window to open all the same.
void openOnThisMonth(QComboBox* month, ui::LookupList* year, db::Query& years, const std::function<void()>& refresh);

// The year chosen; this year while none is.
int chosenYear(const ui::LookupList* year);

// The month's parameters a statement has: i_month, i_year, and the bounds d_date1 … d_date8 (odd:
// the first day after the month, even: its first day).
void setMonthParams(db::Query& q, int month, int year);

// `leading`, then the day columns d1 … d31, then the totals "Итого (р.)", "Итого (ч.)" and
// "Час (р.)" on their own background.
std::vector<ui::GridColumn> withDaysAndTotals(std::vector<ui::GridColumn> leading);

// The columns on a timesheet grid (a DataGrid or a GroupGrid): day columns may be narrower than
// the header's own minimum, two-digit hours are never elided, titles bold and centred.
template <class Grid>
void showTimesheetColumns(Grid* grid, const std::vector<ui::GridColumn>& columns)
{
    grid->horizontalHeader()->setMinimumSectionSize(16);
    grid->setTextElideMode(Qt::ElideNone);
    grid->setColumns(columns);
    grid->setTitlesBoldCentered(true);
}

} // namespace app
