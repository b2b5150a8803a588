#include "Guards.h"

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlText.h"
#include "platform/ui/Dialogs.h"

#include <QStringList>
#include <libpq-fe.h>

namespace app {

namespace {
qint64 count(db::Connection& c, const QString& sql)
{
    pg_result* r = c.exec(sql.toUtf8());
    const qint64 n = PQntuples(r) > 0 && !PQgetisnull(r, 0, 0) ? QByteArray(PQgetvalue(r, 0, 0)).toLongLong() : 0;
    PQclear(r);
    return n;
}
qint64 rows(db::Connection& c, const QString& sql)
{
    pg_result* r = c.exec(sql.toUtf8());
    const qint64 n = PQntuples(r);
    PQclear(r);
    return n;
}
} // namespace

void holdWorker(db::Connection& c, qint64 worker)
{
    // The enterprise person, found the way the lists find a record's worker; a worker's deletion
    // takes this row with it.
    const QString w = db::sqlNumber(worker);
    if (rows(c, QStringLiteral("select p.id from cmn_contractor.person p where p.id = ") + w
                    + QStringLiteral(" or (p.s_code ~ '^[0-9]{1,9}$' and p.s_code::integer = ") + w + QStringLiteral(") for key share")) == 0)
        throw db::DbError(QStringLiteral("Этого работника уже нет: его удалили на другом рабочем месте. Выберите работника заново."));
}

void holdOperation(db::Connection& c, qint64 operation)
{
    if (rows(c, QStringLiteral("select id from accounts_dep.oper where id = ") + db::sqlNumber(operation) + QStringLiteral(" for key share")) == 0)
        throw db::DbError(QStringLiteral("Этой операции уже нет: её удалили на другом рабочем месте. Выберите операцию заново."));
}

void holdGroup(db::Connection& c, qint64 group)
{
    if (rows(c, QStringLiteral("select id from cmn_classifier.item where id = ") + db::sqlNumber(group) + QStringLiteral(" for key share")) == 0)
        throw db::DbError(QStringLiteral("Этой номенклатурной группы уже нет: её удалили на другом рабочем месте. Выберите группу заново."));
}

void lockGroupForDeletion(db::Connection& c, qint64 group)
{
    rows(c, QStringLiteral("select id from cmn_classifier.item where id = ") + db::sqlNumber(group) + QStringLiteral(" for update"));
}

void lockWorkerForDeletion(db::Connection& c, qint64 worker)
{
    // the worker and its enterprise person, which the saves hold
    const QString w = db::sqlNumber(worker);
    rows(c, QStringLiteral("select id from accounts_dep.person where id = ") + w + QStringLiteral(" for update"));
    rows(c, QStringLiteral("select id from cmn_contractor.person where id = ") + w + QStringLiteral(" for update"));
}

void lockOperationForDeletion(db::Connection& c, qint64 operation)
{
    rows(c, QStringLiteral("select id from accounts_dep.oper where id = ") + db::sqlNumber(operation) + QStringLiteral(" for update"));
}

void lockItemOperationsForDeletion(db::Connection& c, qint64 item)
{
    rows(c, QStringLiteral("select id from accounts_dep.oper where i_id = ") + db::sqlNumber(item) + QStringLiteral(" for update"));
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

bool isReserved(qint64 id) { return id == 7777 || id == 7778; }

bool refusedAsReserved(qint64 id, const QString& subject)
{
    if (!isReserved(id)) return false;
    ui::Dialogs::error(subject + QStringLiteral(" — служебная запись хоз. работ и ср. сдельной, её нельзя удалить или изменить."));
    return true;
}

WorkerUses workerUses(db::Connection& c, qint64 worker)
{
    // Records find their worker by the person's id or by the number in the enterprise person's code.
    const QString w = db::sqlNumber(worker);
    return {count(c, QStringLiteral("select count(*) from accounts_dep.smena s where s.w_id = ") + w
                         + QStringLiteral(" or s.w_id = (select case when p.s_code ~ '^[0-9]{1,9}$' then p.s_code::integer end"
                                          " from cmn_contractor.person p where p.id = ") + w + u')'),
            count(c, QStringLiteral("select count(*) from accounts_dep.fatigue f where f.id_p = ") + w)};
}

KindUses kindUses(db::Connection& c, qint64 kind)
{
    const QString k = db::sqlNumber(kind);
    return {count(c, QStringLiteral("select count(*) from accounts_dep.oper o where o.vid = ") + k),
            count(c, QStringLiteral("select count(*) from accounts_dep.fatigue f where f.id_o = ") + k)};
}

qint64 recordsOfOperation(db::Connection& c, qint64 operation)
{
    return count(c, QStringLiteral("select count(*) from accounts_dep.smena s where s.o_id = ") + db::sqlNumber(operation));
}

qint64 recordsOfItem(db::Connection& c, qint64 item)
{
    return count(c, QStringLiteral("select count(*) from accounts_dep.smena s where s.i_id = ") + db::sqlNumber(item));
}

qint64 operationsOfItem(db::Connection& c, qint64 item)
{
    return count(c, QStringLiteral("select count(*) from accounts_dep.oper o where o.i_id = ") + db::sqlNumber(item));
}

} // namespace app
