#include "desktop/Refusals.h"

#include "core/ClosedMonths.h"
#include "core/DataModule.h"
#include "core/Guards.h"
#include "platform/ui/Dialogs.h"

#include <QStringList>

namespace app {

bool refusedInClosedMonth(db::Connection& c, std::initializer_list<QDate> dates)
{
    const std::optional<QString> closed = closedMonthRefusal(c, dates);
    if (closed) ui::Dialogs::error(*closed);
    return closed.has_value();
}

bool refusedWhileUsed(const QString& refusal, std::initializer_list<Use> uses)
{
    QStringList parts;
    for (const Use& u : uses)
        if (u.count > 0) parts << QStringLiteral("%1 — %2").arg(u.what).arg(u.count);
    if (parts.isEmpty()) return false;
    ui::Dialogs::error(refusal + QStringLiteral(": ") + parts.join(QStringLiteral(", ")) + u'.', QStringLiteral("Удаление"));
    return true;
}

bool refusedAsReserved(qint64 id, const QString& subject)
{
    if (!isReserved(id)) return false;
    ui::Dialogs::error(subject + QStringLiteral(" — служебная запись хоз. работ и ср. сдельной, её нельзя удалить или изменить."));
    return true;
}

} // namespace app
