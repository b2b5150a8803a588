#include "AuxWork.h"

#include "core/DayCell.h"
#include "core/Guards.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"

#include <QRegularExpression>
#include <optional>
#include <vector>

namespace app {

namespace {

QString n(qint64 v) { return db::sqlNumber(v); }

// A decimal text as a whole number of ten-millionths (digits beyond the seventh rounded a half
// away from zero); nothing when it is no number or too large.
std::optional<qint64> tenMillionths(QString text)
{
    text = text.trimmed();
    if (text.contains(u'e', Qt::CaseInsensitive)) {
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (!ok) return std::nullopt;
        text = QString::number(v, 'f', 9);
    }
    static const QRegularExpression re(QStringLiteral("^([+-]?)([0-9]*)(?:[.,]([0-9]*))?$"));
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const QString whole = m.captured(2), fraction = m.captured(3);
    if (whole.isEmpty() && fraction.isEmpty()) return std::nullopt;
    if (whole.size() > 11) return std::nullopt;
    qint64 v = whole.isEmpty() ? 0 : whole.toLongLong();
    for (int i = 0; i < 7; ++i) v = v * 10 + (i < fraction.size() ? fraction.at(i).digitValue() : 0);
    if (fraction.size() > 7 && fraction.at(7).digitValue() >= 5) ++v;
    return m.captured(1) == u"-" ? -v : v;
}

// One cell of the timesheet is the same as another.
bool sameCell(const WorkCell& a, const WorkCell& b)
{
    return a.worker == b.worker && a.kind == b.kind && a.night == b.night && a.group == b.group && a.date == b.date;
}

// The cell a stored work makes up; locks the work's row against other writers till the end of the
// transaction. Nothing when the work is gone.
std::optional<WorkCell> storedCell(db::Connection& c, qint64 id)
{
    db::Query q(&c);
    q.setSql(QStringLiteral("select id_p, id_o, i_night, id_nom, d_date from accounts_dep.fatigue where id=") + n(id)
             + QStringLiteral(" for update"));
    q.open();
    if (q.isEmpty()) return std::nullopt;
    return WorkCell{q.fieldByName(QStringLiteral("id_p")).asInteger(), q.fieldByName(QStringLiteral("id_o")).asInteger(),
                    q.fieldByName(QStringLiteral("i_night")).asInt() != 0 ? 1 : 0, q.fieldByName(QStringLiteral("id_nom")).asInteger(),
                    q.fieldByName(QStringLiteral("d_date")).asDate()};
}

QString averagePrice(int month, int year, bool withItems)
{
    const int month2 = month == 12 ? 1 : month + 1;
    const int year2 = month == 12 ? year + 1 : year;
    return QStringLiteral("UPDATE accounts_dep.fatigue f SET price=coalesce((select case when coalesce(sum(s.time),0)::numeric(10,2)=0 then 0 else  "
                          "coalesce(sum((s.kol_vo-s.brak)*(s.cena+s.cena*f.i_holiday+s.cena*f.i_night*0.2))/sum(time),0)::numeric(10,2) end as price  "
                          "from accounts_dep.smena s, ")
           + (withItems ? QStringLiteral("accounts_dep.izdel gas, ") : QString())
           + QStringLiteral("accounts_dep.person p where  s.data<'01.") + n(month2) + u'.' + n(year2)
           + QStringLiteral("' and s.data>='01.") + n(month) + u'.' + n(year)
           + QStringLiteral("' and p.id=s.w_id and p.id=f.id_p group by p.id order by fio),0) where i_mnth = ") + n(month)
           + QStringLiteral(" and i_year = ") + n(year) + QStringLiteral(" and id_o =7778");
}

} // namespace

qint64 hourPriceKopecks(const QString& normPrice, bool dayOff, bool night)
{
    const std::optional<qint64> price = tenMillionths(normPrice);
    if (!price) return -1;
    // ten-millionths x 2 x 12 / 10: hundred-millionths, then to kopecks (a million of them each)
    const qint64 v = *price * (dayOff ? 2 : 1) * (night ? 12 : 10);
    const qint64 kopecks = (v < 0 ? -v : v) / 1000000 + ((v < 0 ? -v : v) % 1000000 >= 500000 ? 1 : 0);
    return v < 0 ? -kopecks : kopecks;
}

QString kopecksSqlText(qint64 kopecks)
{
    const qint64 a = kopecks < 0 ? -kopecks : kopecks;
    QString t = n(a / 100);
    if (a % 100 != 0) {
        QString f = QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
        if (f.endsWith(u'0')) f.chop(1);
        t += u'.' + f;
    }
    return kopecks < 0 ? u'-' + t : t;
}

QString kopecksText(qint64 kopecks, QChar decimalPoint)
{
    const qint64 a = kopecks < 0 ? -kopecks : kopecks;
    const QString t = n(a / 100) + decimalPoint + QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
    return kopecks < 0 ? u'-' + t : t;
}

QString workStatement(const WorkEntry& w)
{
    const QString g = n(w.group), k = n(w.kind), p = n(w.worker), hours = n(w.hours), price = kopecksSqlText(w.priceKopecks),
                  holiday = n(w.dayOff ? 1 : 0), night = n(w.night ? 1 : 0);
    if (w.id != 0)
        return QStringLiteral("UPDATE accounts_dep.fatigue SET id_nom=") + g + QStringLiteral(", id_o=") + k + QStringLiteral(", id_p=") + p
               + QStringLiteral(", cnt=") + hours + QStringLiteral(", price=") + price + QStringLiteral(", i_holiday=") + holiday
               + QStringLiteral(", i_night=") + night + QStringLiteral(" where id=") + n(w.id);
    return QStringLiteral("INSERT INTO accounts_dep.fatigue(id_nom, id_o, id_p, d_date, i_mnth, i_year, i_smena, cnt, price, i_holiday, i_night)VALUES(")
           + g + QStringLiteral(", ") + k + QStringLiteral(" ,") + p + QStringLiteral(", '") + db::sqlDate(w.date) + QStringLiteral("', ")
           + n(w.date.month()) + QStringLiteral(", ") + n(w.date.year()) + QStringLiteral(", ") + n(w.shift) + QStringLiteral(", ") + hours
           + QStringLiteral(", ") + price + QStringLiteral(", ") + holiday + QStringLiteral(", ") + night + u')';
}

bool saveWork(db::Connection& c, const WorkEntry& w)
{
    db::Transaction tx(c);
    WorkCell joined{w.worker, w.kind, w.night ? 1 : 0, w.group, w.date};
    std::optional<WorkCell> left;
    if (w.id != 0) {
        left = storedCell(c, w.id);
        if (!left) return false;
        // a changed work keeps its date, so its cells are of that date
        if (left->date.isValid()) joined.date = left->date;
        else left->date = joined.date;
        if (sameCell(*left, joined)) left.reset();
    }
    std::vector<WorkCell> cells{joined};
    if (left) cells.push_back(*left);
    lockCells(c, cells);
    holdWorker(c, w.worker);
    holdGroup(c, w.group);
    c.execute(workStatement(w));
    rewriteDayCell(c, joined);
    if (left) rewriteDayCell(c, *left);
    tx.commit();
    return true;
}

bool deleteWork(db::Connection& c, qint64 id)
{
    db::Transaction tx(c);
    const std::optional<WorkCell> cell = storedCell(c, id);
    if (!cell) return false;
    lockCells(c, {*cell});
    c.execute(QStringLiteral("delete from accounts_dep.fatigue where id=") + n(id));
    if (cell->date.isValid()) rewriteDayCell(c, *cell);
    tx.commit();
    return true;
}

QString averagePriceStatement(int month, int year) { return averagePrice(month, year, false); }

long long computeAveragePrices(db::Connection& c, int month, int year)
{
    db::Transaction tx(c);
    const long long works = c.execute(averagePriceStatement(month, year));
    tx.commit();
    return works;
}

QString averagePriceStatementWithItems(int month, int year) { return averagePrice(month, year, true); }

} // namespace app
