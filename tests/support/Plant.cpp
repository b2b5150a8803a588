#include "Plant.h"

#include "platform/db/SqlText.h"


namespace testing_support {

using db::sqlDate;
using db::sqlNumber;
using db::sqlQuote;

qint64 Plant::scalar(const QString& sql)
{
    const db::Result r = c_.exec(sql.toUtf8());
    return r.rows() ? r.integer(0, 0) : 0;
}

qint64 Plant::worker(const QString& fio, const QString& department, const QString& position)
{
    return scalar(QStringLiteral("insert into accounts_dep.person(fio, s_staffpos_hl, staff_position) values('%1', '%2', '%3') returning id")
                      .arg(sqlQuote(fio), sqlQuote(department), sqlQuote(position)));
}

void Plant::setWorkerCode(qint64 id, const QString& sCode)
{
    c_.execute(QStringLiteral("update cmn_contractor.person set s_code='%1' where id=%2").arg(sqlQuote(sCode)).arg(id));
}

qint64 Plant::group(const QString& name, bool excluded)
{
    return scalar(QStringLiteral("insert into cmn_classifier.item(s_caption, b_excluded) values('%1', %2) returning id")
                      .arg(sqlQuote(name)).arg(excluded ? 1 : 0));
}

qint64 Plant::item(const QString& mark, qint64 group, double boxes)
{
    return scalar(QStringLiteral("insert into cmn_gds_and_srv.gds_and_srv(s_caption, s_description, id_msm_bs, massa, id_class_item)"
                                 " values('%1', '', 6, %2, %3) returning id")
                      .arg(sqlQuote(mark), sqlNumber(boxes)).arg(group));
}

qint64 Plant::kind(const QString& name)
{
    return scalar(QStringLiteral("insert into accounts_dep.vid_oper(vid) values('%1') returning id").arg(sqlQuote(name)));
}

qint64 Plant::operation(qint64 item, qint64 kind, int naimen, std::initializer_list<double> normPrices)
{
    const qint64 id = scalar(QStringLiteral("insert into accounts_dep.oper(vid, naimen, i_id, cena_new) values(%1, %2, %3, 0) returning id")
                                 .arg(kind).arg(naimen).arg(item));
    int norma = 100;
    for (double p : normPrices)
        c_.execute(QStringLiteral("insert into accounts_dep.norm(o_id, norma, prize, price) values(%1, %2, 0, %3)")
                       .arg(id).arg(norma += 10).arg(sqlNumber(p)));
    return id;
}

qint64 Plant::record(const QDate& date, int shift, qint64 worker, qint64 operation, int qty, int rejects, double price,
                     int hours, const char* ok, int color)
{
    const qint64 item = scalar(QStringLiteral("select i_id from accounts_dep.oper where id=%1").arg(operation));
    const QString okText = ok ? QStringLiteral("'%1'").arg(QString::fromUtf8(ok)) : QStringLiteral("null");
    return scalar(QStringLiteral("insert into accounts_dep.smena(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, vvod, ok,"
                                 " prize, id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use) values(%1, %2, %3, %4, %5, %6,"
                                 " to_date('%7', 'DD.MM.YYYY'), %8, %9, %10, now(), %11, 0, 0, 0, 0, 0, 0) returning id")
                      .arg(worker).arg(item).arg(operation).arg(sqlNumber(price)).arg(qty).arg(rejects).arg(sqlDate(date))
                      .arg(shift).arg(color).arg(hours).arg(okText));
}

qint64 Plant::work(const QDate& date, qint64 worker, int kind, qint64 group, int hours, double price, bool night, bool holiday)
{
    return scalar(QStringLiteral("insert into accounts_dep.fatigue(id_nom, id_o, id_p, d_date, i_mnth, i_year, i_smena, cnt, price,"
                                 " i_holiday, i_night) values(%1, %2, %3, '%4', %5, %6, 1, %7, %8, %9, %10) returning id")
                      .arg(group).arg(kind).arg(worker).arg(sqlDate(date)).arg(date.month()).arg(date.year()).arg(hours)
                      .arg(sqlNumber(price)).arg(holiday ? 1 : 0).arg(night ? 1 : 0));
}

} // namespace testing_support
