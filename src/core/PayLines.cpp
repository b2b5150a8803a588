/*
 * Builds the pay sheet: one statement that sums each worker's piece earnings and four kinds of
 * hourly works with their hours, the totals and a net after the pay coefficient, a variant of it
 * over the worker's own views, and a statement of days worked. The coefficient is kept in
 * thousandths, read from text with a point or comma, stored as a setting and put into the
 * statement as point text. setPayPeriod binds the named parameters these statements use, each date
 * under two names.
 */
#include "PayLines.h"

#include "core/Settings.h"
#include "platform/db/Connection.h"
#include "platform/db/Format.h"
#include "platform/db/Query.h"

#include <cmath>
#include <cstdlib>
#include <QRegularExpression>

namespace app {

// Same order in both lists: entry i of each names the money and the hours of the same part of the
// pay sheet's columns.
const char* const kPayMoney[] = {"piece_sum", "aux_day", "aux_night", "avg_day", "avg_night", "total"};
const char* const kPayHours[] = {"piece_h", "aux_day_h", "aux_night_h", "avg_day_h", "avg_night_h", "total_h"};

namespace {
const char* const kSetting = "pay.coefficient";
}
// the pay sheet's statement over the plant's tables
static QString paySheetOverPlant();

QString PayCoefficient::sqlText() const
{
    // Thousandths as a point decimal, then trailing zeros and a bare point are cut: 1250 gives
    // "1.250", then "1.25"; 2000 gives "2.000", then "2".
    QString t = QStringLiteral("%1.%2").arg(thousandths / 1000).arg(thousandths % 1000, 3, 10, QChar(u'0'));
    while (t.endsWith(u'0')) t.chop(1);
    if (t.endsWith(u'.')) t.chop(1);
    return t;
}

QString PayCoefficient::text() const
{
    QString t = sqlText();
    t.replace(u'.', db::systemDecimalPoint());
    return t;
}

std::optional<PayCoefficient> parsePayCoefficient(const QString& text)
{
    QString t = text.trimmed();
    t.replace(u',', u'.');
    // One whole digit and up to three places, once a comma has become a point.
    static const QRegularExpression shape(QStringLiteral("^([0-9])(?:\\.([0-9]{1,3}))?$"));
    const QRegularExpressionMatch m = shape.match(t);
    if (!m.hasMatch()) return std::nullopt;
    const int whole = m.captured(1).toInt();
    // Places are padded on the right to three: "1.5" gives 500, so 1500 thousandths.
    const QString fraction = (m.captured(2) + QStringLiteral("000")).left(3);
    const int thousandths = whole * 1000 + fraction.toInt();
    // Only 1 to 3 inclusive: "0.9" and "3.001" are refused.
    if (thousandths < 1000 || thousandths > 3000) return std::nullopt;
    return PayCoefficient{thousandths};
}

PayCoefficient readPayCoefficient(db::Connection& c)
{
    // A missing or unreadable setting gives the default-built PayCoefficient rather than failing.
    return parsePayCoefficient(readSetting(c, QString::fromLatin1(kSetting))).value_or(PayCoefficient{});
}

// Stored with a point whatever the system's decimal point is; parsePayCoefficient reads it back.
void writePayCoefficient(db::Connection& c, const PayCoefficient& k) { writeSetting(c, QString::fromLatin1(kSetting), k.sqlText()); }

double netOf(double amount, const PayCoefficient& k)
{
    // NaN and infinities come back as they are.
    if (!std::isfinite(amount)) return amount;
    const qint64 kopecks = std::llround(amount * 100);
    // kopecks / k = kopecks * 1000 / thousandths, rounded half up on its magnitude
    const qint64 t = k.thousandths;
    // (|k| x 2000 + t) / (2t) is |k| x 1000 / t plus a half, truncated: 100.00 at 1.25 gives
    // (20000000 + 1250) / 2500 = 8000, that is 80.00; one kopeck at 2 gives (2000 + 2000) / 4000 =
    // 1. The sign goes back after, so halves go away from zero.
    const qint64 net = (std::llabs(kopecks) * 2000 + t) / (2 * t);
    return double(kopecks < 0 ? -net : net) / 100;
}

QString paySheetStatement(PayRows rows)
{
    QString statement = paySheetOverPlant();
    if (rows == PayRows::Plant) return statement;
    // the same statement over the worker's own rows: each table it reads by the view of his rows
    // that has the columns it reads
    for (const auto& [table, own] : {std::pair{"from cmn_contractor.person p", "from accounts_dep.own_contractors p"},
                                     std::pair{"from accounts_dep.smena", "from accounts_dep.own_records smena"},
                                     std::pair{"from accounts_dep.fatigue f", "from accounts_dep.own_hourly_works f"},
                                     std::pair{"join accounts_dep.person ap", "join accounts_dep.own_staff ap"},
                                     std::pair{"join accounts_dep.department d", "join accounts_dep.own_departments d"}}) {
        Q_ASSERT(statement.count(QLatin1String(table)) == 1);
        statement.replace(QLatin1String(table), QLatin1String(own));
    }
    return statement;
}

// Persons get a number only for codes of 1 to 9 digits, so the cast never fails; records and works
// are matched to it by w_id or id_p. Each piece row is rounded to numeric(20,2) before summing, as
// is each works sum. Lines take every worker found in either part; the name comes from the person
// with that number, by id only when none has it. A department of -1 keeps every line, otherwise
// lines of that department, 0 meaning workers of none. Dates run from :from inclusive to :to
// exclusive.
static QString paySheetOverPlant()
{
    // The piece part as the detailed report by workers has it: its rows (worker, item, kind of
    // operation, product kind, colour) each rounded to the kopeck, then added up; the hourly works
    // of the worker's number by kind and day or night, each sum rounded as the report rounds it.
    // The report's rows are told apart by names; here each name stands for the least id that bears
    // it (a worker's name with their number, an item's mark, an operation's kind with its name), so
    // the month's records are grouped by numbers, not sorted by texts: the same rows, half the time.
    return QStringLiteral(
        "with persons as (\n"
        "  select p.id, p.s_caption, p.s_code, case when p.s_code ~ '^[0-9]{1,9}$' then p.s_code::integer end as num\n"
        "    from cmn_contractor.person p\n"
        "), piece as (\n"
        "  select r.w_id, sum(r.sum_time) as piece_h, sum(r.summa) as piece_sum from (\n"
        "    select smena.w_id, sum(time) as sum_time, sum((kol_vo-brak)*smena.cena)::numeric(20,2) as summa\n"
        "      from accounts_dep.smena\n"
        "      join (select num, min(id) over (partition by num, s_caption) as k from persons) person on person.num = smena.w_id\n"
        "      join (select id, min(id) over (partition by marka)::bigint as k from accounts_dep.izdel) izdel on izdel.id = smena.i_id\n"
        "      join (select oper.id, min(oper.id) over (partition by vid_oper.vid, oper.naimen) as k\n"
        "              from accounts_dep.oper join accounts_dep.vid_oper on vid_oper.id = oper.vid) oper on oper.id = smena.o_id\n"
        "     where smena.data < :to and smena.data >= :from\n"
        "     group by person.k, izdel.k, oper.k, smena.color, smena.w_id) r\n"
        "   group by r.w_id\n"
        "), works as (\n"
        "  select f.id_p as w_id,\n"
        "         coalesce(sum(f.cnt) filter (where f.id_o = 7777 and f.i_night = 0), 0) as aux_day_h,\n"
        "         coalesce(sum(f.cnt*f.price) filter (where f.id_o = 7777 and f.i_night = 0), 0)::numeric(20,2) as aux_day,\n"
        "         coalesce(sum(f.cnt) filter (where f.id_o = 7777 and f.i_night = 1), 0) as aux_night_h,\n"
        "         coalesce(sum(f.cnt*f.price) filter (where f.id_o = 7777 and f.i_night = 1), 0)::numeric(20,2) as aux_night,\n"
        "         coalesce(sum(f.cnt) filter (where f.id_o = 7778 and f.i_night = 0), 0) as avg_day_h,\n"
        "         coalesce(sum(f.cnt*f.price) filter (where f.id_o = 7778 and f.i_night = 0), 0)::numeric(20,2) as avg_day,\n"
        "         coalesce(sum(f.cnt) filter (where f.id_o = 7778 and f.i_night = 1), 0) as avg_night_h,\n"
        "         coalesce(sum(f.cnt*f.price) filter (where f.id_o = 7778 and f.i_night = 1), 0)::numeric(20,2) as avg_night\n"
        "    from accounts_dep.fatigue f\n"
        "   where f.d_date < :to2 and f.d_date >= :from2\n"
        "   group by f.id_p\n"
        "), lines as (\n"
        "  select w.w_id, coalesce(p.piece_h, 0) as piece_h, coalesce(p.piece_sum, 0) as piece_sum,\n"
        "         coalesce(k.aux_day_h, 0) as aux_day_h, coalesce(k.aux_day, 0) as aux_day,\n"
        "         coalesce(k.aux_night_h, 0) as aux_night_h, coalesce(k.aux_night, 0) as aux_night,\n"
        "         coalesce(k.avg_day_h, 0) as avg_day_h, coalesce(k.avg_day, 0) as avg_day,\n"
        "         coalesce(k.avg_night_h, 0) as avg_night_h, coalesce(k.avg_night, 0) as avg_night\n"
        "    from (select w_id::numeric as w_id from piece union select w_id from works) w\n"
        "    left join piece p on p.w_id = w.w_id\n"
        "    left join works k on k.w_id = w.w_id\n"
        ")\n"
        "select l.*, coalesce(bynum.s_caption, byid.s_caption, '') as fio, coalesce(ap.tab_no, bynum.s_code, byid.s_code, '') as tab_no,\n"
        "       coalesce(d.name, '') as department,\n"
        "       l.piece_h + l.aux_day_h + l.aux_night_h + l.avg_day_h + l.avg_night_h as total_h,\n"
        "       l.piece_sum + l.aux_day + l.aux_night + l.avg_day + l.avg_night as total,\n"
        "       round((l.piece_sum + l.aux_day + l.aux_night + l.avg_day + l.avg_night) / cast(:coefficient as numeric), 2) as net\n"
        "  from lines l\n"
        "  left join persons bynum on bynum.num = l.w_id\n"
        "  left join persons byid on byid.id = l.w_id and bynum.id is null\n"
        "  left join accounts_dep.person ap on ap.id = coalesce(bynum.id, byid.id)\n"
        "  left join accounts_dep.department d on d.id = ap.department_id\n"
        " where cast(:department as integer) = -1 or coalesce(ap.department_id, 0) = cast(:department2 as integer)\n"
        " order by fio, l.w_id");
}

void setPayPeriod(db::Query& q, const QDate& from, const QDate& to)
{
    // The statements name each date twice (from and from2, to and to2), and both names get the
    // same date; to is the first day past the period, as the statements compare with <.
    for (const char* p : {"from", "from2"}) q.paramByName(QString::fromLatin1(p)).setAsDate(from);
    for (const char* p : {"to", "to2"}) q.paramByName(QString::fromLatin1(p)).setAsDate(to);
}

// Also binds the coefficient, as point text the statement casts to numeric, and the department
// under both its names, -1 for all.
void setPayPeriod(db::Query& q, const QDate& from, const QDate& to, const PayCoefficient& k, int department)
{
    for (const char* p : {"from", "from2"}) q.paramByName(QString::fromLatin1(p)).setAsDate(from);
    for (const char* p : {"to", "to2"}) q.paramByName(QString::fromLatin1(p)).setAsDate(to);
    q.paramByName(QStringLiteral("coefficient")).setAsString(k.sqlText());
    for (const char* p : {"department", "department2"}) q.paramByName(QString::fromLatin1(p)).setAsInteger(department);
}

QString payDaysStatement()
{
    // Per worker, the distinct days with piece records and with each kind of hourly work by day or
    // night. Each branch gives its rows with zeros in the other's columns, and union all followed
    // by the outer sum merges them into one row per worker.
    return QStringLiteral(
        "select w_id, sum(piece) as piece_d, sum(aux_day) as aux_day_d, sum(aux_night) as aux_night_d,\n"
        "       sum(avg_day) as avg_day_d, sum(avg_night) as avg_night_d\n"
        "  from (select w_id::numeric as w_id, count(distinct data) as piece, 0 as aux_day, 0 as aux_night, 0 as avg_day, 0 as avg_night\n"
        "          from accounts_dep.smena where data >= :from and data < :to group by w_id\n"
        "        union all\n"
        "        select id_p, 0,\n"
        "               count(distinct d_date) filter (where id_o = 7777 and i_night = 0), count(distinct d_date) filter (where id_o = 7777 and i_night = 1),\n"
        "               count(distinct d_date) filter (where id_o = 7778 and i_night = 0), count(distinct d_date) filter (where id_o = 7778 and i_night = 1)\n"
        "          from accounts_dep.fatigue where d_date >= :from2 and d_date < :to2 group by id_p) x\n"
        " group by w_id");
}

} // namespace app
