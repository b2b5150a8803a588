#include "ShiftClock.h"

#include "Settings.h"
#include "platform/db/Connection.h"

#include <algorithm>

namespace app {

namespace {

constexpr int kDay = 24 * 60;
constexpr int kNightEnd = 6 * 60, kNightStart = 22 * 60;

QString key(int shift, const char* what) { return QStringLiteral("shifts.%1.%2").arg(shift).arg(QString::fromLatin1(what)); }

} // namespace

ShiftClock ShiftClock::defaults()
{
    ShiftClock c;
    c.shifts[0] = {8 * 60, 16 * 60};
    c.shifts[1] = {16 * 60, 24 * 60};
    c.shifts[2] = {0, 8 * 60};
    return c;
}

int nightMinutes(int start, int minutes)
{
    if (minutes <= 0) return 0;
    int night = 0;
    // the work's span against each day's two night stretches: 00:00–06:00 and 22:00–24:00
    const int from = start, to = start + minutes;
    for (int day = 0; day * kDay < to; ++day) {
        const int base = day * kDay;
        for (const auto& [a, b] : {std::pair{base, base + kNightEnd}, std::pair{base + kNightStart, base + kDay}})
            night += std::max(0, std::min(to, b) - std::max(from, a));
    }
    return night;
}

QString clockText(int minutes)
{
    if (minutes < 0) return QString();
    return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QChar(u'0')).arg(minutes % 60, 2, 10, QChar(u'0'));
}

std::optional<int> parseClock(const QString& text)
{
    const QStringList parts = text.trimmed().split(u':');
    if (parts.size() != 2 || parts[0].isEmpty() || parts[0].size() > 2 || parts[1].size() != 2) return std::nullopt;
    bool okH = false, okM = false;
    const int h = parts[0].toInt(&okH), m = parts[1].toInt(&okM);
    if (!okH || !okM || h < 0 || m < 0 || m > 59 || h > 24 || (h == 24 && m != 0)) return std::nullopt;
    return h * 60 + m;
}

ShiftClock readShiftClock(db::Connection& c)
{
    ShiftClock clock = ShiftClock::defaults();
    const std::map<QString, QString> kept = readSettings(c, QStringLiteral("shifts."));
    for (int s = 1; s <= 4; ++s) {
        const auto start = kept.find(key(s, "start")), end = kept.find(key(s, "end"));
        if (start == kept.end() && end == kept.end()) continue; // never set: the default
        const std::optional<int> a = start == kept.end() ? std::nullopt : parseClock(start->second);
        const std::optional<int> b = end == kept.end() ? std::nullopt : parseClock(end->second);
        clock.of(s) = a && b ? ShiftTimes{*a, *b} : ShiftTimes{};
    }
    return clock;
}

void writeShiftClock(db::Connection& c, const ShiftClock& clock)
{
    db::Transaction tx(c);
    for (int s = 1; s <= 4; ++s) {
        const ShiftTimes& t = clock.of(s);
        writeSetting(c, key(s, "start"), t.set() ? clockText(t.start) : QString());
        writeSetting(c, key(s, "end"), t.set() ? clockText(t.end) : QString());
    }
    tx.commit();
}

} // namespace app
