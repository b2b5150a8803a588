/*
 * Turns the compiler's date and time texts into the integer build stamp.
 */
#include "BuildStamp.h"

namespace app {

BuildStamp buildStampFrom(const QString& compileDate, const QString& compileTime)
{
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int month = 0;
    const QString name = compileDate.left(3);
    for (int i = 0; i < 12; ++i)
        if (name == QLatin1String(months[i])) month = i + 1;
    auto digit = [](QChar c) { return c.isDigit() ? c.digitValue() : 0; }; // a blank counts as 0
    // A blank first day digit counts as 0, so " 7" gives day 7.
    const int day = 10 * digit(compileDate.at(4)) + digit(compileDate.at(5));
    const int year = compileDate.mid(7, 4).toInt();
    const QString dateText =
        QString::number(year) + QStringLiteral("%1").arg(month, 2, 10, QChar(u'0')) + QStringLiteral("%1").arg(day, 2, 10, QChar(u'0'));

    const QString& t = compileTime;
    // Characters 2 and 5 are the colons. For example, "22:13:48" gives 72000 + 7200 + 600 + 180 +
    // 40 + 8 = 80028.
    const int seconds =
        36000 * digit(t.at(0)) + 3600 * digit(t.at(1)) + 600 * digit(t.at(3)) + 60 * digit(t.at(4)) + 10 * digit(t.at(6)) + digit(t.at(7));
    return {dateText.toInt(), seconds};
}

BuildStamp currentBuildStamp() { return buildStampFrom(QString::fromLatin1(compileDate()), QString::fromLatin1(compileTime())); }

} // namespace app
