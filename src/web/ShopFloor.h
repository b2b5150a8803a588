#pragma once
// What the shop-floor pages ask of the database, each over the connection of the person asking,
// so the server's grants and row rules decide what is shown and written, never the page. Every
// answer is the JSON a page reads; a refusal carries the desktop's Russian message.
#include "core/Access.h"

#include <QDate>
#include <QJsonObject>
#include <QString>

namespace db {
class Connection;
}

namespace web {

// The program's roles, one model for both fronts and the server (core/Access.h).
using app::Role;

// Who is logged in on the connection.
struct Person {
    QString login;
    Role role = Role::None;
    bool privileged = false; // a role the program's roles do not limit: a superuser or the tables' owner
    qint64 worker = 0; // a worker's account: the worker it is bound to
    QString workerName;
};
Person whoIsLoggedIn(db::Connection& c);

// The records of a date and shift as the work window lists them, and "closed" with the message of
// a closed month (nothing may be added there).
QJsonObject shiftRecords(db::Connection& c, const QDate& date, int shift);

// Workers whose name holds every word typed (by the search boxes' key) or whose personnel number is
// the number typed, leading zeros aside ("badge": first); at most `limit`.
QJsonObject findWorkers(db::Connection& c, const QString& text, int limit = 20);
// Operations whose item and kind hold every word typed (compared by the search boxes' key,
// accounts_dep.search_matches); one without a norm says "noPrice".
QJsonObject findOperations(db::Connection& c, const QString& text, int limit = 20);

// The price a new record of the operation gets on that date in that shift, as the server computes
// it when the record is saved (accounts_dep.piece_price): the lowest norm price, times 2 on a day
// off of the production calendar, times 1.2 in shift 3 or 1.5 in overtime. A copy keeps the price
// of the record copied while its operation stays (copyOf, 0 for none).
struct Price {
    bool found = false; // the operation is there
    double base = 0, price = 0;
    bool dayOff = false, paint = false;
    bool noPrice = false; // the operation has no norm: "нет расценки"
    QString description; // "КС-12; Сборка; Готовая продукция"
};
Price priceOf(db::Connection& c, qint64 operation, const QDate& date, int shift, qint64 copyOf = 0);
QJsonObject priceJson(const Price& p);

// What a page sends to save a record: the ids picked and the boxes' texts.
struct RecordForm {
    qint64 id = 0; // a change of that record (the server decides whether the role may)
    qint64 copyOf = 0; // "Копия" of that record
    qint64 worker = 0, operation = 0;
    QString quantity, rejects, hours, colour;
    QDate date;
    int shift = 1;
    QString clientId; // the id the page made for this record (a UUID): sent twice, it is stored once
};
RecordForm recordForm(const QJsonObject& body);

// Checks and saves the record through the desktop's path (core/ShiftRecord.h). The answer holds
// "saved" and the record's fields, or "error" with the message and "field" naming the box. A record
// sent before with the same client id answers "saved", "already" and "уже записано" as "message",
// with the stored record's id and price.
QJsonObject saveRecord(db::Connection& c, const RecordForm& form);

// The pieces the worker usually makes of the operation ("usual", 0 for no habit), the quantity
// above which the page asks before the save ("askAbove") and, for the quantity given, the question
// ("question", empty when the quantity is plausible).
QJsonObject quantityQuestion(db::Connection& c, qint64 worker, qint64 operation, const QString& quantity);

// "Отменить": the foreman takes back the record he has just saved (the server decides whether he
// may). The answer holds "undone", or "error" with the server's message.
QJsonObject undoRecord(db::Connection& c, qint64 id);

// A worker's month: his name and personnel number; per day, newest first, the hours, pieces,
// rejects and earnings and whether all is accepted; each record with what made its price as the
// save kept it (dayOff, factorShift; null when not kept), each hourly work with its kind, night and
// day off; the month so far, its earnings his pay-sheet line (the pay sheet's own statement).
// `worker` 0 asks for the account's own worker; `ownRows`: a worker's account, which reads its own
// rows through the server's views of them.
QJsonObject workerMonth(db::Connection& c, qint64 worker, int year, int month, bool ownRows);

// A refusal of the database in the users' words: no right, a closed month, the server away, or
// the server's own message when it is one of the program's (Russian); never a host, a table or a
// schema.
QString refusalText(const QString& message, const QString& sqlState);
// A failure that passes (the connection to the database, a lock held elsewhere too long, a deadlock,
// the server starting or stopping): the same request may succeed when sent again. A refusal of a
// save answers "again" then.
bool passingFailure(const QString& sqlState);

} // namespace web
