#include "StressRun.h"

#include "core/HourlyWork.h"
#include "core/DayCell.h"
#include "core/TimesheetCheck.h"
#include "platform/db/Connection.h"
#include "platform/db/SqlText.h"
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

QString n(qint64 v) { return db::sqlNumber(v); }

qint64 scalar(db::Connection& c, const QString& sql)
{
    const db::Result r = c.exec(sql.toUtf8());
    return r.rows() ? r.integer(0, 0) : 0;
}

// The two months the workstations write, the last days of one and the first of the next, so the
// rebuilds of both months run among the saves.
const QDate kDays[] = {QDate(2031, 1, 30), QDate(2031, 1, 31), QDate(2031, 2, 1), QDate(2031, 2, 2)};
const int kMonths[][2] = {{1, 2031}, {2, 2031}};

struct Plant {
    std::vector<qint64> workers;
    qint64 group = 0, item = 0;
    std::vector<qint64> operations;
};

Plant makePlant(db::Connection& c, int workers)
{
    Plant p;
    db::Transaction tx(c);
    for (int i = 0; i < workers; ++i)
        p.workers.push_back(scalar(c, QStringLiteral("insert into accounts_dep.person(fio) values('Нагрузка %1') returning id").arg(i + 1)));
    p.group = scalar(c, QStringLiteral("insert into cmn_classifier.item(s_caption) values('Нагрузка') returning id"));
    // the records name a real item and real operations of it: the save holds them against deletion
    p.item = scalar(c, QStringLiteral("insert into cmn_gds_and_srv.gds_and_srv(s_caption, s_description, id_msm_bs, massa, id_class_item)"
                                      " values('Нагрузка', '', 6, 1, %1) returning id").arg(p.group));
    for (int i = 0; i < 3; ++i)
        p.operations.push_back(scalar(c, QStringLiteral("insert into accounts_dep.oper(vid, naimen, i_id, cena_new) values(1, 0, %1, 0) returning id")
                                             .arg(p.item)));
    tx.commit();
    return p;
}

// The statement the shift record dialog builds for a new record.
QString recordInsert(qint64 worker, qint64 item, qint64 operation, const QDate& date, int shift, int hours)
{
    return QStringLiteral("insert into accounts_dep.SMENA(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, vvod,ok, prize, "
                          "id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use) values(")
           + n(worker) + QStringLiteral(", ") + n(item) + QStringLiteral(", ") + n(operation) + QStringLiteral(", 10.5,1, 0, to_date('")
           + db::sqlDate(date) + QStringLiteral("', 'DD.MM.YYYY HH24:MI:SS'), ") + n(shift) + QStringLiteral(", 0, ") + n(hours)
           + QStringLiteral(", '") + db::sqlDate(QDate::currentDate()) + QStringLiteral("', 'no', 0, 0, 0, 0, 0, 0)");
}

// The statement the shift record dialog builds for a change.
QString recordUpdate(qint64 id, qint64 worker, qint64 item, qint64 operation, const QDate& date, int shift, int hours)
{
    return QStringLiteral("update accounts_dep.SMENA set w_id=") + n(worker) + QStringLiteral(", i_id=") + n(item) + QStringLiteral(", o_id=")
           + n(operation) + QStringLiteral(", cena=10.5, kol_vo=1, brak=0, data=to_date('") + db::sqlDate(date)
           + QStringLiteral("', 'DD.MM.YYYY'), smena=") + n(shift) + QStringLiteral(", color=0, time=") + n(hours) + QStringLiteral(", vvod='")
           + db::sqlDate(QDate::currentDate())
           + QStringLiteral("', prize=0, id_doc=0, id_doc_item=0, f_gds_qty_use=0, id_gds_use=0, id_cons_use=0 where id=") + n(id);
}

struct Counts {
    std::atomic<long long> changedWorks{0}, changed{0}, gone{0}, saved{0}, duplicates{0}, deleted{0}, savedWorks{0}, deletedWorks{0}, rebuilds{0}, failures{0};
    std::mutex m;
    QString firstFailure;
};

void workstation(const Settings& s, const Plant& p, int index, Counts& counts)
{
    db::Connection c;
    c.setConnectionString(s.connectionString);
    c.open();
    std::mt19937 rnd(s.seed * 1000 + unsigned(index));
    auto pick = [&](int size) { return int(rnd() % unsigned(size)); };
    const QString workers = [&] {
        QStringList l;
        for (qint64 w : p.workers) l << n(w);
        return l.join(u',');
    }();
    for (int i = 0; i < s.operations; ++i) {
        try {
            const qint64 worker = p.workers[pick(int(p.workers.size()))];
            const QDate date = kDays[pick(4)];
            const int roll = pick(100);
            if (roll < 2) {
                // a month's rebuild, as the timesheet windows run it
                const auto& m = kMonths[pick(2)];
                if (pick(2)) rebuildShiftMonth(c, m[0], m[1]);
                else rebuildWorkRows(c, m[0], m[1]);
                ++counts.rebuilds;
            } else if (roll < 40) {
                // a new record through the shift record dialog's save
                const int shift = 1 + pick(2);
                const qint64 op = p.operations[pick(int(p.operations.size()))];
                const SaveOutcome o = saveRecord(c, duplicateStatement(worker, op, p.item, date, shift, 0, 0),
                                                 recordInsert(worker, p.item, op, date, shift, 1 + pick(8)), ShiftCell{worker, shift, date}, op);
                if (o == SaveOutcome::Saved) ++counts.saved;
                else ++counts.duplicates;
            } else if (roll < 48) {
                // a record changed through the dialog: moved to another day or shift, its left cell as
                // the dialog read it when it opened
                const db::Result r = c.exec((QStringLiteral("select id, w_id, smena, to_char(data, 'YYYY-MM-DD'), o_id from accounts_dep.smena where w_id in (")
                                             + workers + QStringLiteral(") order by random() limit 1")).toUtf8());
                if (r.rows() == 1) {
                    const qint64 id = r.integer(0, 0);
                    const ShiftCell left{r.integer(0, 1), int(r.integer(0, 2)), QDate::fromString(r.text(0, 3), Qt::ISODate)};
                    const qint64 op = r.integer(0, 4);
                    const ShiftCell to{worker, 1 + pick(2), date};
                    const SaveOutcome o = saveRecord(c, duplicateStatement(to.worker, op, p.item, to.date, to.shift, 0, id),
                                                     recordUpdate(id, to.worker, p.item, op, to.date, to.shift, 1 + pick(8)), to, op, &left, id);
                    if (o == SaveOutcome::Saved) ++counts.changed;
                    else if (o == SaveOutcome::Duplicate) ++counts.duplicates;
                    else ++counts.gone;
                }
            } else if (roll < 60) {
                // a record deleted as the work window deletes it, its cell as the list shows it
                const db::Result r = c.exec((QStringLiteral("select id, w_id, smena, to_char(data, 'YYYY-MM-DD') from accounts_dep.smena where w_id in (")
                                             + workers + QStringLiteral(") order by random() limit 1")).toUtf8());
                if (r.rows() == 1) {
                    const ShiftCell cell{r.integer(0, 1), int(r.integer(0, 2)), QDate::fromString(r.text(0, 3), Qt::ISODate)};
                    if (deleteRecord(c, r.integer(0, 0), cell)) ++counts.deleted;
                }
            } else if (roll < 80) {
                // a new hourly work through the entry dialog's save
                WorkEntry w;
                w.worker = worker;
                w.kind = pick(2) ? kindId(HourlyWorkKind::Auxiliary) : kindId(HourlyWorkKind::AveragePiecework);
                w.group = p.group;
                w.hours = 1 + pick(8);
                w.night = pick(2);
                w.date = date;
                w.price = QStringLiteral("150");
                if (saveWork(c, w)) ++counts.savedWorks;
            } else if (roll < 92) {
                // an hourly work changed through the entry dialog: another worker, kind, day or night
                WorkEntry w;
                w.id = scalar(c, QStringLiteral("select id from accounts_dep.fatigue where id_p in (") + workers
                                     + QStringLiteral(") order by random() limit 1"));
                w.worker = worker;
                w.kind = pick(2) ? kindId(HourlyWorkKind::Auxiliary) : kindId(HourlyWorkKind::AveragePiecework);
                w.group = p.group;
                w.hours = 1 + pick(8);
                w.night = pick(2);
                w.date = date;   // a change keeps the work's own date
                w.price = QStringLiteral("150");
                if (w.id && saveWork(c, w)) ++counts.changedWorks;
            } else {
                // an hourly work deleted from the journal
                const qint64 id = scalar(c, QStringLiteral("select id from accounts_dep.fatigue where id_p in (") + workers
                                                + QStringLiteral(") order by random() limit 1"));
                if (id && deleteWork(c, id)) ++counts.deletedWorks;
            }
        } catch (const std::exception& e) {
            ++counts.failures;
            std::lock_guard<std::mutex> lock(counts.m);
            if (counts.firstFailure.isEmpty()) counts.firstFailure = QString::fromUtf8(e.what());
        }
    }
}

} // namespace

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
                counts.failures += s.operations;
                std::lock_guard<std::mutex> lock(counts.m);
                if (counts.firstFailure.isEmpty()) counts.firstFailure = QString::fromUtf8(e.what());
            }
        });
    for (auto& t : threads) t.join();

    Figures f;
    f.seconds = timer.nsecsElapsed() / 1e9;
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
    for (qint64 w : p.workers) ids << n(w);
    const QString workers = ids.join(u',');
    f.records = scalar(c, QStringLiteral("select count(*) from accounts_dep.smena where w_id in (") + workers + u')');
    f.works = scalar(c, QStringLiteral("select count(*) from accounts_dep.fatigue where id_p in (") + workers + u')');
    f.duplicateRecords = scalar(c, QStringLiteral("select coalesce(sum(k - 1), 0) from (select count(*) as k from accounts_dep.smena where w_id in (")
                                       + workers + QStringLiteral(") group by w_id, o_id, i_id, data, smena, color) g"));
    for (const auto& m : kMonths) {
        const QString where = QStringLiteral(" where month=") + n(m[0]) + QStringLiteral(" and year=") + n(m[1]);
        f.mismatches += qint64(checkTimesheet(c, m[0], m[1]).size());
        f.cellsChecked += scalar(c, QStringLiteral("select count(*) from accounts_dep.h_tabel") + where) * QDate(m[1], m[0], 1).daysInMonth();
        f.duplicateRows += scalar(c, QStringLiteral("select coalesce(sum(k - 1), 0) from (select count(*) as k from accounts_dep.h_tabel") + where
                                         + QStringLiteral(" and smena > 0 group by w_id, smena) g"));
        f.duplicateRows += scalar(c, QStringLiteral("select coalesce(sum(k - 1), 0) from (select count(*) as k from accounts_dep.h_tabel") + where
                                         + QStringLiteral(" and smena = 0 group by w_id, i_type, i_night, id_nom) g"));
    }
    return f;
}

} // namespace stress
