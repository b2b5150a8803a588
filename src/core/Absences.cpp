#include "Absences.h"

#include "Calendar.h"
#include "Guards.h"
#include "platform/db/Connection.h"

#include <QStringList>
#include <algorithm>

namespace app {

namespace {

// The worker's days with hours in the timesheet rows, from `from` to `to`: "3 ноября (8 ч)".
QStringList daysWithHours(db::Connection& c, qint64 worker, const QDate& from, const QDate& to)
{
    QStringList cells;
    for (int d = 1; d <= 31; ++d) cells << QStringLiteral("h.d%1").arg(d);
    const db::Result r =
        c.exec(QStringLiteral("select to_char(make_date(h.year, h.month, x.d::integer), 'YYYY-MM-DD') as day, sum(x.v)\n"
                              "  from accounts_dep.h_tabel h\n"
                              " cross join lateral unnest(array[%1]) with ordinality as x(v, d)\n"
                              " where h.w_id = $1 and (h.year, h.month) between ($2, $3) and ($4, $5) and x.v > 0\n"
                              "   and x.d <= extract(day from make_date(h.year, h.month, 1) + interval '1 month' - interval '1 day')\n"
                              "   and make_date(h.year, h.month, x.d::integer) between $6::date and $7::date\n"
                              " group by 1 order by 1")
                   .arg(cells.join(QStringLiteral(", "))),
               {worker, from.year(), from.month(), to.year(), to.month(), from, to});
    QStringList out;
    for (int i = 0; i < r.rows(); ++i)
        out << QStringLiteral("%1 (%2 ч)").arg(dayAndMonth(QDate::fromString(r.text(i, 0), Qt::ISODate))).arg(r.integer(i, 1));
    return out;
}

} // namespace

QString AbsenceKind::caption() const { return QStringLiteral("%1 %2 — %3").arg(letter).arg(code, 2, 10, QChar(u'0')).arg(name); }

std::vector<AbsenceKind> absenceKinds(db::Connection& c)
{
    std::vector<AbsenceKind> out;
    const db::Result r = c.exec(QByteArrayLiteral("select id, letter, name from accounts_dep.absence_kind order by id"));
    for (int i = 0; i < r.rows(); ++i) out.push_back({int(r.integer(i, 0)), r.text(i, 1), r.text(i, 2)});
    return out;
}

bool isAnnualLeave(int code) { return code == 9 || code == 10; }

int absenceDaysInMonth(const Absence& a, int month, int year, ProductionCalendar& calendar)
{
    const QDate first(year, month, 1), last = first.addDays(first.daysInMonth() - 1);
    int days = 0;
    for (QDate d = std::max(a.from, first); d <= std::min(a.to, last); d = d.addDays(1))
        if (!(isAnnualLeave(a.kind) && calendar.year(d.year()).kind(d) == DayKind::Holiday)) ++days;
    return days;
}

std::vector<Absence> monthAbsences(db::Connection& c, int month, int year)
{
    const QDate first(year, month, 1);
    const db::Result r =
        c.exec(QStringLiteral("select a.id, a.w_id, coalesce(p.fio, ''), a.kind, k.letter, to_char(a.date_from, 'YYYY-MM-DD'),\n"
                              "       to_char(a.date_to, 'YYYY-MM-DD'), a.note\n"
                              "  from accounts_dep.absence a\n"
                              "  join accounts_dep.absence_kind k on k.id = a.kind\n"
                              "  left join accounts_dep.person p on p.id = a.w_id\n"
                              " where a.date_to >= $1::date and a.date_from <= $2::date\n"
                              " order by 3, a.w_id, a.date_from"),
               {first, first.addDays(first.daysInMonth() - 1)});
    std::vector<Absence> out;
    out.reserve(size_t(r.rows()));
    for (int i = 0; i < r.rows(); ++i) {
        Absence a;
        a.id = r.integer(i, 0);
        a.worker = r.integer(i, 1);
        a.workerName = r.text(i, 2).trimmed();
        a.kind = int(r.integer(i, 3));
        a.letter = r.text(i, 4);
        a.from = QDate::fromString(r.text(i, 5), Qt::ISODate);
        a.to = QDate::fromString(r.text(i, 6), Qt::ISODate);
        a.note = r.text(i, 7);
        out.push_back(std::move(a));
    }
    return out;
}

std::optional<QString> saveAbsence(db::Connection& c, Absence& a)
{
    if (a.worker <= 0) return QStringLiteral("Выберите рабочего.");
    if (a.kind <= 0) return QStringLiteral("Выберите код неявки.");
    if (!a.from.isValid() || !a.to.isValid()) return QStringLiteral("Укажите дни неявки: с какого и по какое число.");
    if (a.to < a.from)
        return QStringLiteral("Неявка кончается раньше, чем начинается: с %1 по %2.")
            .arg(a.from.toString(QStringLiteral("dd.MM.yyyy")), a.to.toString(QStringLiteral("dd.MM.yyyy")));
    db::Transaction tx(c);
    // two administrators entering absences of one worker: one after the other (the worker's row
    // held; a save of his records, which holds it for key share only, goes on)
    c.execute(QStringLiteral("select 1 from accounts_dep.person where id = $1 for no key update"), {a.worker});
    const db::Result other =
        c.exec(QStringLiteral("select k.letter, to_char(a.date_from, 'DD.MM.YYYY'), to_char(a.date_to, 'DD.MM.YYYY')\n"
                              "  from accounts_dep.absence a join accounts_dep.absence_kind k on k.id = a.kind\n"
                              " where a.w_id = $1 and a.id <> $2 and a.date_from <= $4::date and a.date_to >= $3::date\n"
                              " order by a.date_from limit 1"),
               {a.worker, a.id, a.from, a.to});
    if (other.rows())
        return QStringLiteral("Неявка не записана: в эти дни у рабочего уже есть неявка %1 с %2 по %3.")
            .arg(other.text(0, 0), other.text(0, 1), other.text(0, 2));
    const QStringList worked = daysWithHours(c, a.worker, a.from, a.to);
    if (!worked.isEmpty())
        return QStringLiteral("Неявка не записана: у рабочего есть часы в табеле %1 %2.")
            .arg(worked.size() == 1 ? QStringLiteral("за") : QStringLiteral("за дни"), worked.join(QStringLiteral(", ")));
    if (a.id == 0) {
        const db::Result r = c.exec(QStringLiteral("insert into accounts_dep.absence (w_id, kind, date_from, date_to, note)"
                                                   " values ($1, $2, $3, $4, $5) returning id"),
                                    {a.worker, a.kind, a.from, a.to, a.note.trimmed()});
        a.id = r.integer(0, 0);
    } else if (c.execute(QStringLiteral(
                             "update accounts_dep.absence set w_id = $2, kind = $3, date_from = $4, date_to = $5, note = $6 where id = $1"),
                         {a.id, a.worker, a.kind, a.from, a.to, a.note.trimmed()})
               == 0) {
        return QStringLiteral("Эту неявку удалили на другом рабочем месте: она не записана.");
    }
    tx.commit();
    return std::nullopt;
}

void deleteAbsence(db::Connection& c, qint64 id) { deleteRows(c, "accounts_dep.absence", "id", {id}); }

} // namespace app
