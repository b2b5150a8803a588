#include "core/DataModule.h"

namespace app {

namespace sql {

namespace {
// Shared head of the four shift lists.
const QStringList recordsHead = {
    QStringLiteral("select smena.id, smena.data, smena.smena, smena.i_id, smena.o_id, smena.w_id, "),
    QStringLiteral(
        "smena.cena,person.s_caption fio, izdel.marka, vid_oper.vid, (SELECT (CASE naimen WHEN 0 THEN 'Готовая продукция' ELSE 'Заготовки' END)) as nmn, oper.naimen,  smena.brak, smena.kol_vo::numeric,"),
    QStringLiteral(
        "round((kol_vo-brak)*smena.cena::numeric, 2) as summa, smena.prize, color,time, smena.ok, vvod, smena.id_doc, smena.id_doc_item, smena.f_gds_qty_use, smena.id_gds_use, smena.id_cons_use"),
    QStringLiteral("from cmn_contractor.person person, accounts_dep.izdel,accounts_dep.oper,accounts_dep.smena,accounts_dep.vid_oper "),
    QStringLiteral("where smena.i_id=izdel.id and smena.o_id=oper.id and (w_id=person.id or s_code::t_id=w_id) and "),
};

// The month's hours of a timesheet row: 31 day cells, ten to a line, the last on a fourth.
QString monthHours()
{
    QStringList lines;
    for (int start = 1; start <= 31; start += 10) {
        QStringList terms;
        for (int d = start; d < start + 10 && d <= 31; ++d) terms << QStringLiteral("coalesce(d%1,0)").arg(d);
        lines << terms.join(u'+');
    }
    return lines.join(QStringLiteral("+\n"));
}
} // namespace

const QStringList firstShiftRecords =
    recordsHead
    + QStringList{
        QStringLiteral("oper.vid=vid_oper.id and smena.smena=1 and smena.data=:data and ok!=:ok order by "),
        QStringLiteral("fio, izdel.marka, vid_oper.vid, oper.naimen, color"),
    };

QStringList otherShiftRecords(int shift)
{
    return recordsHead
           + QStringList{
               QStringLiteral("oper.vid=vid_oper.id and smena.smena=%1 and smena.data=:data and ok<>:ok order by fio").arg(shift)};
}

QStringList shiftMonthRows(int shift)
{
    const QString h = monthHours();
    return {
        QStringLiteral("select person.s_caption fio, "),
        h + QStringLiteral("as summ, "),
        QStringLiteral("case when (") + h + QStringLiteral(")=0 then 0 else"),
        QStringLiteral("(sum(s.cena*(kol_vo-brak))/(") + h
            + QStringLiteral(")) end ::numeric(20,2) as average_price, sum(s.cena*(kol_vo-brak))::numeric(20,2) as cena_all,"),
        QStringLiteral("h_tabel.*"),
        QStringLiteral("from accounts_dep.h_tabel, cmn_contractor.person, accounts_dep.smena s where "),
        QStringLiteral("h_tabel.w_id=person.s_code::integer and h_tabel.smena=%1 and month=:mnth and s.w_id = h_tabel.w_id and").arg(shift),
        QStringLiteral("h_tabel.year=:yea and s.data >=:date1 and s.data <:date2"),
        QStringLiteral("group by person.s_caption,h_tabel.w_id,h_tabel.month,h_tabel.year,h_tabel.smena,h_tabel.id "),
        QStringLiteral("order by fio"),
    };
}

const QStringList operations = {
    QStringLiteral(
        "select izdel.MARKA, vid_oper.VID, oper.NAIMEN, (SELECT (CASE naimen WHEN 0 THEN 'Готовая продукция' ELSE 'Заготовки' END)) as nmn,"),
    QStringLiteral("count(o_id) norma, min(price)::numeric cena,"),
    QStringLiteral(
        "oper.id, oper.i_id, oper.VID as oper_vid from accounts_dep.norm,accounts_dep.OPER,accounts_dep.IZDEL,accounts_dep.VID_OPER where OPER.i_id=IZDEL.id and norm.o_id=oper.id"),
    QStringLiteral(
        "and oper.vid=vid_oper.id group by izdel.MARKA, vid_oper.VID, oper.NAIMEN, oper.id, oper.i_id, oper.VID order by izdel.marka, vid_oper.vid, oper.naimen"),
};

} // namespace sql

DataModule::DataModule()
{
    for (db::Query* q : {&workers, &items, &operationKinds, &operations, &shift1Records, &shift2Records, &shift3Records, &shift4Records,
                         &shift1MonthRows, &shift2MonthRows, &shift3MonthRows})
        q->setConnection(&connection);

    workers.setSql(QStringLiteral("select * from accounts_dep.person order by fio"));
    items.setSql(QStringLiteral("select *  from accounts_dep.IZDEL order by marka"));
    operationKinds.setSql(QStringLiteral("select * from accounts_dep.VID_OPER order by vid"));
    operationKinds.setUpdateTable(QStringLiteral("accounts_dep.vid_oper"));
    operationKinds.setRemoveStatement(QStringLiteral("select accounts_dep.delete_rows('accounts_dep.vid_oper', 'id', array[$1::text])"));
    operations.setSqlLines(sql::operations);

    for (int shift = 1; shift <= 4; ++shift) {
        db::Query& q = shiftRecords(shift);
        q.setSqlLines(shift == 1 ? sql::firstShiftRecords : sql::otherShiftRecords(shift));
        q.paramByName(QStringLiteral("data")).setType(db::ParamType::DateTime);
        q.paramByName(QStringLiteral("ok")).setType(db::ParamType::Text);
    }

    for (int shift = 1; shift <= 3; ++shift) {
        db::Query& q = shiftMonthRows(shift);
        q.setSqlLines(sql::shiftMonthRows(shift));
        q.paramByName(QStringLiteral("mnth")).setType(db::ParamType::Integer);
        q.paramByName(QStringLiteral("yea")).setType(db::ParamType::Integer);
        q.paramByName(QStringLiteral("date1")).setType(db::ParamType::DateTime);
        q.paramByName(QStringLiteral("date2")).setType(db::ParamType::DateTime);
    }
}


db::Query& DataModule::shiftRecords(int shift)
{
    switch (shift) {
    case 2:
        return shift2Records;
    case 3:
        return shift3Records;
    case 4:
        return shift4Records;
    default:
        return shift1Records;
    }
}

db::Query& DataModule::shiftMonthRows(int shift)
{
    switch (shift) {
    case 2:
        return shift2MonthRows;
    case 3:
        return shift3MonthRows;
    default:
        return shift1MonthRows;
    }
}

} // namespace app
