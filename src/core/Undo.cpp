#include "core/Undo.h"

#include "platform/db/Connection.h"

#include <QVariantList>

namespace app {

bool undoable(const TrailRow& change)
{
    return change.id > 0 && (change.table == u"accounts_dep.smena" || change.table == u"accounts_dep.fatigue");
}

UndoResult undoChange(db::Connection& c, qint64 change)
{
    const db::Result r = c.exec(QStringLiteral("select outcome, coalesce(message, '') from accounts_dep.undo_change($1)"), {change});
    const QString outcome = r.text(0, 0);
    UndoResult out;
    out.message = r.text(0, 1);
    if (outcome == u"later") out.outcome = UndoOutcome::Later;
    else if (outcome == u"gone") out.outcome = UndoOutcome::Gone;
    else if (outcome == u"exists") out.outcome = UndoOutcome::Exists;
    else if (outcome == u"duplicate") out.outcome = UndoOutcome::Duplicate;
    return out;
}

QString undoQuestion(const TrailRow& change)
{
    const bool record = change.table == u"accounts_dep.smena";
    switch (change.action) {
    case 'I':
        return record ? QStringLiteral("Удалить эту запись, как будто её не добавляли?") : QStringLiteral("Удалить эту работу, как будто её не добавляли?");
    case 'D':
        return record ? QStringLiteral("Вернуть удалённую запись?") : QStringLiteral("Вернуть удалённую работу?");
    default:
        return QStringLiteral("Вернуть значения до этого изменения?\n%1").arg(trailChangesText(change));
    }
}

} // namespace app
