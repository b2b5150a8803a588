#pragma once
// What the work window shows — its date, its shift and whether the day is a day off ("Выходной":
// ticked by the production calendar on a date change, and by the user) — for the windows it opens.
// The work window owns it and keeps it in step; the shift record dialog and the operations picker
// read it here instead of reaching into the work window.
#include <QDate>

namespace app {

struct WorkState {
    QDate date;
    int shift = 1; // 1, 2, 3, 4 (overtime)
    bool dayOff = false;
};

// The lowest norm price of an operation as a record gets it: times 2 on a day off, then times 1.2
// in shift 3 or times 1.5 in shift 4 (overtime). 10.00 on a day off in overtime gives 30.
inline double scaledPiecePrice(double lowestNormPrice, bool dayOff, int shift)
{
    double price = lowestNormPrice;
    if (dayOff) price *= 2;
    if (shift == 3) price *= 1.2;
    else if (shift == 4) price *= 1.5;
    return price;
}

} // namespace app
