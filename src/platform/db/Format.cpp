#include "Format.h"

#include <QLocale>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace db {

namespace {

// The shortest round-trip decimal digits of a finite value: sign, digits and decimal exponent,
// value = digits * 10^exp10.
struct Decimal {
    bool negative = false;
    std::string digits; // no leading zeros, "0" for zero
    int exp10 = 0;
};

Decimal toDecimal(double value)
{
    Decimal d;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    std::string s(buf, res.ptr);
    if (!s.empty() && s[0] == '-') {
        d.negative = true;
        s.erase(0, 1);
    }
    const auto e = s.find('e');
    const int exp = std::stoi(s.substr(e + 1));
    std::string mant = s.substr(0, e);
    const auto dot = mant.find('.');
    int fracLen = 0;
    if (dot != std::string::npos) {
        fracLen = int(mant.size() - dot - 1);
        mant.erase(dot, 1);
    }
    d.digits = mant;
    d.exp10 = exp - fracLen;
    if (d.digits == "0") d.negative = false;
    return d;
}

// Digits of |value| with exactly `decimals` fractional digits, rounded on the decimal digits.
std::string roundDigits(const Decimal& d, int decimals, bool halfEven)
{
    // integer string of d.digits * 10^(d.exp10 + decimals), rounded
    std::string digits = d.digits;
    const int shift = d.exp10 + decimals;
    if (shift >= 0) return digits + std::string(size_t(shift), '0');
    const int drop = -shift;
    std::string kept, rest;
    if (drop >= int(digits.size())) {
        kept = "0";
        rest = std::string(size_t(drop - int(digits.size())), '0') + digits;
    } else {
        kept = digits.substr(0, digits.size() - size_t(drop));
        rest = digits.substr(digits.size() - size_t(drop));
    }
    bool up = false;
    if (!rest.empty() && rest[0] >= '5') {
        const bool exactHalf = rest[0] == '5' && rest.find_first_not_of('0', 1) == std::string::npos;
        if (!exactHalf || !halfEven) up = true;
        else up = (kept.back() - '0') % 2 == 1;
    }
    if (up) {
        int i = int(kept.size()) - 1;
        while (i >= 0) {
            if (kept[size_t(i)] == '9') {
                kept[size_t(i)] = '0';
                --i;
            } else {
                ++kept[size_t(i)];
                break;
            }
        }
        if (i < 0) kept.insert(kept.begin(), '1');
    }
    return kept;
}

// Places a point `decimals` digits from the right of an integer digit string.
std::string withPoint(std::string intDigits, int decimals)
{
    if (decimals <= 0) return intDigits;
    if (int(intDigits.size()) <= decimals) intDigits.insert(0, size_t(decimals + 1 - int(intDigits.size())), '0');
    intDigits.insert(intDigits.size() - size_t(decimals), ".");
    return intDigits;
}

bool allZero(const std::string& s) { return s.find_first_not_of("0.") == std::string::npos; }

} // namespace

QChar systemDecimalPoint()
{
    const QString p = QLocale::system().decimalPoint();
    return p.isEmpty() ? QChar(u'.') : p.at(0);
}

QString formatGeneral(double value, QChar decimalPoint)
{
    if (!std::isfinite(value)) return QString::number(value);
    if (value == 0) return QStringLiteral("0");
    // The shortest digits that read back as the value, written out in plain decimal: a month's
    // 2,000,000.00 is "2000000", never "2e+06".
    const Decimal d = toDecimal(value);
    std::string s = d.exp10 >= 0 ? d.digits + std::string(size_t(d.exp10), '0') : withPoint(d.digits, -d.exp10);
    QString out = QString::fromLatin1(s.data(), qsizetype(s.size()));
    if (decimalPoint != u'.') out.replace(u'.', decimalPoint);
    return d.negative ? u'-' + out : out;
}

QString formatMask(double value, const QString& mask, QChar decimalPoint)
{
    if (!std::isfinite(value)) return QString::number(value);
    const qsizetype dot = mask.indexOf(u'.');
    int zeros = 0, hashes = 0;
    if (dot >= 0)
        for (qsizetype i = dot + 1; i < mask.size(); ++i) {
            if (mask[i] == u'0') ++zeros;
            else if (mask[i] == u'#') ++hashes;
        }
    const int maxDec = zeros + hashes;
    const Decimal d = toDecimal(value);
    std::string s = withPoint(roundDigits(d, maxDec, false), maxDec);
    // drop optional trailing zeros ('#' places)
    if (maxDec > 0) {
        int drop = 0;
        while (drop < hashes && s[s.size() - 1 - size_t(drop)] == '0') ++drop;
        s.erase(s.size() - size_t(drop));
        if (s.back() == '.') s.pop_back();
    }
    const bool negative = d.negative && !allZero(s);
    QString out = QString::fromLatin1(s.c_str());
    if (decimalPoint != u'.') out.replace(u'.', decimalPoint);
    return negative ? u'-' + out : out;
}

double roundHalfEven(double value, int digits)
{
    if (!std::isfinite(value) || value == 0) return value;
    const Decimal d = toDecimal(value);
    const std::string s = withPoint(roundDigits(d, digits, true), digits);
    double out = 0;
    std::from_chars(s.data(), s.data() + s.size(), out);
    return d.negative ? -out : out;
}

double parseNumber(const char* text)
{
    const char* end = text + std::strlen(text);
    double out = 0;
    const std::from_chars_result r = std::from_chars(text, end, out);
    if (r.ec == std::errc() && r.ptr == end) return out;
    // what from_chars leaves to it: a leading '+' or blank, a value beyond a double's range
    return std::strtod(text, nullptr);
}

QString formatDate(const QDate& date) { return date.toString(QStringLiteral("dd.MM.yyyy")); }

QDate parseDayFirst(const QString& text)
{
    const QStringList parts = text.trimmed().split(u'.');
    if (parts.size() != 3) return {};
    bool ok1 = false, ok2 = false, ok3 = false;
    const int d = parts[0].toInt(&ok1), m = parts[1].toInt(&ok2), y = parts[2].toInt(&ok3);
    if (!ok1 || !ok2 || !ok3) return {};
    return QDate(y, m, d);
}

} // namespace db
