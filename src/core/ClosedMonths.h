#pragma once
// Closed months: a month already paid refuses, at the server and for every role, any add, change,
// delete or acceptance of shift records, hourly works and timesheet rows dated in it
// (db/closed-months.sql). The program asks before it writes, so the user reads the refusal before
// anything is sent: "Месяц Ноябрь 2026 закрыт для изменений."
#include <QDate>
#include <QDateTime>
#include <QString>
#include <initializer_list>
#include <optional>
#include <vector>

namespace db {
class Connection;
}

namespace app {

// "Месяц <месяц> <год> закрыт для изменений."
QString closedMonthMessage(int year, int month);

// The refusal of the first closed month among the months of the dates; nothing when none is
// closed (an invalid date stands for no month).
std::optional<QString> closedMonthRefusal(db::Connection& c, std::initializer_list<QDate> dates);
bool monthClosed(db::Connection& c, int year, int month);

struct ClosedMonth {
    int year = 0, month = 0;
    QDateTime closedAt;
    QString closedBy;
};
// Every closed month, the latest first.
std::vector<ClosedMonth> closedMonths(db::Connection& c);
// Closing and reopening are the administrator's; both are in the trail of changes.
void closeMonth(db::Connection& c, int year, int month);
void reopenMonth(db::Connection& c, int year, int month);

} // namespace app
