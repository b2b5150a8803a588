// A block of record saves through core's save (the one every front calls), timed one by one, on a
// generated plant: bench/backup-bench runs blocks of it with the server archiving its log and
// without, taking turns, and compares them.
//   bench_archive_saves "<ODBC-style connection string>" SAVES BLOCK
// BLOCK (0, 1, 2, …) picks the month the block writes into (from January 2004 on: past, as a save must be, and before any generated plant), so no block
// meets another's records; a warm-up block is a block like any other.
#include "Median.h"
#include "core/ShiftRecord.h"
#include "platform/db/Connection.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <vector>

using namespace app;

int main(int argc, char** argv)
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s \"DATABASE=..;SERVER=..;PORT=..;UID=..;PWD=..\" SAVES BLOCK\n", argv[0]);
        return 2;
    }
    QCoreApplication app(argc, argv);
    const int saves = std::atoi(argv[2]), block = std::atoi(argv[3]);
    db::Connection c;
    c.setConnectionString(QString::fromLocal8Bit(argv[1]));
    c.open();
    const db::Result w = c.exec("select id from accounts_dep.person order by id limit 1000");
    const db::Result o = c.exec("select o.id from accounts_dep.oper o join accounts_dep.norm n on n.o_id = o.id where o.id < 7777 limit 1");
    if (w.rows() == 0 || o.rows() == 0) {
        std::fprintf(stderr, "the database holds no plant (scripts/generate-plant)\n");
        return 1;
    }
    const QDate first = QDate(2004, 1, 1).addMonths(block);
    std::vector<double> ms;
    QElapsedTimer t;
    for (int i = 0; i < saves; ++i) {
        ShiftRecordEntry e;
        e.worker = w.integer(i % w.rows(), 0);
        e.operation = o.integer(0, 0);
        e.quantity = 5;
        e.hours = 4;
        e.date = first.addDays((i / w.rows()) % 28);
        e.shift = 1 + (i / (w.rows() * 28)) % 4;
        t.start();
        if (const SaveResult r = saveShiftRecord(c, e); r.outcome != SaveOutcome::Saved) {
            std::fprintf(stderr, "save %d was not saved: %s\n", i, qPrintable(r.message));
            return 1;
        }
        ms.push_back(t.nsecsElapsed() / 1e6);
    }
    double sum = 0;
    for (double x : ms) sum += x;
    std::printf("saves %d, per save: median %.3f ms, mean %.3f ms\n", saves, median(ms), sum / saves);
    return 0;
}
