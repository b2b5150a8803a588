#pragma once
// "Вернуть": one change of the trail undone, the values before it written back by the server
// (accounts_dep.undo_change in db/undo.sql) through the same functions as a save: a change saved
// again with the values it had, an insertion deleted, a deleted record or hourly work brought back
// with its id, its day cell and its trail. The administrator's, from "История записи" and
// "Журнал изменений".
#include "core/Trail.h"

#include <QString>

namespace db {
class Connection;
}

namespace app {

// What an undo came to: done, or refused with nothing written — a later change of the same row
// would be overwritten (the message names it), the row is gone, a deleted row is back already, or
// the values would make a second record of the same kind. A closed month throws with its message.
enum class UndoOutcome { Done, Later, Gone, Exists, Duplicate };

struct UndoResult {
    UndoOutcome outcome = UndoOutcome::Done;
    QString message;
};

// A change "Вернуть" can undo: of a shift record or an hourly work.
bool undoable(const TrailRow& change);

// Undoes the change, in one call and one transaction on the server. A refusal for a later change
// names it with what it changed ("кол-во: 5 → 9").
UndoResult undoChange(db::Connection& c, const TrailRow& change);

// The question before it: "Вернуть значения до этого изменения?" and what it will do.
QString undoQuestion(const TrailRow& change);

} // namespace app
