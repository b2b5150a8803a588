// "Сервис → Журнал изменений" on a month of a generated plant's trail (every record of the month
// entered once and accepted once, scripts/generate-plant): from the press to the window showing
// the month's first page of changes and their count, as the window does it on opening.
//   bench_trail "<connection string>" [yyyy-mm] [runs]
#include "Median.h"
#include "access/ChangeLogWindow.h"
#include "desktop/Desktop.h"
#include "core/DataModule.h"

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <vector>

using namespace app;

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s \"DATABASE=..;SERVER=..;PORT=..;UID=..;PWD=..\" [yyyy-mm] [runs]\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QDate today = QDate::currentDate();
    const QDate month = argc > 2 ? QDate::fromString(QString::fromLatin1(argv[2]) + QStringLiteral("-01"), Qt::ISODate)
                                 : QDate(today.year(), today.month(), 1).addMonths(-1);
    const int runs = argc > 3 ? std::atoi(argv[3]) : 7;
    Desktop desktop(QString::fromLocal8Bit(argv[1]), [](int) {});
    if (desktop.terminated()) return 1;
    db::Connection& c = desktop.dm().connection;
    const qint64 inMonth = c.exec(QStringLiteral("select count(*) from accounts_dep.trail where at >= $1::date and at < $2::date"),
                                  {month, month.addMonths(1)})
                               .integer(0, 0);
    const qint64 all = c.exec(QStringLiteral("select count(*) from accounts_dep.trail"), {}).integer(0, 0);
    if (inMonth == 0) {
        std::fprintf(stderr, "the plant has no trail in %s (scripts/generate-plant writes the last three months')\n",
                     qPrintable(month.toString(QStringLiteral("yyyy-MM"))));
        return 1;
    }
    ChangeLogWindow* w = desktop.window<ChangeLogWindow>();
    w->show();
    std::vector<double> ms;
    QElapsedTimer t;
    int shownRows = 0;
    for (int i = 0; i < runs; ++i) {
        t.start();
        w->choose(month);
        QApplication::processEvents(); // the first page painted
        ms.push_back(t.nsecsElapsed() / 1e6);
        shownRows = w->changesView->model()->rowCount();
    }
    std::printf("trail: %lld changes in %s of %lld; first page %d rows, %s\n", inMonth,
                qPrintable(month.toString(QStringLiteral("yyyy-MM"))), all, shownRows, qPrintable(w->countLabel->text()));
    std::printf("change log of a month opened, median %.1f ms\n", median(ms));
    return shownRows > 0 ? 0 : 1;
}
