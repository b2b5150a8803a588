/*
 * Inserts fixture rows through the connection it was given and returns their ids. Most methods go
 * through scalar, which runs a "returning id" statement and reads the first cell. The returned ids
 * feed later calls: a group into item, an item and a kind into operation, an operation and a
 * worker into record, a group and a worker into work.
 */
#include "Plant.h"

#include "platform/db/Connection.h"

namespace testing_support {

// Gives the first column of the first row, or 0 when the statement returns no rows, so a missing
// lookup reads as id 0 instead of failing.
qint64 Plant::scalar(const QString& sql, const QVariantList& params)
{
    const db::Result r = c_.exec(sql, params);
    return r.rows() ? r.integer(0, 0) : 0;
}

qint64 Plant::worker(const QString& fio, const QString& department, const QString& position)
{
    return scalar(QStringLiteral("insert into accounts_dep.person(fio, s_staffpos_hl, staff_position) values($1, $2, $3) returning id"),
                  {fio, department, position});
}

// Updates cmn_contractor.person by the id it is passed, the one worker returns from
// accounts_dep.person.
void Plant::setWorkerCode(qint64 id, const QString& sCode)
{
    c_.execute(QStringLiteral("update cmn_contractor.person set s_code = $1 where id = $2"), {sCode, id});
}

qint64 Plant::group(const QString& name, bool excluded)
{
    // The flag is stored as 1 or 0.
    return scalar(QStringLiteral("insert into cmn_classifier.item(s_caption, b_excluded) values($1, $2) returning id"),
                  {name, excluded ? 1 : 0});
}

qint64 Plant::item(const QString& mark, qint64 group, double boxes)
{
    // boxes goes into massa and the description is left empty.
    return scalar(QStringLiteral("insert into cmn_gds_and_srv.gds_and_srv(s_caption, s_description, id_msm_bs, massa, id_class_item)"
                                 " values($1, '', 6, $2, $3) returning id"),
                  {mark, boxes, group});
}

qint64 Plant::kind(const QString& name)
{
    return scalar(QStringLiteral("insert into accounts_dep.vid_oper(vid) values($1) returning id"), {name});
}

qint64 Plant::operation(qint64 item, qint64 kind, int naimen, std::initializer_list<double> normPrices)
{
    const qint64 id =
        scalar(QStringLiteral("insert into accounts_dep.oper(vid, naimen, i_id, cena_new) values($1, $2, $3, 0) returning id"),
               {kind, naimen, item});
    // Each price gets its own norm row, with norma raised by 10 before each insert: prices {5, 7}
    // give norma 110 and 120. An empty list leaves the operation with no norm rows.
    int norma = 100;
    for (double p : normPrices)
        c_.execute(QStringLiteral("insert into accounts_dep.norm(o_id, norma, prize, price) values($1, $2, 0, $3)"), {id, norma += 10, p});
    return id;
}

qint64 Plant::record(const QDate& date, int shift, qint64 worker, qint64 operation, int qty, int rejects, double price, int hours,
                     const char* ok, int color)
{
    // A fixture's record as it stands, its price included (the tests of what reads records need a
    // given price); what the program itself saves goes through saveShiftRecord.
    const qint64 item = scalar(QStringLiteral("select i_id from accounts_dep.oper where id = $1"), {operation});
    // The item comes from the operation, so i_id always agrees with it. A null ok is written as
    // SQL null; the default is "no".
    return scalar(
        QStringLiteral("insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, vvod, ok,"
                       " prize, id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use)"
                       " values ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, now(), $11, 0, 0, 0, 0, 0, 0) returning id"),
        {worker, item, operation, price, qty, rejects, date, shift, color, hours, ok ? QVariant(QString::fromUtf8(ok)) : QVariant()});
}

qint64 Plant::work(const QDate& date, qint64 worker, int kind, qint64 group, int hours, double price, bool night, bool holiday)
{
    // i_mnth and i_year are taken from the date, so they always agree with d_date, the column the
    // day-by-day rebuild reads; i_smena is fixed at 1.
    return scalar(QStringLiteral("insert into accounts_dep.fatigue(id_nom, id_o, id_p, d_date, i_mnth, i_year, i_smena, cnt, price,"
                                 " i_holiday, i_night) values($1, $2, $3, $4, $5, $6, 1, $7, $8, $9, $10) returning id"),
                  {group, kind, worker, date, date.month(), date.year(), hours, price, holiday ? 1 : 0, night ? 1 : 0});
}

} // namespace testing_support
