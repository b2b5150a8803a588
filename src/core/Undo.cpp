/*
 * Decides which trail rows may be undone, asks the server to undo one, and builds the question
 * asked before it. undoChange makes one server call that returns the outcome, the message and the
 * id of the change that blocks the undo. On "later" it reads the record's history again to
 * describe that blocking change.
 */
#include "core/Undo.h"

#include "platform/db/Connection.h"

#include <QVariantList>

namespace app {

bool undoable(const TrailRow& change)
{
    // An id of 0, as a default TrailRow has, is never undoable.
    return change.id > 0 && (change.table == u"accounts_dep.smena" || change.table == u"accounts_dep.fatigue");
}

UndoResult undoChange(db::Connection& c, const TrailRow& change)
{
    const db::Result r = c.exec(QStringLiteral("select outcome, coalesce(message, ''), accounts_dep.undo_blocked_by($1)"
                                               " from accounts_dep.undo_change($1)"),
                                {change.id});
    const QString outcome = r.text(0, 0);
    UndoResult out;
    out.message = r.text(0, 1);
    // An outcome text other than the four named here leaves the default, Done.
    if (outcome == u"later") {
        out.outcome = UndoOutcome::Later;
        const qint64 later = r.integer(0, 2);
        // The key is read as an integer. Only the history row with the blocking id, and only if it
        // is an update, adds its change text on a new line.
        for (const TrailRow& row : recordHistory(c, change.table, change.key.toLongLong()))
            if (row.id == later && row.action == 'U') out.message += QStringLiteral("\n") + trailChangesText(row);
    } else if (outcome == u"gone") out.outcome = UndoOutcome::Gone;
    else if (outcome == u"exists") out.outcome = UndoOutcome::Exists;
    else if (outcome == u"duplicate") out.outcome = UndoOutcome::Duplicate;
    return out;
}

QString undoQuestion(const TrailRow& change)
{
    const bool record = change.table == u"accounts_dep.smena";
    switch (change.action) {
    case 'I':
        return record ? QStringLiteral("Удалить эту запись, как будто её не добавляли?")
                      : QStringLiteral("Удалить эту работу, как будто её не добавляли?");
    case 'D':
        return record ? QStringLiteral("Вернуть удалённую запись?") : QStringLiteral("Вернуть удалённую работу?");
    default:
        return QStringLiteral("Вернуть значения до этого изменения?\n%1").arg(trailChangesText(change));
    }
}

} // namespace app
