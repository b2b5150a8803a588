#pragma once
// The statements of the report by workers and of the detailed report by workers as they were first
// written, with sub-selections of fatigue for every printed row (three and eight), kept as the
// references the statements in use must equal; and the means to run both as they stand and compare
// what they give. Used by the reports' tests on a small plant and by bench_preview on a
// generated one.
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlText.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <map>
#include <vector>

namespace reference {

inline const QStringList workersReportRowsAsWritten = {
    QStringLiteral("select person.s_caption fio, sum(smena.kol_vo-smena.brak)::numeric(10,2) as kolvo,vid_oper.vid, "),
    QStringLiteral("sum((kol_vo-brak)*smena.cena)::numeric(10,2) as summa,izdel.nom, oper.naimen, color,"),
    QStringLiteral(
        "(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum7 from accounts_dep.fatigue f where f.d_date<:data4 and f.d_date>=:data3 and f.id_p=smena.w_id and f.id_nom=izdel.id_nom and f.id_o=7777),"),
    QStringLiteral(
        "(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum8 from accounts_dep.fatigue f where f.d_date<:data6 and f.d_date>=:data5 and f.id_p=smena.w_id and f.id_nom=izdel.id_nom and f.id_o=7778),"),
    QStringLiteral(
        "(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum78 from accounts_dep.fatigue f where f.d_date<:data8 and f.d_date>=:data7 and f.id_p=smena.w_id),"),
    QStringLiteral(
        "(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum7_all from accounts_dep.fatigue f where f.d_date<:data10 and f.d_date>=:data9 and f.id_o=7777),"),
    QStringLiteral(
        "(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum8_all from accounts_dep.fatigue f where f.d_date<:data12 and f.d_date>=:data11 and f.id_o=7778)"),
    QStringLiteral("from cmn_contractor.person person,accounts_dep.smena,accounts_dep.izdel,accounts_dep.vid_oper,"),
    QStringLiteral("accounts_dep.oper where w_id=s_code::integer and izdel.id=smena.i_id and vid_oper.id=oper.vid"),
    QStringLiteral("and oper.id=smena.o_id and smena.data<:data2 and smena.data>=:data1"),
    QStringLiteral("group by fio, izdel.nom, vid_oper.vid, smena.w_id, izdel.id_nom, oper.naimen, color"),
    QStringLiteral("order by fio, izdel.nom"),
};

inline const QStringList workersDetailedReportRowsAsWritten = {
    QStringLiteral("select s_caption fio, izdel.marka, vid_oper.vid, oper.naimen, sum(time) as sum_time,"),
    QStringLiteral("sum(smena.kol_vo)::numeric(10,2) as kolvo, sum(smena.brak) as brk, sum((kol_vo-brak)*"),
    QStringLiteral("smena.cena)::numeric(10,2) as summa, color, sum(smena.prize*(kol_vo-brak)*smena.cena/100)::numeric(10,2) as s_prize,"),
    QStringLiteral(
        "(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum7 from accounts_dep.fatigue f where f.d_date<:data2 and f.d_date>=:data1 and f.id_p=smena.w_id and f.id_o=7777 and f.i_night=0),"),
    QStringLiteral(
        "(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum7_n from accounts_dep.fatigue f where f.d_date<:data4 and f.d_date>=:data3 and f.id_p=smena.w_id and f.id_o=7777 and f.i_night=1),"),
    QStringLiteral(
        "(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum8 from accounts_dep.fatigue f where f.d_date<:data6 and f.d_date>=:data5 and f.id_p=smena.w_id and f.id_o=7778 and f.i_night=0),"),
    QStringLiteral(
        "(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum8_n from accounts_dep.fatigue f where f.d_date<:data8 and f.d_date>=:data7 and f.id_p=smena.w_id and f.id_o=7778 and f.i_night=1),"),
    QStringLiteral(
        "(select coalesce(sum(f.cnt),0)::numeric(10,2) f_sum7h from accounts_dep.fatigue f where f.d_date<:data12 and f.d_date>=:data11 and f.id_p=smena.w_id and f.id_o=7777 and f.i_night=0),"),
    QStringLiteral(
        "(select coalesce(sum(f.cnt),0)::numeric(10,2) f_sum7h_n from accounts_dep.fatigue f where f.d_date<:data14 and f.d_date>=:data13 and f.id_p=smena.w_id and f.id_o=7777 and f.i_night=1),"),
    QStringLiteral(
        "(select coalesce(sum(f.cnt),0)::numeric(10,2) f_sum8h from accounts_dep.fatigue f where f.d_date<:data16 and f.d_date>=:data15 and f.id_p=smena.w_id and f.id_o=7778 and f.i_night=0),"),
    QStringLiteral(
        "(select coalesce(sum(f.cnt),0)::numeric(10,2) f_sum8h_n from accounts_dep.fatigue f where f.d_date<:data18 and f.d_date>=:data17 and f.id_p=smena.w_id and f.id_o=7778 and f.i_night=1),"),
    QStringLiteral(
        "(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum7_all from accounts_dep.fatigue f where f.d_date<:data20 and f.d_date>=:data19 and f.id_o=7777),"),
    QStringLiteral(
        "(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum8_all from accounts_dep.fatigue f where f.d_date<:data22 and f.d_date>=:data21 and f.id_o=7778)"),
    QStringLiteral("from cmn_contractor.person person,accounts_dep.izdel,accounts_dep.oper,accounts_dep.smena,accounts_dep.vid_oper "),
    QStringLiteral("where smena.o_id=oper.id and smena.w_id=s_code::integer and smena.i_id=izdel.id "),
    QStringLiteral("and smena.o_id=oper.id and w_id=s_code::integer and oper.vid=vid_oper.id "),
    QStringLiteral("and smena.data<:data10 and smena.data>=:data9 "),
    QStringLiteral("group by fio, marka,vid_oper.vid, oper.naimen, color, w_id "),
    QStringLiteral("order by fio, marka, vid_oper.vid, oper.naimen"),
};

// The statements of the report by products, the detailed report by products and the reports
// window's export as first written, grouping and sorting by the names themselves.
inline const QStringList productsReportRowsAsWritten = {
    QStringLiteral("select sum(smena.kol_vo-smena.brak)::numeric as kolvo, vid_oper.vid,"),
    QStringLiteral("izdel.nom, oper.naimen, color,  round((izdel.massa*sum(smena.kol_vo-smena.brak))::numeric,2) as mass"),
    QStringLiteral(
        "from accounts_dep.smena,accounts_dep.izdel,accounts_dep.vid_oper, accounts_dep.oper where izdel.id=smena.i_id and vid_oper.id=oper.vid"),
    QStringLiteral("and oper.id=smena.o_id and smena.data<:data2 and smena.data>=:data1 "),
    QStringLiteral("group by izdel.nom,color, oper.naimen, vid_oper.vid, izdel.massa order by izdel.nom"),
};

inline const QStringList productsDetailedReportRowsAsWritten = {
    QStringLiteral("select izdel.marka, vid_oper.vid vid, oper.naimen, izdel.nom,"),
    QStringLiteral("sum(smena.kol_vo)::numeric as kolvo, sum(smena.brak) as brk, "),
    QStringLiteral("sum((kol_vo-brak)*smena.cena) as summa, color, round((izdel.massa*sum(smena.kol_vo))::numeric,2) as mass "),
    QStringLiteral(
        "from accounts_dep.izdel,accounts_dep.oper,accounts_dep.smena,accounts_dep.vid_oper where smena.o_id=oper.id and smena.i_id=izdel.id "),
    QStringLiteral("and smena.o_id=oper.id and oper.vid=vid_oper.id and smena.data<:data2 and "),
    QStringLiteral("smena.data>=:data1 group by izdel.nom, marka, vid_oper.vid, oper.naimen, color,massa "),
    QStringLiteral("order by izdel.nom,marka, vid_oper.vid, oper.naimen"),
};

inline const QStringList exportRowsAsWritten = {
    QStringLiteral("select sum(smena.kol_vo-smena.brak)::numeric as kolvo, vid_oper.vid,"),
    QStringLiteral("izdel.nom, oper.naimen, color,izdel.massa*sum(smena.kol_vo-smena.brak) as mass "),
    QStringLiteral(
        "from accounts_dep.smena,accounts_dep.izdel,accounts_dep.vid_oper, accounts_dep.oper where izdel.id=smena.i_id and vid_oper.id=oper.vid"),
    QStringLiteral("and oper.id=smena.o_id and smena.data<:data2 and smena.data>=:data1 "),
    QStringLiteral("group by izdel.nom,color, oper.naimen, vid_oper.vid, izdel.massa order by izdel.nom"),
};

// The detailed report's statement as it stood before its rows and its workers' hourly works were
// read apart: its rows carry the worker's number and his hourly works, the same on each of his rows.
inline const QStringList workersDetailedReportRowsBefore = {
    QStringLiteral("with a as (select f.id_p,"),
    QStringLiteral("sum(f.cnt*f.price) filter (where f.d_date<:data2 and f.d_date>=:data1 and f.id_o=7777 and f.i_night=0) f_sum7,"),
    QStringLiteral("sum(f.cnt*f.price) filter (where f.d_date<:data4 and f.d_date>=:data3 and f.id_o=7777 and f.i_night=1) f_sum7_n,"),
    QStringLiteral("sum(f.cnt*f.price) filter (where f.d_date<:data6 and f.d_date>=:data5 and f.id_o=7778 and f.i_night=0) f_sum8,"),
    QStringLiteral("sum(f.cnt*f.price) filter (where f.d_date<:data8 and f.d_date>=:data7 and f.id_o=7778 and f.i_night=1) f_sum8_n,"),
    QStringLiteral("sum(f.cnt) filter (where f.d_date<:data12 and f.d_date>=:data11 and f.id_o=7777 and f.i_night=0) f_sum7h,"),
    QStringLiteral("sum(f.cnt) filter (where f.d_date<:data14 and f.d_date>=:data13 and f.id_o=7777 and f.i_night=1) f_sum7h_n,"),
    QStringLiteral("sum(f.cnt) filter (where f.d_date<:data16 and f.d_date>=:data15 and f.id_o=7778 and f.i_night=0) f_sum8h,"),
    QStringLiteral("sum(f.cnt) filter (where f.d_date<:data18 and f.d_date>=:data17 and f.id_o=7778 and f.i_night=1) f_sum8h_n"),
    QStringLiteral("from accounts_dep.fatigue f"),
    QStringLiteral("where f.d_date<greatest(:data2,:data4,:data6,:data8,:data12,:data14,:data16,:data18)"),
    QStringLiteral("and f.d_date>=least(:data1,:data3,:data5,:data7,:data11,:data13,:data15,:data17)"),
    QStringLiteral("group by f.id_p),"),
    QStringLiteral("p as (select s_code, s_caption, dense_rank() over (order by s_caption) fr from cmn_contractor.person),"),
    QStringLiteral("i as (select id, marka, dense_rank() over (order by marka) mr from accounts_dep.izdel),"),
    QStringLiteral("v as (select id, vid, dense_rank() over (order by vid) vr from accounts_dep.vid_oper)"),
    QStringLiteral("select s_caption fio, i.marka, v.vid, oper.naimen, sum(time) as sum_time,"),
    QStringLiteral("sum(smena.kol_vo)::numeric(10,2) as kolvo, sum(smena.brak) as brk, sum((kol_vo-brak)*"),
    QStringLiteral("smena.cena)::numeric(10,2) as summa, color, sum(smena.prize*(kol_vo-brak)*smena.cena/100)::numeric(10,2) as s_prize,"),
    QStringLiteral("coalesce(a.f_sum7,0)::numeric(10,2) f_sum7, coalesce(a.f_sum7_n,0)::numeric(10,2) f_sum7_n,"),
    QStringLiteral("coalesce(a.f_sum8,0)::numeric(10,2) f_sum8, coalesce(a.f_sum8_n,0)::numeric(10,2) f_sum8_n,"),
    QStringLiteral("coalesce(a.f_sum7h,0)::numeric(10,2) f_sum7h, coalesce(a.f_sum7h_n,0)::numeric(10,2) f_sum7h_n,"),
    QStringLiteral("coalesce(a.f_sum8h,0)::numeric(10,2) f_sum8h, coalesce(a.f_sum8h_n,0)::numeric(10,2) f_sum8h_n,"),
    QStringLiteral(
        "(select coalesce(sum(x.s),0)::numeric(10,2) f_sum7_all from (select sum(f.cnt*f.price)::numeric(10,2) s from accounts_dep.fatigue f"),
    QStringLiteral(" where f.d_date<:data20 and f.d_date>=:data19 and f.id_o=7777 group by f.id_p, f.i_night) x),"),
    QStringLiteral(
        "(select coalesce(sum(x.s),0)::numeric(10,2) f_sum8_all from (select sum(f.cnt*f.price)::numeric(10,2) s from accounts_dep.fatigue f"),
    QStringLiteral(" where f.d_date<:data22 and f.d_date>=:data21 and f.id_o=7778 group by f.id_p, f.i_night) x),"),
    QStringLiteral("smena.w_id,"),
    QStringLiteral("(select coalesce(sum(round((coalesce(x.f_sum7,0)::numeric(10,2)+coalesce(x.f_sum7_n,0)::numeric(10,2)"),
    QStringLiteral("+coalesce(x.f_sum8,0)::numeric(10,2)+coalesce(x.f_sum8_n,0)::numeric(10,2))/1.2, 2)),0) from a x) net_aux_all"),
    QStringLiteral("from p, i, accounts_dep.oper, accounts_dep.smena left join a on a.id_p=smena.w_id, v"),
    QStringLiteral("where smena.o_id=oper.id and smena.w_id=s_code::integer and smena.i_id=i.id and oper.vid=v.id"),
    QStringLiteral("and smena.data<:data10 and smena.data>=:data9"),
    QStringLiteral("group by fr, mr, vr, oper.naimen, color, w_id, s_caption, i.marka, v.vid,"),
    QStringLiteral("a.f_sum7, a.f_sum7_n, a.f_sum8, a.f_sum8_n, a.f_sum7h, a.f_sum7h_n, a.f_sum8h, a.f_sum8h_n"),
    QStringLiteral("order by fr, smena.w_id, mr, vr, oper.naimen"),
};

// A result as text: each column as "name type(typmod)", each row its cells ("<null>" for null).
struct Result {
    QStringList columns;
    std::vector<QStringList> rows;
    QString error;
};

// Runs the statement on the connection with JIT off, its parameters sent as they are; parameter
// dataN is sent as the timestamp text param(N).
inline Result run(db::Connection& conn, const QStringList& lines, const std::function<QByteArray(int n)>& param)
{
    Result out;
    const db::ParsedSql parsed = db::parseNamedParams(lines.join(u'\n'));
    std::vector<QByteArray> texts;
    std::vector<const char*> values;
    std::vector<unsigned int> types;
    for (const QString& name : parsed.names) {
        if (name == u"coefficient") { // the coefficient р/к, as shipped
            texts.push_back("1.2");
            types.push_back(1700); // numeric
            continue;
        }
        texts.push_back(param(name.mid(4).toInt()));
        types.push_back(1114); // timestamp
    }
    for (const QByteArray& t : texts) values.push_back(t.constData());
    try {
        conn.exec("set jit = off");
        const db::Result r = conn.exec(parsed.text.toUtf8(), int(values.size()), types.data(), values.data());
        // a numeric is compared by its scale (the kopecks), not its width: the sums in use are wider
        // than the references' numeric(10,2), so that no month of records overflows them
        for (int c = 0; c < r.columns(); ++c) {
            const int mod = r.columnModifier(c);
            const QString modifier =
                r.columnType(c) == 1700 && mod >= 4 ? QStringLiteral("scale %1").arg((mod - 4) & 0xffff) : QString::number(mod);
            out.columns << QStringLiteral("%1 %2(%3)").arg(r.columnName(c)).arg(r.columnType(c)).arg(modifier);
        }
        out.rows.reserve(size_t(r.rows()));
        for (int i = 0; i < r.rows(); ++i) {
            QStringList row;
            for (int c = 0; c < r.columns(); ++c) row << (r.isNull(i, c) ? QStringLiteral("<null>") : r.text(i, c));
            out.rows.push_back(std::move(row));
        }
    } catch (const db::DbError& e) {
        out.error = e.message();
    }
    return out;
}

// What differs between two results of a statement ordered by the columns `keys` (their numbers);
// empty when nothing does. Rows that share those columns may come in either order (the order leaves
// them free), so each run of them is compared as a set; the runs themselves must follow in one order.
inline QString difference(const Result& a, const Result& b, const std::vector<int>& keys)
{
    if (!a.error.isEmpty() || !b.error.isEmpty()) return a.error + b.error;
    if (a.columns != b.columns) return QStringLiteral("columns: %1 / %2").arg(a.columns.join(u','), b.columns.join(u','));
    if (a.rows.size() != b.rows.size()) return QStringLiteral("rows: %1 / %2").arg(a.rows.size()).arg(b.rows.size());
    auto key = [&keys](const QStringList& row) {
        QStringList k;
        for (int c : keys) k << row.value(c);
        return k;
    };
    size_t i = 0;
    while (i < a.rows.size()) {
        size_t end = i + 1;
        while (end < a.rows.size() && key(a.rows[end]) == key(a.rows[i])) ++end;
        std::vector<QStringList> ra(a.rows.begin() + long(i), a.rows.begin() + long(end));
        std::vector<QStringList> rb(b.rows.begin() + long(i), b.rows.begin() + long(end));
        std::sort(ra.begin(), ra.end());
        std::sort(rb.begin(), rb.end());
        if (ra != rb) return QStringLiteral("rows %1..%2: %3 / %4").arg(i).arg(end - 1).arg(ra.front().join(u'|'), rb.front().join(u'|'));
        if (end < b.rows.size() && key(b.rows[end]) == key(a.rows[i]))
            return QStringLiteral("row %1 runs on in the second result").arg(end);
        i = end;
    }
    return QString();
}

// The same for a statement ordered by its first `keys` columns.
inline QString difference(const Result& a, const Result& b, int keys)
{
    std::vector<int> columns;
    for (int c = 0; c < keys; ++c) columns.push_back(c);
    return difference(a, b, columns);
}

// The column of this name ("name type(modifier)" in Result::columns); -1 when none.
inline int columnOf(const Result& r, const char* name)
{
    for (int c = 0; c < r.columns.size(); ++c)
        if (r.columns[c].section(u' ', 0, 0) == QLatin1String(name)) return c;
    return -1;
}

// The result's columns of these names only, in this order.
inline Result project(const Result& r, const QStringList& names)
{
    Result out;
    out.error = r.error;
    std::vector<int> cols;
    for (const QString& n : names) {
        cols.push_back(columnOf(r, n.toLatin1().constData()));
        if (cols.back() < 0) out.error += QStringLiteral("no column ") + n;
        else out.columns << r.columns[cols.back()];
    }
    if (!out.error.isEmpty()) return out;
    for (const QStringList& row : r.rows) {
        QStringList kept;
        for (int c : cols) kept << row[c];
        out.rows.push_back(kept);
    }
    return out;
}

// The detailed report's columns that the statement it replaced has as well, and means the same by:
// since then its rows carry the worker's number and every worker's hourly works without р/к, and its
// period totals of hourly works add each worker's rounded amounts.
inline const QStringList& detailedReportColumnsAsBefore()
{
    static const QStringList kept = {"fio",     "marka",  "vid",      "naimen", "sum_time", "kolvo",   "brk",       "summa",   "color",
                                     "s_prize", "f_sum7", "f_sum7_n", "f_sum8", "f_sum8_n", "f_sum7h", "f_sum7h_n", "f_sum8h", "f_sum8h_n"};
    return kept;
}

// The detailed report's rows with their worker's hourly works beside each (workers: its second
// statement, one row per worker with works; a worker without reads 0.00) and the period's totals, as
// the statement before gave them in one. Its kind of operation is compared as text without trailing blanks: the fixed
// text of vid_oper comes padded to its width in the statement before and trimmed in the new one, and
// both print the same.
inline Result withWorkerFigures(const Result& rows, const Result& workers)
{
    Result out = rows;
    if (!rows.error.isEmpty() || !workers.error.isEmpty()) {
        out.error = rows.error + workers.error;
        return out;
    }
    const int w = columnOf(rows, "w_id"), fw = columnOf(workers, "w_id");
    if (w < 0 || fw < 0) {
        out.error = QStringLiteral("no w_id");
        return out;
    }
    std::vector<int> cols;
    for (int c = 0; c < workers.columns.size(); ++c)
        if (c != fw) {
            out.columns << workers.columns[c];
            cols.push_back(c);
        }
    std::map<QString, const QStringList*> byWorker;
    for (const QStringList& r : workers.rows) byWorker[r[fw]] = &r;
    for (QStringList& r : out.rows) {
        const auto at = byWorker.find(r[w]);
        for (int c : cols) {
            // the period's totals (…_all) stand on every row of the workers alike
            const bool period = workers.columns[c].section(u' ', 0, 0).endsWith(QLatin1String("_all"));
            if (period && !workers.rows.empty()) r << workers.rows.front()[c];
            else r << (at == byWorker.end() ? QStringLiteral("0.00") : (*at->second)[c]);
        }
    }
    return out;
}

// A column of floating amounts to `digits` decimals: the server adds a group's doubles in whatever order
// its plan reads them, so their last binary digits differ from run to run of one statement; the
// reports print them to three.
inline Result rounded(Result r, const char* column, int digits)
{
    const int c = columnOf(r, column);
    if (c < 0) return r;
    for (QStringList& row : r.rows) row[c] = QString::number(row[c].toDouble(), 'f', digits);
    return r;
}

// The column "vid" as text without its trailing blanks, whatever its type.
inline Result vidAsText(Result r)
{
    const int v = columnOf(r, "vid");
    if (v < 0) return r;
    r.columns[v] = QStringLiteral("vid");
    for (QStringList& row : r.rows) {
        while (row[v].endsWith(u' ')) row[v].chop(1);
    }
    return r;
}

} // namespace reference
