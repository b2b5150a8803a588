/*
 * Builds the shared data module's statements and binds every query and command to the one
 * connection, ADO_DB. Statement texts are assembled in namespace sql as lists of lines, so the
 * constructor and other users share the very same text. The constructor sets each statement and
 * then types its named parameters. CheckDuplicate runs a counting statement in the shared Control
 * query, FixDecimalSeparator adapts number text to the database's separator, and shiftList maps a
 * shift number to its list query.
 */
#include "Unit6.h"

#include "platform/ui/Dialogs.h"

namespace app {

namespace sql {

namespace {
// Shared head of the four shift lists.
const QStringList smenaHead = {
    QStringLiteral("select smena.id, smena.data, smena.smena, smena.i_id, smena.o_id, smena.w_id, "),
    QStringLiteral("smena.cena,person.s_caption fio, izdel.marka, vid_oper.vid, (SELECT (CASE naimen WHEN 0 THEN 'Готовая продукция' ELSE 'Заготовки' END)) as nmn, oper.naimen,  smena.brak, smena.kol_vo::numeric,"),
    QStringLiteral("round((kol_vo-brak)*smena.cena::numeric, 2) as summa, smena.prize, color,time, smena.ok, vvod, smena.id_doc, smena.id_doc_item, smena.f_gds_qty_use, smena.id_gds_use, smena.id_cons_use"),
    QStringLiteral("from cmn_contractor.person person, accounts_dep.izdel,accounts_dep.oper,accounts_dep.smena,accounts_dep.vid_oper "),
    QStringLiteral("where smena.i_id=izdel.id and smena.o_id=oper.id and (w_id=person.id or s_code::t_id=w_id) and "),
};

// The month's hours of a timesheet row: 31 day cells, ten to a line, the last on a fourth.
QString monthHours()
{
    // Produces "coalesce(d1,0)+…+coalesce(d10,0)+" and so on over four lines: days 1–10, 11–20,
    // 21–30, and 31 alone. The "+\n" join carries the sum across the lines, and coalesce counts an
    // empty day cell as zero hours.
    QStringList lines;
    for (int start = 1; start <= 31; start += 10) {
        QStringList terms;
        for (int d = start; d < start + 10 && d <= 31; ++d) terms << QStringLiteral("coalesce(d%1,0)").arg(d);
        lines << terms.join(u'+');
    }
    return lines.join(QStringLiteral("+\n"));
}
} // namespace

// Completes the open "and" that smenaHead ends with. Shift 1 is fixed in the text and sorted by
// name, product, operation kind, operation and colour; records whose ok equals :ok are left out.
const QStringList Smena1 = smenaHead + QStringList{
    QStringLiteral("oper.vid=vid_oper.id and smena.smena=1 and smena.data=:data and ok!=:ok order by "),
    QStringLiteral("fio, izdel.marka, vid_oper.vid, oper.naimen, color"),
};

QStringList smenaOther(int shift)
{
    // The shift is written into the text rather than bound, and these lists sort by name only.
    return smenaHead + QStringList{
        QStringLiteral("oper.vid=vid_oper.id and smena.smena=%1 and smena.data=:data and ok<>:ok order by fio").arg(shift)};
}

// monthHours appears three times: as the total, in the zero test, and as the divisor. A month with
// no hours therefore gives an average of 0 instead of dividing by zero; 160 hours and earnings of
// 32000 give 200.00. Earnings sum cena*(kol_vo-brak) over the worker's smena rows in [date1,
// date2). A worker with no such rows joins nothing and is absent.
QStringList hTabel(int shift)
{
    const QString h = monthHours();
    return {
        QStringLiteral("select person.s_caption fio, "),
        h + QStringLiteral("as summ, "),
        QStringLiteral("case when (") + h + QStringLiteral(")=0 then 0 else"),
        QStringLiteral("(sum(s.cena*(kol_vo-brak))/(") + h
            + QStringLiteral(")) end ::numeric(10,2) as average_price, sum(s.cena*(kol_vo-brak))::numeric(10,2) as cena_all,"),
        QStringLiteral("h_tabel.*"),
        QStringLiteral("from accounts_dep.h_tabel, cmn_contractor.person, accounts_dep.smena s where "),
        QStringLiteral("h_tabel.w_id=person.s_code::integer and h_tabel.smena=%1 and month=:mnth and s.w_id = h_tabel.w_id and").arg(shift),
        QStringLiteral("h_tabel.year=:yea and s.data >=:date1 and s.data <:date2"),
        QStringLiteral("group by person.s_caption,h_tabel.w_id,h_tabel.month,h_tabel.year,h_tabel.smena,h_tabel.id "),
        QStringLiteral("order by fio"),
    };
}

// count(o_id) over the joined norm rows is reported as norma, and min(price) as the operation's
// lowest price.
const QStringList Oper = {
    QStringLiteral("select izdel.MARKA, vid_oper.VID, oper.NAIMEN, (SELECT (CASE naimen WHEN 0 THEN 'Готовая продукция' ELSE 'Заготовки' END)) as nmn,"),
    QStringLiteral("count(o_id) norma, min(price)::numeric cena,"),
    QStringLiteral("oper.id, oper.i_id, oper.VID as oper_vid from accounts_dep.norm,accounts_dep.OPER,accounts_dep.IZDEL,accounts_dep.VID_OPER where OPER.i_id=IZDEL.id and norm.o_id=oper.id"),
    QStringLiteral("and oper.vid=vid_oper.id group by izdel.MARKA, vid_oper.VID, oper.NAIMEN, oper.id, oper.i_id, oper.VID order by izdel.marka, vid_oper.vid, oper.naimen"),
};

} // namespace sql

TDataModule6::TDataModule6()
{
    // Every query and command is bound before any statement is set, so all of them run on ADO_DB.
    // None of them is read here on the standby connection.
    for (db::Query* q : {&Workers, &Izdel, &Vid_oper, &Oper, &Smena1, &Smena2, &Smena3, &Smena4, &H_Tabel_1,
                         &H_Tabel_2, &H_Tabel_3, &Control})
        q->setConnection(&ADO_DB);
    for (db::Command* c : {&Oper_ins, &Oper_ed, &Oper_del, &DelSmena, &H_Tabel_ins, &SQL_exec})
        c->setConnection(&ADO_DB);

    Workers.setSql(QStringLiteral("select * from accounts_dep.person order by fio"));
    Izdel.setSql(QStringLiteral("select *  from accounts_dep.IZDEL order by marka"));
    Vid_oper.setSql(QStringLiteral("select * from accounts_dep.VID_OPER order by vid"));
    Vid_oper.setUpdateTable(QStringLiteral("accounts_dep.vid_oper"));
    Oper.setSqlLines(sql::Oper);

    // Indexed by shift − 1. Shift 1 takes the fixed Smena1 text and shifts 2–4 take text built for
    // their number. Each list binds :data as a date-time and :ok as text.
    db::Query* lists[] = {&Smena1, &Smena2, &Smena3, &Smena4};
    for (int shift = 1; shift <= 4; ++shift) {
        db::Query& q = *lists[shift - 1];
        q.setSqlLines(shift == 1 ? sql::Smena1 : sql::smenaOther(shift));
        q.paramByName(QStringLiteral("data")).setType(db::ParamType::DateTime);
        q.paramByName(QStringLiteral("ok")).setType(db::ParamType::Text);
    }

    // Shifts 1–3 only: there is no timesheet query for shift 4.
    db::Query* sheets[] = {&H_Tabel_1, &H_Tabel_2, &H_Tabel_3};
    for (int shift = 1; shift <= 3; ++shift) {
        db::Query& q = *sheets[shift - 1];
        q.setSqlLines(sql::hTabel(shift));
        q.paramByName(QStringLiteral("mnth")).setType(db::ParamType::Integer);
        q.paramByName(QStringLiteral("yea")).setType(db::ParamType::Integer);
        q.paramByName(QStringLiteral("date1")).setType(db::ParamType::DateTime);
        q.paramByName(QStringLiteral("date2")).setType(db::ParamType::DateTime);
    }

    Oper_ins.setLines({QStringLiteral("insert into accounts_dep.oper(vid, naimen, i_id, cena_new) "),
                       QStringLiteral("values (:oper_vid, :naimen, :i_id, :cena_new)")});
    Oper_ed.setText(QStringLiteral("update accounts_dep.oper set vid=:oper_vid, naimen=:naimen,  i_id=:i_id, cena_new=:cena_new where id=:id"));
    Oper_del.setText(QStringLiteral("delete from accounts_dep.oper where id=:id"));
    // oper_vid, naimen and i_id are typed Integer for both insert and update; cena_new is left
    // untyped. The id is typed separately for update and delete.
    for (db::Command* c : {&Oper_ins, &Oper_ed})
        for (const char* n : {"oper_vid", "naimen", "i_id"}) c->paramByName(QString::fromLatin1(n)).setType(db::ParamType::Integer);
    Oper_ed.paramByName(QStringLiteral("id")).setType(db::ParamType::Integer);
    Oper_del.paramByName(QStringLiteral("id")).setType(db::ParamType::Integer);
}

bool TDataModule6::CheckDuplicate(const QString& statement, const QString& message)
{
    // Closed first, since a previous user may have left Control open, and closed again after
    // reading, so the next caller finds it closed.
    Control.close();
    Control.setSql(statement);
    Control.open();
    // The statement must yield a column named cnt; only the first row's value is read.
    const qint64 cnt = Control.fieldByName(QStringLiteral("cnt")).asInteger();
    Control.close();
    // True means a match was found and the message has already been shown, so the caller need only
    // stop.
    if (cnt > 0) {
        ui::Dialogs::error(message);
        return true;
    }
    return false;
}

// Only one separator is replaced: the first comma, or the first point when there is no comma. With
// DecimalDelimiter "," the text "1.25" becomes "1,25", and text with neither character is returned
// unchanged.
QString TDataModule6::FixDecimalSeparator(const QString& text) const
{
    qsizetype at = text.indexOf(u',');
    if (at < 0) at = text.indexOf(u'.');
    if (at < 0) return text;
    // An empty delimiter (a ver row without delim) would glue "1,25" into "125": use a point then.
    const QString delim = DecimalDelimiter.isEmpty() ? QStringLiteral(".") : DecimalDelimiter;
    QString out = text;
    out.replace(at, 1, delim);
    return out;
}

db::Query& TDataModule6::shiftList(int shift)
{
    switch (shift) {
    case 2: return Smena2;
    case 3: return Smena3;
    case 4: return Smena4;
    // Shift 1 and any number outside 2–4 give the shift 1 list.
    default: return Smena1;
    }
}

} // namespace app
