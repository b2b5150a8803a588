// A picture of the shift-time timesheet for docs/, on the demo plant's month with the most filled
// days of shifts (nothing is saved).
//   timesheet_screens "<ODBC-style connection string>" docs
#include "app/WorkWindow.h"
#include "desktop/Desktop.h"
#include "core/DataModule.h"
#include "platform/db/Query.h"
#include "platform/ui/Modal.h"
#include "timesheets/ShiftTimesheetWindow.h"

#include "support/Screens.h"

#include <QApplication>
#include <cstdio>

using namespace app;

int main(int argc, char** argv)
{
    return screens::run(argc, argv, [](Desktop& desktop) {
        db::Query busiest(&desktop.dm().connection);
        QString days;
        for (int d = 1; d <= 31; ++d) days += QStringLiteral("%1d%2").arg(d > 1 ? QStringLiteral(",") : QString()).arg(d);
        busiest.setSql(QStringLiteral("select year, month from accounts_dep.h_tabel where smena between 1 and 3 group by year, month"
                                      " order by sum(num_nonnulls(%1)) desc, year desc, month desc limit 1")
                           .arg(days));
        busiest.open();
        if (busiest.isEmpty()) {
            std::fprintf(stderr, "no shift rows in this database\n");
            return 1;
        }
        desktop.window<WorkWindow>()->datePicker->setDate(
            QDate(busiest.fieldByName(QStringLiteral("year")).asInt(), busiest.fieldByName(QStringLiteral("month")).asInt(), 15));

        ui::ModalScript script;
        script.then([&](QDialog* window) {
            QApplication::processEvents();
            ShiftTimesheetWindow* w = desktop.window<ShiftTimesheetWindow>();
            if (w->shift1Grid->query()->recordCount() > 2) w->shift1Grid->query()->setRecNo(3);
            screens::save(window, "shift-timesheet");
            window->close();
        });
        desktop.window<WorkWindow>()->shiftTimesheetAction->trigger();
        return 0;
    });
}
