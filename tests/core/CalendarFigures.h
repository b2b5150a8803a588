#pragma once
// The official production calendar's figures for 2025, 2026 and 2027, checked against the calendar
// the program reads: each month's working days and its 40-hour norm, and the year's norms for 40, 36
// and 24-hour weeks. Sources: the production calendar for 2026 of КонсультантПлюс as quoted at
// glavaudit.org/situations/k518956 (quarters and the 36/24-hour norms: 4dk.ru/s/calendar); for 2025
// findh.org/4764-proizvodstvennyj-kalendar-rf-na-vse-goda.html?y=2025, agreeing with klerk.ru
// (September to December), zaryasa.ru (November) and riamo.ru (December). For 2027: the days of the
// decree of 17.09.2026 № 1187 as xmlcalendar.ru publishes them (ru/2027/calendar.xml), counted by the
// rule of order № 588н of 13.08.2009; 2027 repeats the weekdays and the transfers of 2021, and the
// figures are those of the official calendar of 2021 (15 days and 120 hours in January … 247 days and
// 1972 hours in the year).
#include "core/Calendar.h"

#include <gtest/gtest.h>

namespace testing_support {

inline void expectPublishedFigures(app::ProductionCalendar& calendar)
{
    struct Month {
        int days;
        double hours40;
    };
    struct Year {
        int year;
        Month months[12];
        int workingDays, daysOff;
        double hours40, hours36, hours24;
    };
    const Year years[] = {
        {2025,
         {{17, 136},
          {20, 160},
          {21, 167},
          {22, 175},
          {18, 144},
          {19, 151},
          {23, 184},
          {21, 168},
          {22, 176},
          {23, 184},
          {19, 151},
          {22, 176}},
         247,
         118,
         1972,
         1774.4,
         1181.6},
        {2026,
         {{15, 120},
          {19, 152},
          {21, 168},
          {22, 175},
          {19, 151},
          {21, 167},
          {23, 184},
          {21, 168},
          {22, 176},
          {22, 176},
          {20, 159},
          {22, 176}},
         247,
         118,
         1972,
         1774.4,
         1181.6},
        {2027,
         {{15, 120},
          {19, 151},
          {22, 176},
          {22, 175},
          {19, 152},
          {21, 167},
          {22, 176},
          {22, 176},
          {22, 176},
          {21, 168},
          {20, 159},
          {22, 176}},
         247,
         118,
         1972,
         1774.4,
         1181.6},
    };
    for (const Year& y : years) {
        for (int m = 1; m <= 12; ++m) {
            const app::Norm n = calendar.norm(y.year, m);
            EXPECT_EQ(n.workingDays, y.months[m - 1].days) << y.year << '-' << m;
            EXPECT_DOUBLE_EQ(n.hours(40), y.months[m - 1].hours40) << y.year << '-' << m;
        }
        const app::Norm total = app::yearNorm(calendar.year(y.year));
        EXPECT_EQ(total.workingDays, y.workingDays) << y.year;
        EXPECT_EQ(total.daysOff, y.daysOff) << y.year;
        EXPECT_DOUBLE_EQ(total.hours(40), y.hours40) << y.year;
        EXPECT_NEAR(total.hours(36), y.hours36, 1e-9) << y.year;
        EXPECT_NEAR(total.hours(24), y.hours24, 1e-9) << y.year;
    }
    EXPECT_EQ(app::normText(calendar.norm(2026, 11)), QStringLiteral("Норма: 20 дн., 159 ч"));
}

} // namespace testing_support
