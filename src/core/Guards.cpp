#include "core/Guards.h"

#include "core/HourlyKinds.h"

#include "platform/db/Connection.h"

#include <QStringList>

namespace app {

namespace {
// Each statement names its one key as $1.
qint64 count(db::Connection& c, const char* sql, qint64 key)
{
    const db::Result r = c.exec(QString::fromLatin1(sql), {key});
    return r.rows() > 0 ? r.integer(0, 0) : 0;
}
void lock(db::Connection& c, const char* sql, qint64 key) { c.exec(QString::fromLatin1(sql), {key}); }
} // namespace

long long deleteRows(db::Connection& c, const char* table, const char* column, std::initializer_list<qint64> keys)
{
    QStringList list;
    for (qint64 k : keys) list << QString::number(k);
    return c
        .exec(QStringLiteral("select accounts_dep.delete_rows($1, $2, $3::text[])"),
              {QString::fromLatin1(table), QString::fromLatin1(column), u'{' + list.join(u',') + u'}'})
        .integer(0, 0);
}

void lockGroupForDeletion(db::Connection& c, qint64 group)
{
    lock(c, "select id from cmn_classifier.item where id = $1 for update", group);
}

void lockWorkerForDeletion(db::Connection& c, qint64 worker)
{
    // the worker and its enterprise person, which the saves hold
    lock(c, "select id from accounts_dep.person where id = $1 for update", worker);
    lock(c, "select id from cmn_contractor.person where id = $1 for update", worker);
}

void lockOperationForDeletion(db::Connection& c, qint64 operation)
{
    lock(c, "select id from accounts_dep.oper where id = $1 for update", operation);
}

void lockItemOperationsForDeletion(db::Connection& c, qint64 item)
{
    lock(c, "select id from accounts_dep.oper where i_id = $1 for update", item);
}

bool isReserved(qint64 id) { return isHourlyWorkKind(id); }

WorkerUses workerUses(db::Connection& c, qint64 worker)
{
    // Records find their worker by the person's id or by the number in the enterprise person's code.
    return {count(c,
                  "select count(*) from accounts_dep.smena s where s.w_id = $1"
                  " or s.w_id = (select case when p.s_code ~ '^[0-9]{1,9}$' then p.s_code::integer end"
                  " from cmn_contractor.person p where p.id = $1)",
                  worker),
            count(c, "select count(*) from accounts_dep.fatigue f where f.id_p = $1", worker)};
}

KindUses kindUses(db::Connection& c, qint64 kind)
{
    return {count(c, "select count(*) from accounts_dep.oper o where o.vid = $1", kind),
            count(c, "select count(*) from accounts_dep.fatigue f where f.id_o = $1", kind)};
}

qint64 recordsOfOperation(db::Connection& c, qint64 operation)
{
    return count(c, "select count(*) from accounts_dep.smena s where s.o_id = $1", operation);
}

qint64 recordsOfItem(db::Connection& c, qint64 item)
{
    return count(c, "select count(*) from accounts_dep.smena s where s.i_id = $1", item);
}

qint64 operationsOfItem(db::Connection& c, qint64 item)
{
    return count(c, "select count(*) from accounts_dep.oper o where o.i_id = $1", item);
}

} // namespace app
