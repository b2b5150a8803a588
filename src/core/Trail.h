#pragma once
// The trail of changes the server writes (db/trail.sql): one row per inserted, changed or
// deleted row of what makes up pay, with the login, the workstation, the client's address, and the
// values before and after of the columns that changed. Read here as people read it: "История
// записи" for one record, "Журнал изменений" for a period, page by page.
#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <vector>

namespace db {
class Connection;
}

namespace app {

struct TrailRow {
    qint64 id = 0;
    QDateTime at; // the server's time, in this workstation's time zone
    QString atText; // the same as the server writes it, to the microsecond (a page's key)
    QString login, workstation, client;
    QString table; // "accounts_dep.smena"
    QString key; // the row's key: "1234"; "2026/11" for a closed month
    char action = 'U'; // 'I', 'U', 'D'
    QByteArray before, after; // JSON objects of the columns (as the server wrote them)
    QString note; // what the server noted of its own: "день отмечен выходным вручную"
};

// One record's history, oldest first: who entered it, who changed what, who accepted it.
std::vector<TrailRow> recordHistory(db::Connection& c, const QString& table, qint64 id);

// Which part of the trail "Журнал изменений" shows: the days from `from` to the day before `to`
// (the server's days), one login or all (empty), one table or all (empty).
struct TrailFilter {
    QDate from, to;
    QString login;
    QString table;
};
// How many rows the filter takes.
qint64 trailCount(db::Connection& c, const TrailFilter& f);
// The next `limit` rows of the filter, oldest first.
// Where the last page ended: the last row's atText and id (an empty text: from the start).
std::vector<TrailRow> trailPage(db::Connection& c, const TrailFilter& f, const QString& afterAt, qint64 afterId, int limit);
// The logins the trail names, for the filter's list.
QStringList trailLogins(db::Connection& c);

// For people: "Сдельные работы", "Нормы и цены", … (the table's own name for one not known).
QString trailTableCaption(const QString& table);
// The tables the trail keeps, as the filter lists them.
QStringList trailTables();
// "добавлено", "изменено", "удалено", and for a shift record's acceptance "принято" or "снята
// отметка о приёме".
QString trailActionText(const TrailRow& row);
// The columns that changed, "кол-во: 10 → 12; часы: 4 → 5"; for an insertion or a deletion the
// row's values, "работник 3, кол-во 10, …"; the server's note after them, in brackets.
QString trailChangesText(const TrailRow& row);

} // namespace app
