// The picture of the timesheet check for docs/: the demo plant's busiest month, with a few of its
// day cells put out of step inside a transaction that is rolled back (nothing is saved).
//   check_screens "<ODBC-style connection string>" docs
#include "desktop/Desktop.h"
#include "core/DataModule.h"
#include "timesheets/TimesheetCheckWindow.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include "support/Screens.h"

#include <cstdio>

using namespace app;

int main(int argc, char** argv)
{
    return screens::run(argc, argv, [](Desktop& desktop) {
        db::Connection& c = desktop.dm().connection;

        db::Query busiest(&c);
        busiest.setSql(QStringLiteral(
            "select year, month from accounts_dep.h_tabel group by year, month order by count(*) desc, year desc, month desc limit 1"));
        busiest.open();
        if (busiest.isEmpty()) {
            std::fprintf(stderr, "no timesheet in this database\n");
            return 1;
        }
        const int year = busiest.fieldByName(QStringLiteral("year")).asInteger(),
                  month = busiest.fieldByName(QStringLiteral("month")).asInteger();
        busiest.close();

        db::Transaction tx(c); // never committed
        const QString m = QStringLiteral(" month=%1 and year=%2").arg(month).arg(year);
        // a shift cell drifted, a day without records filled, an hourly-work row lost
        c.execute(
            QStringLiteral(
                "update accounts_dep.h_tabel set d10 = d10 + 2 where id in (select id from accounts_dep.h_tabel where smena=1 and d10 > 0 and")
            + m + QStringLiteral(" order by id limit 2)"));
        c.execute(
            QStringLiteral(
                "update accounts_dep.h_tabel set d2 = 8 where id in (select id from accounts_dep.h_tabel where smena=2 and d2 is null and")
            + m + QStringLiteral(" order by id limit 1)"));
        c.execute(QStringLiteral("delete from accounts_dep.h_tabel where id in (select id from accounts_dep.h_tabel where smena=0 and") + m
                  + QStringLiteral(" order by id limit 1)"));

        TimesheetCheckWindow* w = desktop.window<TimesheetCheckWindow>();
        w->choose(QDate(year, month, 1));
        w->show();
        screens::save(w, "timesheet-check");
        w->hide();
        std::printf("%d differences in %02d.%d\n", int(w->differences().size()), month, year);
        return 0;
    });
}
