#include "core/Guards.h"

#include "core/HourlyKinds.h"

#include "platform/db/Connection.h"
#include "platform/db/SqlText.h"

#include <QStringList>

namespace app {

namespace {
qint64 count(db::Connection& c, const QString& sql)
{
    const db::Result r = c.exec(sql.toUtf8());
    return r.rows() > 0 ? r.integer(0, 0) : 0;
}
qint64 rows(db::Connection& c, const QString& sql)
{
    return c.exec(sql.toUtf8()).rows();
}
} // namespace

long long deleteRows(db::Connection& c, const char* table, const char* column, std::initializer_list<qint64> keys)
{
    QStringList list;
    for (qint64 k : keys) list << QString::number(k);
    return c.exec(QStringLiteral("select accounts_dep.delete_rows($1, $2, $3::text[])"),
                  {QString::fromLatin1(table), QString::fromLatin1(column), u'{' + list.join(u',') + u'}'})
        .integer(0, 0);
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

bool isReserved(qint64 id) { return isHourlyWorkKind(id); }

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
