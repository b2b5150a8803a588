#pragma once
// The reference cards' writes: items, groups, kinds of operation and operations, each one
// statement with its values as parameters. The windows ask their questions and show the refusals
// (desktop/Refusals.h); what reaches the database is here. What a deletion must not break is in
// core/Guards.h.
#include <QString>

namespace db {
class Connection;
}

namespace app {

// Another item has this mark, compared without case (the program's upper case against the server's); `except` (0: none) is the item being changed.
bool itemMarkTaken(db::Connection& c, const QString& mark, qint64 except);
// A new item (id 0) in the group, or the item changed; `boxes` is the boxes per piece as a number
// with a point (db::typedNumber). Answers the item's id.
qint64 saveItem(db::Connection& c, qint64 id, const QString& mark, const QString& boxes, qint64 group);

// The item's operations with their norm rows, unless records use them: counted again under the
// operations' locks, so a record saved on another workstation meanwhile keeps them. Answers the
// records found (0: the operations are gone).
qint64 deleteItemOperations(db::Connection& c, qint64 item);
// The item with its records (through the server, which rewrites the day cells they stood in) and,
// with `operationsToo`, its operations and norm rows: all of it in one transaction, or nothing.
void deleteItemWithRecords(db::Connection& c, qint64 item, bool operationsToo);
// The item alone.
void deleteItem(db::Connection& c, qint64 item);

// A new group (id 0) or the group changed.
void saveGroup(db::Connection& c, qint64 id, const QString& name, bool notUsed);

// Another kind of operation has this name, compared without case.
bool operationKindTaken(db::Connection& c, const QString& name, qint64 except);

// Another operation has this kind, product kind and item.
bool operationTaken(db::Connection& c, qint64 kind, int productKind, qint64 item, qint64 except);
// A new operation with its first norm row (norm, price and bonus 0) in one transaction: the lists
// show only operations with norm rows, and the norm window opens on it for the real figures.
qint64 addOperation(db::Connection& c, qint64 kind, int productKind, qint64 item);
void changeOperation(db::Connection& c, qint64 id, qint64 kind, int productKind, qint64 item);

} // namespace app
