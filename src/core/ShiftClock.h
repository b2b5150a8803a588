#pragma once
// The plant's shift clock (accounts_dep.settings, "Сервис → Смены"): when shifts 1–3 begin and end,
// and overtime's when the plant sets it. Night work is what lies between 22:00 and 06:00 (Labour Code,
// art. 96), so a day's hours of a shift, laid from the shift's start, have a night part by the clock:
// 8 hours of shift 2 (16:00–24:00) hold 2 night hours, 8 hours of shift 3 (00:00–08:00) hold 6.
// Overtime without a clock of its own has no night part.
#include <QString>
#include <array>
#include <optional>

namespace db {
class Connection;
}

namespace app {

// A shift's clock in minutes from midnight; the end may be 24:00 (1440). Not set: start < 0.
struct ShiftTimes {
    int start = -1, end = -1;
    bool set() const { return start >= 0; }
    bool operator==(const ShiftTimes&) const = default;
};

struct ShiftClock {
    std::array<ShiftTimes, 4> shifts; // shifts 1–3, then overtime (shift 4)

    // 08:00–16:00, 16:00–24:00, 00:00–08:00; overtime without a clock.
    static ShiftClock defaults();
    const ShiftTimes& of(int shift) const { return shifts[size_t(shift - 1)]; }
    ShiftTimes& of(int shift) { return shifts[size_t(shift - 1)]; }
    bool operator==(const ShiftClock&) const = default;
};

// The night part (22:00–06:00) of `minutes` worked from `start` (minutes from midnight) on, across
// midnight when the work runs past it.
int nightMinutes(int start, int minutes);
// The night part of a day's hours of a shift by the clock: none for a shift without a clock.
inline int nightMinutes(const ShiftTimes& t, int minutes) { return t.set() ? nightMinutes(t.start, minutes) : 0; }

// "08:00", "24:00"; "" for none.
QString clockText(int minutes);
// "8:00", "08:00", "24:00" → minutes; nothing for anything else.
std::optional<int> parseClock(const QString& text);

// The clock as the settings keep it, the defaults where a shift was never set.
ShiftClock readShiftClock(db::Connection& c);
// In one transaction; a shift's start and end are both set or both empty (overtime alone may be empty).
void writeShiftClock(db::Connection& c, const ShiftClock& clock);

} // namespace app
