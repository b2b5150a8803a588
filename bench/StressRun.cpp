/*
 * Stress-tests concurrent writes to the database. run() first creates its own plant in one
 * transaction: persons, a classifier group, an item and three of its operations. It then starts
 * Settings::workstations threads, each with its own connection and its own seeded generator, each
 * performing Settings::operations random saves, changes, deletes and month rebuilds on four days
 * spanning two months. The threads share only Counts: atomic counters, plus the first failure's
 * text under a mutex. After all threads are joined, run() counts the rows left for the run's
 * workers and checks both months' timesheet rows for mismatches and duplicate keys. It returns
 * Figures, whose sound() compares these against the counters.
 */
#include "StressRun.h"

#include "core/HourlyWork.h"
#include "core/TimesheetCheck.h"
#include "platform/db/Connection.h"
#include "core/ShiftRecord.h"
#include "core/ShiftRows.h"
#include "core/HourlyWorkRows.h"

#include <QByteArray>
#include <QDate>
#include <QElapsedTimer>
#include <QStringList>
#include <atomic>
#include <exception>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

using namespace app;

namespace stress {

namespace {

// First column of the first row, or 0 when the result has no rows; used for counts and for ids
// from "returning id".
qint64 scalar(db::Connection& c, const QString& sql, const QVariantList& params = {})
{
    const db::Result r = c.exec(sql, params);
    return r.rows() ? r.integer(0, 0) : 0;
}

// The two months the workstations write, the last days of one and the first of the next, so the
// rebuilds of both months run among the saves.
const QDate kDays[] = {QDate(2014, 1, 30), QDate(2014, 1, 31), QDate(2014, 2, 1), QDate(2014, 2, 2)};
// Pairs of {month, year}, in the order the rebuilds, the timesheet check and the monthly queries
// take them.
const int kMonths[][2] = {{1, 2014}, {2, 2014}};

// Ids of the rows makePlant created, shared read-only by all workstations.
struct Plant {
    std::vector<qint64> workers;
    qint64 group = 0, item = 0;
    std::vector<qint64> operations;
};

Plant makePlant(db::Connection& c, int workers)
{
    Plant p;
    // All of the plant's inserts are committed together at the end.
    db::Transaction tx(c);
    for (int i = 0; i < workers; ++i)
        p.workers.push_back(scalar(c, QStringLiteral("insert into accounts_dep.person(fio) values($1) returning id"),
                                   {QStringLiteral("Нагрузка %1").arg(i + 1)}));
    p.group = scalar(c, QStringLiteral("insert into cmn_classifier.item(s_caption) values('Нагрузка') returning id"));
    // the records name a real item and real operations of it: the save holds them against deletion
    p.item = scalar(c,
                    QStringLiteral("insert into cmn_gds_and_srv.gds_and_srv(s_caption, s_description, id_msm_bs, massa, id_class_item)"
                                   " values('Нагрузка', '', 6, 1, $1) returning id"),
                    {p.group});
    for (int i = 0; i < 3; ++i)
        p.operations.push_back(scalar(
            c, QStringLiteral("insert into accounts_dep.oper(vid, naimen, i_id, cena_new) values(1, 0, $1, 0) returning id"), {p.item}));
    tx.commit();
    return p;
}

// The counters are incremented from every thread without a lock. Only firstFailure needs the
// mutex, and it keeps the first message only.
struct Counts {
    std::atomic<long long> changedWorks{0}, changed{0}, gone{0}, saved{0}, duplicates{0}, deleted{0}, savedWorks{0}, deletedWorks{0},
        rebuilds{0}, failures{0};
    std::mutex m;
    QString firstFailure;
};

void workstation(const Settings& s, const Plant& p, int index, Counts& counts)
{
    db::Connection c;
    c.setConnectionString(s.connectionString);
    c.open();
    // Each workstation gets its own reproducible sequence: seed 1 and index 3 give 1003.
    std::mt19937 rnd(s.seed * 1000 + unsigned(index));
    // pick(n) returns an integer in [0, n).
    auto pick = [&](int size) { return int(rnd() % unsigned(size)); };
    // the workers of the run as an array parameter: {1,2,3}
    const QString workers = [&] {
        QStringList l;
        for (qint64 w : p.workers) l << QString::number(w);
        return u'{' + l.join(u',') + u'}';
    }();
    for (int i = 0; i < s.operations; ++i) {
        try {
            const qint64 worker = p.workers[pick(int(p.workers.size()))];
            const QDate date = kDays[pick(4)];
            // The roll from 0 to 99 sets the mix: 2% rebuilds, 38% new records, 8% record changes,
            // 12% record deletes, 20% new works, 12% work changes and 8% work deletes.
            const int roll = pick(100);
            if (roll < 2) {
                // a month's rebuild, as the timesheet windows run it
                const auto& m = kMonths[pick(2)];
                // Rebuilds shift rows or hourly work rows of one of the two months, each with even
                // odds.
                if (pick(2)) rebuildShiftMonth(c, m[0], m[1]);
                else rebuildWorkRows(c, m[0], m[1]);
                ++counts.rebuilds;
            } else if (roll < 40) {
                // a new record through the shift record dialog's save
                const int shift = 1 + pick(2);
                const qint64 op = p.operations[pick(int(p.operations.size()))];
                ShiftRecordEntry e;
                e.worker = worker;
                e.operation = op;
                e.quantity = 1;
                e.hours = 1 + pick(8);
                e.date = date;
                e.shift = shift;
                // Any outcome other than Saved is counted as a duplicate.
                const SaveOutcome o = saveShiftRecord(c, e).outcome;
                if (o == SaveOutcome::Saved) ++counts.saved;
                else ++counts.duplicates;
            } else if (roll < 48) {
                // a record changed through the dialog: moved to another worker, day or shift
                const db::Result r = c.exec(
                    QStringLiteral("select id, o_id from accounts_dep.smena where w_id = any ($1::integer[]) order by random() limit 1"),
                    {workers});
                // When the run's workers have no records, nothing is done and nothing is counted.
                if (r.rows() == 1) {
                    ShiftRecordEntry e;
                    e.id = r.integer(0, 0);
                    e.priceOf = e.id;
                    e.worker = worker;
                    e.operation = r.integer(0, 1);
                    e.quantity = 1;
                    e.hours = 1 + pick(8);
                    e.date = date;
                    e.shift = 1 + pick(2);
                    // Saved counts as a change and Duplicate as a duplicate; any other outcome
                    // counts as gone.
                    const SaveOutcome o = saveShiftRecord(c, e).outcome;
                    if (o == SaveOutcome::Saved) ++counts.changed;
                    else if (o == SaveOutcome::Duplicate) ++counts.duplicates;
                    else ++counts.gone;
                }
            } else if (roll < 60) {
                // a record deleted as the work window deletes it
                const db::Result r =
                    c.exec(QStringLiteral("select id from accounts_dep.smena where w_id = any ($1::integer[]) order by random() limit 1"),
                           {workers});
                // Only a delete that returns true is counted.
                if (r.rows() == 1 && deleteRecord(c, r.integer(0, 0))) ++counts.deleted;
            } else if (roll < 80) {
                // a new hourly work through the entry dialog's save
                WorkEntry w;
                w.worker = worker;
                w.kind = pick(2) ? kindId(HourlyWorkKind::Auxiliary) : kindId(HourlyWorkKind::AveragePiecework);
                w.group = p.group;
                w.hours = 1 + pick(8);
                w.night = pick(2);
                w.date = date;
                if (saveWork(c, w).saved) ++counts.savedWorks;
            } else if (roll < 92) {
                // an hourly work changed through the entry dialog: another worker, kind, day or night
                WorkEntry w;
                // coalesce turns "no such work" into id 0, which skips the save below.
                w.id = c.exec(QStringLiteral("select coalesce((select id from accounts_dep.fatigue where id_p = any ($1::numeric[])"
                                             " order by random() limit 1), 0)"),
                              {workers})
                           .integer(0, 0);
                w.worker = worker;
                w.kind = pick(2) ? kindId(HourlyWorkKind::Auxiliary) : kindId(HourlyWorkKind::AveragePiecework);
                w.group = p.group;
                w.hours = 1 + pick(8);
                w.night = pick(2);
                w.date = date; // a change keeps the work's own date
                if (w.id && saveWork(c, w).saved) ++counts.changedWorks;
            } else {
                // an hourly work deleted from the journal
                const qint64 id =
                    c.exec(QStringLiteral("select coalesce((select id from accounts_dep.fatigue where id_p = any ($1::numeric[])"
                                          " order by random() limit 1), 0)"),
                           {workers})
                        .integer(0, 0);
                // An id of 0 means no work was found, and nothing is deleted.
                if (id && deleteWork(c, id)) ++counts.deletedWorks;
            }
        } catch (const std::exception& e) {
            // A throw costs one operation, and the loop goes on with the next.
            ++counts.failures;
            std::lock_guard<std::mutex> lock(counts.m);
            if (counts.firstFailure.isEmpty()) counts.firstFailure = QString::fromUtf8(e.what());
        }
    }
}

} // namespace

// QString::arg fills the lowest-numbered placeholder left, so the .arg calls must follow the
// numbers %1 to %22, not the order they appear in the text. The rate is 0 when no time elapsed.
QString Figures::text() const
{
    return QStringLiteral("operations %1 in %2 s (%3 per s); records saved %4, refused as duplicates %5, deleted %6; works saved %7, "
                          "deleted %8; month rebuilds %9; failed operations %10\n"
                          "records changed %20, changes of records gone meanwhile %21; works changed %22\n"
                          "afterwards: records %11 (expected %12), works %13 (expected %14), day cells checked %15, mismatches %16, "
                          "extra monthly rows %17, duplicate records %18 -> %19")
        .arg(operations)
        .arg(seconds, 0, 'f', 2)
        .arg(seconds > 0 ? operations / seconds : 0, 0, 'f', 0)
        .arg(savedRecords)
        .arg(duplicates)
        .arg(deletedRecords)
        .arg(savedWorks)
        .arg(deletedWorks)
        .arg(rebuilds)
        .arg(failures)
        .arg(records)
        .arg(savedRecords - deletedRecords)
        .arg(works)
        .arg(savedWorks - deletedWorks)
        .arg(cellsChecked)
        .arg(mismatches)
        .arg(duplicateRows)
        .arg(duplicateRecords)
        .arg(sound() ? QStringLiteral("sound") : QStringLiteral("FAULTY"))
        .arg(changedRecords)
        .arg(gone)
        .arg(changedWorks);
}

Figures run(const Settings& s)
{
    db::Connection c;
    c.setConnectionString(s.connectionString);
    c.open();
    // The plant is made before the timer starts, so its inserts are not timed.
    const Plant p = makePlant(c, s.workers);

    Counts counts;
    QElapsedTimer timer;
    timer.start();
    std::vector<std::thread> threads;
    for (int t = 0; t < s.workstations; ++t)
        threads.emplace_back([&, t] {
            try {
                workstation(s, p, t, counts);
            } catch (const std::exception& e) {
                // A throw that escapes workstation's per-operation handling counts all of that
                // workstation's operations as failed.
                counts.failures += s.operations;
                std::lock_guard<std::mutex> lock(counts.m);
                if (counts.firstFailure.isEmpty()) counts.firstFailure = QString::fromUtf8(e.what());
            }
        });
    // The counters are read only after every thread has finished.
    for (auto& t : threads) t.join();

    Figures f;
    f.seconds = timer.nsecsElapsed() / 1e9;
    // The planned count, including operations that failed.
    f.operations = qint64(s.workstations) * s.operations;
    f.savedRecords = counts.saved;
    f.changedRecords = counts.changed;
    f.changedWorks = counts.changedWorks;
    f.gone = counts.gone;
    f.duplicates = counts.duplicates;
    f.deletedRecords = counts.deleted;
    f.savedWorks = counts.savedWorks;
    f.deletedWorks = counts.deletedWorks;
    f.rebuilds = counts.rebuilds;
    f.failures = counts.failures;
    f.firstFailure = counts.firstFailure;

    QStringList ids;
    for (qint64 w : p.workers) ids << QString::number(w);
    const QVariantList workers{u'{' + ids.join(u',') + u'}'};
    // Counts only rows of the run's workers, so rows from other users of the database do not enter
    // the comparison with saved minus deleted.
    f.records = scalar(c, QStringLiteral("select count(*) from accounts_dep.smena where w_id = any ($1::integer[])"), workers);
    f.works = scalar(c, QStringLiteral("select count(*) from accounts_dep.fatigue where id_p = any ($1::numeric[])"), workers);
    // Each group of k identical records adds k − 1: three identical rows add 2.
    f.duplicateRecords = scalar(c,
                                QStringLiteral("select coalesce(sum(k - 1), 0) from (select count(*) as k from accounts_dep.smena"
                                               " where w_id = any ($1::integer[]) group by w_id, o_id, i_id, data, smena, color) g"),
                                workers);
    for (const auto& m : kMonths) {
        const QVariantList month{m[0], m[1]};
        f.mismatches += qint64(checkTimesheet(c, m[0], m[1]).size());
        // Every month row times the days of its month: 10 rows in February 2014 give 280 cells.
        f.cellsChecked += scalar(c, QStringLiteral("select count(*) from accounts_dep.h_tabel where month = $1 and year = $2"), month)
                          * QDate(m[1], m[0], 1).daysInMonth();
        // Rows with smena > 0 should be unique per w_id and smena; those with smena = 0, checked
        // next, per w_id, i_type, i_night and id_nom.
        f.duplicateRows += scalar(c,
                                  QStringLiteral("select coalesce(sum(k - 1), 0) from (select count(*) as k from accounts_dep.h_tabel"
                                                 " where month = $1 and year = $2 and smena > 0 group by w_id, smena) g"),
                                  month);
        f.duplicateRows += scalar(c,
                                  QStringLiteral("select coalesce(sum(k - 1), 0) from (select count(*) as k from accounts_dep.h_tabel"
                                                 " where month = $1 and year = $2 and smena = 0 group by w_id, i_type, i_night, id_nom) g"),
                                  month);
    }
    return f;
}

} // namespace stress
