#include "core/HourlyWork.h"

#include "core/DayCell.h"
#include "core/Guards.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace app {

namespace {

QString n(qint64 v) { return db::sqlNumber(v); }

// A decimal number held exactly: its digits and how many of them stand after the point.
struct ExactDecimal {
    bool negative = false;
    std::string digits;   // at least one digit
    int scale = 0;        // value = digits x 10^-scale, scale >= 0
};

// Reads "150", "12.37", "12,37", "1e2", "-0.5"; nothing when the text is no number.
std::optional<ExactDecimal> readDecimal(const QString& text)
{
    static const QRegularExpression re(QStringLiteral("^([+-]?)([0-9]*)(?:[.,]([0-9]*))?(?:[eE]([+-]?[0-9]{1,3}))?$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    const QString whole = m.captured(2), fraction = m.captured(3);
    if (whole.isEmpty() && fraction.isEmpty()) return std::nullopt;
    if (whole.size() + fraction.size() > 40) return std::nullopt;
    ExactDecimal d;
    d.negative = m.captured(1) == u"-";
    d.digits = (whole + fraction).toStdString();
    d.scale = int(fraction.size()) - (m.captured(4).isEmpty() ? 0 : m.captured(4).toInt());
    if (d.scale < 0) {
        d.digits.append(size_t(-d.scale), '0');
        d.scale = 0;
    }
    return d;
}

// Multiplies the digits by a whole number, exactly (schoolbook, digit by digit).
void multiply(ExactDecimal& d, qint64 factor)
{
    if (factor < 0) {
        d.negative = !d.negative;
        factor = -factor;
    }
    const std::string f = std::to_string(factor);
    std::vector<int> acc(d.digits.size() + f.size(), 0);
    for (size_t i = 0; i < d.digits.size(); ++i)
        for (size_t j = 0; j < f.size(); ++j) acc[i + j + 1] += (d.digits[i] - '0') * (f[j] - '0');
    for (size_t k = acc.size(); k-- > 1;) {
        acc[k - 1] += acc[k] / 10;
        acc[k] %= 10;
    }
    d.digits.clear();
    for (int v : acc) d.digits += char('0' + v);
}

// The norm price with the day-off and night factors: x 2, then x 1.2 (x 12 with one more place).
std::optional<ExactDecimal> scaledHourPrice(const QString& normPrice, bool dayOff, bool night)
{
    std::optional<ExactDecimal> d = readDecimal(normPrice);
    if (!d) return std::nullopt;
    if (dayOff) multiply(*d, 2);
    if (night) {
        multiply(*d, 12);
        ++d->scale;
    }
    return d;
}

// Plain statement text: a point, no leading or trailing zeros beyond what the value needs.
QString decimalText(const ExactDecimal& d)
{
    std::string digits = d.digits;
    int scale = d.scale;
    while (scale > 0 && digits.back() == '0') {
        digits.pop_back();
        --scale;
    }
    if (int(digits.size()) <= scale) digits.insert(0, size_t(scale + 1 - int(digits.size())), '0');
    std::string out = digits.substr(0, digits.size() - size_t(scale));
    out.erase(0, std::min(out.find_first_not_of('0'), out.size() - 1));
    if (scale > 0) out += '.' + digits.substr(digits.size() - size_t(scale));
    const bool zero = out.find_first_not_of("0.") == std::string::npos;
    return QString::fromStdString((d.negative && !zero ? "-" : "") + out);
}

// Rounded to two places, a half away from zero, as a number of kopecks.
qint64 roundedKopecks(const ExactDecimal& d)
{
    std::string digits = d.digits;
    int scale = d.scale;
    if (scale < 2) {
        digits.append(size_t(2 - scale), '0');
        scale = 2;
    }
    const std::string kept = digits.substr(0, digits.size() - size_t(scale - 2));
    const bool up = scale > 2 && digits[digits.size() - size_t(scale - 2)] >= '5';
    const qint64 k = QString::fromStdString(kept).toLongLong() + (up ? 1 : 0);
    return d.negative ? -k : k;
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

std::optional<QString> hourPriceText(const QString& normPrice, bool dayOff, bool night)
{
    const std::optional<ExactDecimal> d = scaledHourPrice(normPrice, dayOff, night);
    if (!d) return std::nullopt;
    return decimalText(*d);
}

qint64 hourAmountKopecks(const QString& normPrice, bool dayOff, bool night, qint64 hours)
{
    std::optional<ExactDecimal> d = scaledHourPrice(normPrice, dayOff, night);
    if (!d) return -1;
    multiply(*d, hours);
    return roundedKopecks(*d);
}

QString kopecksText(qint64 kopecks, QChar decimalPoint)
{
    const qint64 a = kopecks < 0 ? -kopecks : kopecks;
    const QString t = n(a / 100) + decimalPoint + QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
    return kopecks < 0 ? u'-' + t : t;
}

QString workStatement(const WorkEntry& w)
{
    const QString g = n(w.group), k = n(w.kind), p = n(w.worker), hours = n(w.hours), price = w.price,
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
