#pragma once
// A Т-13 line as one text, for the tests that check it against days worked out by hand.
#include "core/T13.h"

#include <QStringList>

namespace testing_support {

// Each day up to `last` as "d:codes:hours" where it has any codes, one text for the month.
inline QString daysOf(const app::T13Line& l, int last = 31)
{
    QStringList out;
    for (int d = 1; d <= last; ++d)
        if (!l.days[size_t(d - 1)].codes.isEmpty())
            out << QStringLiteral("%1:%2:%3").arg(d).arg(l.days[size_t(d - 1)].codes, l.days[size_t(d - 1)].hours);
    return out.join(u' ');
}

// The absences by code in the order of their first day: "НН 6, Б 3".
inline QString absencesOf(const app::T13Line& l)
{
    QStringList out;
    for (const auto& [code, days] : l.absences) out << QStringLiteral("%1 %2").arg(code).arg(days);
    return out.join(QStringLiteral(", "));
}

} // namespace testing_support
