/*
 * Prices an hourly work on the decimal digits of the norm price's text, never on a floating value,
 * and hands saving, deletion and the month's average pricing to server functions. readDecimal
 * turns the text into digits and a scale, multiply applies whole factors digit by digit, and
 * scaledHourPrice chains the day-off and night factors; decimalText or roundedKopecks then gives
 * statement text or kopecks.
 */
#include "core/HourlyWork.h"

#include "platform/db/Connection.h"

#include <QRegularExpression>
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace app {

namespace {


// A decimal number held exactly: its digits and how many of them stand after the point.
struct ExactDecimal {
    bool negative = false;
    std::string digits; // at least one digit
    int scale = 0; // value = digits x 10^-scale, scale >= 0
};

// Reads "150", "12.37", "12,37", "1e2", "-0.5"; nothing when the text is no number.
std::optional<ExactDecimal> readDecimal(const QString& text)
{
    // Sign, whole digits, a point or comma with fraction digits, then an exponent of up to three
    // digits; both digit runs may be empty, so "." or "e5" match here and are refused just below.
    static const QRegularExpression re(QStringLiteral("^([+-]?)([0-9]*)(?:[.,]([0-9]*))?(?:[eE]([+-]?[0-9]{1,3}))?$"));
    const QRegularExpressionMatch m = re.match(text.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    const QString whole = m.captured(2), fraction = m.captured(3);
    if (whole.isEmpty() && fraction.isEmpty()) return std::nullopt;
    if (whole.size() + fraction.size() > 40) return std::nullopt;
    ExactDecimal d;
    d.negative = m.captured(1) == u"-";
    d.digits = (whole + fraction).toStdString();
    // The exponent moves the point: "12.37" gives 1237 at scale 2, "1.5e-3" gives 15 at scale 4,
    // "1e2" gives 1 at scale -2, turned into 100 at scale 0.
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
    // n digits times m digits fit in n + m places, with index 0 left for the last carry; leading
    // zeros stay and change nothing, so 1237 x 12 gives 014844.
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
        // x 1.2 as x 12 with one more place: 12.37 at night gives 014844 at scale 3, that is
        // 14.844; with a day off too, 02474 x 12 gives 29.688.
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
    // Trailing fraction zeros go first (1.50 becomes 15 at scale 1), then a zero is padded before
    // the point when needed (5 at scale 1 becomes 05), and extra leading zeros are cut (014844
    // gives 14.844).
    while (scale > 0 && digits.back() == '0') {
        digits.pop_back();
        --scale;
    }
    if (int(digits.size()) <= scale) digits.insert(0, size_t(scale + 1 - int(digits.size())), '0');
    std::string out = digits.substr(0, digits.size() - size_t(scale));
    out.erase(0, std::min(out.find_first_not_of('0'), out.size() - 1));
    if (scale > 0) out += '.' + digits.substr(digits.size() - size_t(scale));
    // A zero value prints without a minus: "-0.0" gives "0".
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
    // Only the first dropped digit decides, on the magnitude with the sign put back after, so
    // halves go away from zero: 29.688 keeps 2968 and the dropped 8 makes 2969.
    const bool up = scale > 2 && digits[digits.size() - size_t(scale - 2)] >= '5';
    const qint64 k = QString::fromStdString(kept).toLongLong() + (up ? 1 : 0);
    return d.negative ? -k : k;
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
    // The hours multiply the exact price before the one rounding: 14.844 x 2 gives 2969 kopecks,
    // where a price rounded first would give 2968.
    multiply(*d, hours);
    return roundedKopecks(*d);
}

QString kopecksText(qint64 kopecks, QChar decimalPoint)
{
    const qint64 a = kopecks < 0 ? -kopecks : kopecks;
    const QString t = QString::number(a / 100) + decimalPoint + QStringLiteral("%1").arg(a % 100, 2, 10, QLatin1Char('0'));
    return kopecks < 0 ? u'-' + t : t;
}

WorkSaveResult saveWork(db::Connection& c, const WorkEntry& w)
{
    // An absent day-off goes as a null value; of the answer's first row only the outcome text
    // "saved" counts as saved.
    const db::Result answer = c.execPrepared(
        "save_hourly_work", "select outcome, message, price, id from accounts_dep.save_hourly_work($1, $2, $3, $4, $5, $6, $7, $8, $9)",
        {w.id, w.worker, w.group, w.kind, w.hours, w.night, w.dayOff ? QVariant(*w.dayOff) : QVariant(), w.date, w.shift});
    WorkSaveResult out;
    out.saved = answer.text(0, 0) == u"saved";
    out.message = answer.text(0, 1);
    out.price = answer.text(0, 2);
    out.id = answer.integer(0, 3);
    return out;
}

bool deleteWork(db::Connection& c, qint64 id)
{
    return c.execPrepared("delete_hourly_work", "select accounts_dep.delete_hourly_work($1)", {id}).boolean(0, 0);
}

long long computeAveragePrices(db::Connection& c, int month, int year)
{
    return c.exec(QStringLiteral("select accounts_dep.compute_average_prices($1, $2)"), {month, year}).integer(0, 0);
}

} // namespace app
