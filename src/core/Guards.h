#pragma once
// What a deletion must not break. The schema declares no foreign keys, so a row that records,
// works or operations still point at is counted here before it is deleted (the windows refuse with
// a message naming what uses it, desktop/Refusals.h); the reserved rows of the hourly works
// (core/HourlyKinds.h) are never deleted or changed into something else.
#include <QString>
#include <initializer_list>

namespace db {
class Connection;
}

namespace app {

// The reserved keys of the hourly works.
bool isReserved(qint64 id);

// Counts of the rows that point at a worker, an item, an operation or a kind of operation.
struct WorkerUses {
    qint64 records = 0, works = 0;
};
WorkerUses workerUses(db::Connection& c, qint64 worker);
struct KindUses {
    qint64 operations = 0, works = 0;
};
KindUses kindUses(db::Connection& c, qint64 kind);
qint64 recordsOfOperation(db::Connection& c, qint64 operation);
qint64 recordsOfItem(db::Connection& c, qint64 item);
qint64 operationsOfItem(db::Connection& c, qint64 item);

// Several workstations: a record or work may be saved for a worker, an operation or a group another
// workstation is deleting at that moment. Both sides lock the row in their transaction: the
// server's save holds it against deletion (accounts_dep.hold_worker and the like, and finds it gone
// when a deletion came first), a deletion locks it before counting what uses it, so the count sees
// every record and work saved meanwhile.

// Deletes the rows of a table of the reference data whose key column holds one of the keys, through
// the server (accounts_dep.delete_rows: the administrator's, who holds no table-wide DELETE right
// that would let him LOCK the table and stop the saves). Returns the rows deleted.
long long deleteRows(db::Connection& c, const char* table, const char* column, std::initializer_list<qint64> keys);

// Inside a deleting transaction, before counting what uses the row: waits for the saves under
// way that name it and keeps new ones out until the transaction ends.
void lockWorkerForDeletion(db::Connection& c, qint64 worker);
void lockOperationForDeletion(db::Connection& c, qint64 operation);
// Every operation of the item.
void lockItemOperationsForDeletion(db::Connection& c, qint64 item);
void lockGroupForDeletion(db::Connection& c, qint64 group);

} // namespace app
