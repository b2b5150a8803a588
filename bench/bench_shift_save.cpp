// Saving piece-work records through the shift record dialog's own path (the closed-month check, the
// server's save function — price, duplicate check, the month's lock, the record, the worker's
// timesheet day and the trail in one call — then the shift list read again), against the same two
// statements sent bare through libpq, in one run on a generated plant, as the program's role the
// connection string names (the administrator in bench/run-all); and, on a superuser's connection,
// the same dialog's save with the server's trail against it without.
//   bench_shift_save "<ODBC-style connection string>" [saves]
#include "Median.h"
#include "app/WorkWindow.h"
#include "desktop/Desktop.h"
#include "core/DataModule.h"
#include "platform/db/Connection.h"
#include "shifts/ShiftRecordDialog.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace app;

namespace {

qint64 scalar(db::Connection& c, const QString& sql)
{
    const db::Result r = c.exec(sql.toUtf8());
    return r.rows() ? r.integer(0, 0) : 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s \"DATABASE=..;SERVER=..;PORT=..;UID=..;PWD=..\" [saves]\n", argv[0]);
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int saves = argc > 2 ? std::atoi(argv[2]) : 1000;
    Desktop desktop(QString::fromLocal8Bit(argv[1]), [](int) {});
    if (desktop.terminated()) return 1;
    DataModule& dm = desktop.dm();
    db::Connection& c = dm.connection;
    // months the plant has no records in, cleared of an earlier run's through the server's own
    // deletion and rebuild
    const QDate first(2014, 1, 1);
    auto clear = [&] {
        c.execute(QStringLiteral(
            "select accounts_dep.delete_shift_record(id) from accounts_dep.smena where data >= '2014-01-01' and data < '2014-04-01'"));
        for (int m = 1; m <= 3; ++m) c.execute(QStringLiteral("select accounts_dep.rebuild_shift_rows($1, 2014)"), {m});
    };
    clear();
    const db::Result r = c.exec("select p.id from accounts_dep.person p order by p.id limit 1000");
    std::vector<qint64> workers;
    for (int i = 0; i < r.rows(); ++i) workers.push_back(r.integer(i, 0));
    const qint64 op =
        scalar(c, QStringLiteral("select o.id from accounts_dep.oper o join accounts_dep.norm n on n.o_id=o.id where o.id < 7777 limit 1"));
    if (workers.empty() || op == 0) {
        std::fprintf(stderr, "the database holds no plant (scripts/generate-plant)\n");
        return 1;
    }
    for (int s = 1; s <= 4; ++s) dm.shiftRecords(s).paramByName(QStringLiteral("ok")).setAsString(QStringLiteral("ta"));
    WorkWindow* work = desktop.window<WorkWindow>();
    ShiftRecordDialog* dialog = desktop.window<ShiftRecordDialog>();
    work->shown.shift = 1;

    // ours: the dialog's "Запись", in January with the server's trail and closed-month triggers as
    // they run for every save, and in blocks taking turns with them, in March with them off for
    // this session (session_replication_role: the save as it was before the server kept a trail;
    // a superuser's connection only, else that part is left out)
    const bool canSwitch = [&] {
        try {
            c.execute(QStringLiteral("set session_replication_role = replica"));
            c.execute(QStringLiteral("set session_replication_role = origin"));
            return true;
        } catch (const std::exception&) {
            return false;
        }
    }();
    std::vector<double> ours, untrailed;
    QElapsedTimer t;
    constexpr int block = 28;
    for (int i = 0, done = 0, without = 0; done < saves || (canSwitch && without < saves);) {
        const bool trailed = !canSwitch || ((i / block) % 2 == 0 && done < saves) || without >= saves;
        const int n = trailed ? done : without;
        const QDate d = (trailed ? first : first.addMonths(2)).addDays(n % block);
        if (work->datePicker->date() != d) {
            work->datePicker->setDate(d);
            work->dateChosen();
        }
        if (canSwitch)
            c.execute(trailed ? QStringLiteral("set session_replication_role = origin")
                              : QStringLiteral("set session_replication_role = replica"));
        dialog->prepareNew(d);
        dialog->workerId = workers[size_t(n) % workers.size()];
        dialog->operationId = op;
        dialog->price = 12.34567;
        dialog->workerEdit->setText(QStringLiteral("рабочий"));
        dialog->operationEdit->setText(QStringLiteral("изделие; операция; Готовая продукция"));
        dialog->quantityEdit->setText(QString::number(10 + n / int(workers.size())));
        dialog->hoursEdit->setText(QStringLiteral("4"));
        t.start();
        dialog->save();
        (trailed ? ours : untrailed).push_back(t.nsecsElapsed() / 1e6);
        ++(trailed ? done : without);
        ++i;
    }
    if (canSwitch) c.execute(QStringLiteral("set session_replication_role = origin"));
    const qint64 written =
        scalar(c, QStringLiteral("select count(*) from accounts_dep.smena where data >= '2014-01-01' and data < '2014-02-01'"));

    // bare: the same two statements through libpq, a month later — the save function's call with
    // the values typed, and the shift's list
    std::vector<double> bare;
    const QByteArray list = dm.shift1Records.sql().toUtf8().replace(":data", "$1").replace(":ok", "$2");
    const QByteArray save = "select * from accounts_dep.save_shift_record(0, 0, $1, $2, $3, 0, 4, 0, $4, 1, $5)";
    for (int i = 0; i < saves; ++i) {
        const QDate d = first.addMonths(1).addDays(i % 28);
        const QByteArray w = QByteArray::number(workers[size_t(i) % workers.size()]), o = QByteArray::number(op),
                         q = QByteArray::number(10 + i / int(workers.size())), date = d.toString(Qt::ISODate).toLatin1(),
                         off = dm.calendar.isDayOff(d) ? "t" : "f";
        const char* saveValues[] = {w.constData(), o.constData(), q.constData(), date.constData(), off.constData()};
        const char* listValues[] = {date.constData(), "ta"};
        t.start();
        c.exec(save, 5, nullptr, saveValues);
        c.exec(list, 2, nullptr, listValues);
        bare.push_back(t.nsecsElapsed() / 1e6);
    }
    const double o = median(ours), b = median(bare);
    std::printf("saves: %d through the dialog (%lld written), %d bare\n", saves, written, saves);
    std::printf("per save, median: dialog %.2f ms, bare libpq %.2f ms, ratio %.2f\n", o, b, b > 0 ? o / b : 0);
    if (!untrailed.empty()) {
        const double u = median(untrailed);
        std::printf("trail: with %.2f ms, without %.2f ms, ratio %.2f\n", o, u, u > 0 ? o / u : 0);
    }
    clear();
    return 0;
}
