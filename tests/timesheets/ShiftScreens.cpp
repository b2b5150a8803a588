// A picture of the shift-time timesheet for docs/, on the demo plant's month with the most filled
// days of shifts (nothing is saved).
//   timesheet_screens "<ODBC-style connection string>" docs
#include "app/Unit1.h"
#include "core/Forms.h"
#include "core/Unit6.h"
#include "platform/db/Query.h"
#include "platform/ui/Modal.h"
#include "timesheets/Unit19.h"

#include "support/Screens.h"

#include <QApplication>
#include <cstdio>

using namespace app;

int main(int argc, char** argv)
{
    return screens::run(argc, argv, [](Forms& f) {
        db::Query busiest(&f.dm().ADO_DB);
        QString days;
        for (int d = 1; d <= 31; ++d) days += QStringLiteral("%1d%2").arg(d > 1 ? QStringLiteral(",") : QString()).arg(d);
        busiest.setSql(QStringLiteral("select year, month from accounts_dep.h_tabel where smena between 1 and 3 group by year, month"
                                      " order by sum(num_nonnulls(%1)) desc, year desc, month desc limit 1").arg(days));
        busiest.open();
        if (busiest.isEmpty()) {
            std::fprintf(stderr, "no shift rows in this database\n");
            return 1;
        }
        f.form1()->DateT->setDate(QDate(busiest.fieldByName(QStringLiteral("year")).asInt(), busiest.fieldByName(QStringLiteral("month")).asInt(), 15));

        ui::ModalScript script;
        script.then([&](QDialog* window) {
            QApplication::processEvents();
            TForm19* w = f.form19();
            if (w->DBGrid1->query()->recordCount() > 2) w->DBGrid1->query()->setRecNo(3);
            screens::save(window, "shift-timesheet");
            window->close();
        });
        f.form1()->N13->trigger();
        return 0;
    });
}
