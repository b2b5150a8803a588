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
#include <vector>

namespace reference {

inline const QStringList workersReportRowsAsWritten = {
    QStringLiteral("select person.s_caption fio, sum(smena.kol_vo-smena.brak)::numeric(10,2) as kolvo,vid_oper.vid, "),
    QStringLiteral("sum((kol_vo-brak)*smena.cena)::numeric(10,2) as summa,izdel.nom, oper.naimen, color,"),
    QStringLiteral("(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum7 from accounts_dep.fatigue f where f.d_date<:data4 and f.d_date>=:data3 and f.id_p=smena.w_id and f.id_nom=izdel.id_nom and f.id_o=7777),"),
    QStringLiteral("(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum8 from accounts_dep.fatigue f where f.d_date<:data6 and f.d_date>=:data5 and f.id_p=smena.w_id and f.id_nom=izdel.id_nom and f.id_o=7778),"),
    QStringLiteral("(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum78 from accounts_dep.fatigue f where f.d_date<:data8 and f.d_date>=:data7 and f.id_p=smena.w_id),"),
    QStringLiteral("(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum7_all from accounts_dep.fatigue f where f.d_date<:data10 and f.d_date>=:data9 and f.id_o=7777),"),
    QStringLiteral("(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum8_all from accounts_dep.fatigue f where f.d_date<:data12 and f.d_date>=:data11 and f.id_o=7778)"),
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
    QStringLiteral("(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum7 from accounts_dep.fatigue f where f.d_date<:data2 and f.d_date>=:data1 and f.id_p=smena.w_id and f.id_o=7777 and f.i_night=0),"),
    QStringLiteral("(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum7_n from accounts_dep.fatigue f where f.d_date<:data4 and f.d_date>=:data3 and f.id_p=smena.w_id and f.id_o=7777 and f.i_night=1),"),
    QStringLiteral("(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum8 from accounts_dep.fatigue f where f.d_date<:data6 and f.d_date>=:data5 and f.id_p=smena.w_id and f.id_o=7778 and f.i_night=0),"),
    QStringLiteral("(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum8_n from accounts_dep.fatigue f where f.d_date<:data8 and f.d_date>=:data7 and f.id_p=smena.w_id and f.id_o=7778 and f.i_night=1),"),
    QStringLiteral("(select coalesce(sum(f.cnt),0)::numeric(10,2) f_sum7h from accounts_dep.fatigue f where f.d_date<:data12 and f.d_date>=:data11 and f.id_p=smena.w_id and f.id_o=7777 and f.i_night=0),"),
    QStringLiteral("(select coalesce(sum(f.cnt),0)::numeric(10,2) f_sum7h_n from accounts_dep.fatigue f where f.d_date<:data14 and f.d_date>=:data13 and f.id_p=smena.w_id and f.id_o=7777 and f.i_night=1),"),
    QStringLiteral("(select coalesce(sum(f.cnt),0)::numeric(10,2) f_sum8h from accounts_dep.fatigue f where f.d_date<:data16 and f.d_date>=:data15 and f.id_p=smena.w_id and f.id_o=7778 and f.i_night=0),"),
    QStringLiteral("(select coalesce(sum(f.cnt),0)::numeric(10,2) f_sum8h_n from accounts_dep.fatigue f where f.d_date<:data18 and f.d_date>=:data17 and f.id_p=smena.w_id and f.id_o=7778 and f.i_night=1),"),
    QStringLiteral("(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum7_all from accounts_dep.fatigue f where f.d_date<:data20 and f.d_date>=:data19 and f.id_o=7777),"),
    QStringLiteral("(select coalesce(sum(f.cnt*f.price),0)::numeric(10,2) f_sum8_all from accounts_dep.fatigue f where f.d_date<:data22 and f.d_date>=:data21 and f.id_o=7778)"),
    QStringLiteral("from cmn_contractor.person person,accounts_dep.izdel,accounts_dep.oper,accounts_dep.smena,accounts_dep.vid_oper "),
    QStringLiteral("where smena.o_id=oper.id and smena.w_id=s_code::integer and smena.i_id=izdel.id "),
    QStringLiteral("and smena.o_id=oper.id and w_id=s_code::integer and oper.vid=vid_oper.id "),
    QStringLiteral("and smena.data<:data10 and smena.data>=:data9 "),
    QStringLiteral("group by fio, marka,vid_oper.vid, oper.naimen, color, w_id "),
    QStringLiteral("order by fio, marka, vid_oper.vid, oper.naimen"),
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
        texts.push_back(param(name.mid(4).toInt()));
        types.push_back(1114);   // timestamp
    }
    for (const QByteArray& t : texts) values.push_back(t.constData());
    try {
        conn.exec("set jit = off");
        const db::Result r = conn.exec(parsed.text.toUtf8(), int(values.size()), types.data(), values.data());
        for (int c = 0; c < r.columns(); ++c)
            out.columns << QStringLiteral("%1 %2(%3)").arg(r.columnName(c)).arg(r.columnType(c)).arg(r.columnModifier(c));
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
        if (ra != rb)
            return QStringLiteral("rows %1..%2: %3 / %4").arg(i).arg(end - 1).arg(ra.front().join(u'|'), rb.front().join(u'|'));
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
    static const QStringList kept = {"fio", "marka", "vid", "naimen", "sum_time", "kolvo", "brk", "summa", "color", "s_prize", "f_sum7", "f_sum7_n",
                                     "f_sum8", "f_sum8_n", "f_sum7h", "f_sum7h_n", "f_sum8h", "f_sum8h_n"};
    return kept;
}

} // namespace reference
