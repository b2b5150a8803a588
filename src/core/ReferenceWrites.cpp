#include "core/ReferenceWrites.h"

#include "core/Guards.h"
#include "platform/db/Connection.h"

namespace app {

namespace {
bool any(db::Connection& c, const QString& sql, const QVariantList& params) { return c.exec(sql, params).integer(0, 0) > 0; }

// the item's operations with their norm rows, through the server
void deleteOperationsAndNorms(db::Connection& c, qint64 item)
{
    const db::Result ops = c.exec(QStringLiteral("select id from accounts_dep.oper where i_id = $1"), {item});
    for (int i = 0; i < ops.rows(); ++i) deleteRows(c, "accounts_dep.norm", "o_id", {ops.integer(i, 0)});
    deleteRows(c, "accounts_dep.oper", "i_id", {item});
}
} // namespace

bool itemMarkTaken(db::Connection& c, const QString& mark, qint64 except)
{
    return any(c, QStringLiteral("select count(*) from accounts_dep.izdel where upper(marka) = $1 and id <> $2"), {mark.toUpper(), except});
}

qint64 saveItem(db::Connection& c, qint64 id, const QString& mark, const QString& boxes, qint64 group)
{
    if (id == 0)
        return c
            .exec(QStringLiteral("insert into cmn_gds_and_srv.gds_and_srv(s_caption, s_description, id_msm_bs, massa, id_class_item)"
                                 " values ($1, '', 6, $2, $3) returning id"),
                  {mark, boxes, group})
            .integer(0, 0);
    c.execute(QStringLiteral("update cmn_gds_and_srv.gds_and_srv set s_caption = $1, s_description = '', id_msm_bs = 6, massa = $2,"
                             " id_class_item = $3 where id = $4"),
              {mark, boxes, group, id});
    return id;
}

qint64 deleteItemOperations(db::Connection& c, qint64 item)
{
    db::Transaction tx(c);
    lockItemOperationsForDeletion(c, item);
    const qint64 records = recordsOfItem(c, item);
    if (records == 0) {
        deleteOperationsAndNorms(c, item);
        tx.commit();
    }
    return records;
}

void deleteItemWithRecords(db::Connection& c, qint64 item, bool operationsToo)
{
    db::Transaction tx(c);
    // records being saved for its operations right now are in before the records go
    if (operationsToo) lockItemOperationsForDeletion(c, item);
    c.execute(QStringLiteral("select accounts_dep.delete_item_records($1)"), {item});
    if (operationsToo) deleteOperationsAndNorms(c, item);
    deleteRows(c, "cmn_gds_and_srv.gds_and_srv", "id", {item});
    tx.commit();
}

void deleteItem(db::Connection& c, qint64 item) { deleteRows(c, "cmn_gds_and_srv.gds_and_srv", "id", {item}); }

void saveGroup(db::Connection& c, qint64 id, const QString& name, bool notUsed)
{
    if (id == 0)
        c.execute(QStringLiteral("insert into cmn_classifier.item(s_caption, b_excluded) values ($1, $2)"), {name, notUsed ? 1 : 0});
    else
        c.execute(QStringLiteral("update cmn_classifier.item set s_caption = $1, b_excluded = $2 where id = $3"),
                  {name, notUsed ? 1 : 0, id});
}

bool operationKindTaken(db::Connection& c, const QString& name, qint64 except)
{
    return any(c, QStringLiteral("select count(*) from accounts_dep.vid_oper where upper(vid) = $1 and id <> $2"),
               {name.toUpper(), except});
}

bool operationTaken(db::Connection& c, qint64 kind, int productKind, qint64 item, qint64 except)
{
    return any(c, QStringLiteral("select count(*) from accounts_dep.oper where vid = $1 and naimen = $2 and i_id = $3 and id <> $4"),
               {kind, productKind, item, except});
}

qint64 addOperation(db::Connection& c, qint64 kind, int productKind, qint64 item)
{
    db::Transaction tx(c);
    const qint64 id =
        c.exec(QStringLiteral("insert into accounts_dep.oper(vid, naimen, i_id, cena_new) values ($1, $2, $3, 0) returning id"),
               {kind, productKind, item})
            .integer(0, 0);
    c.execute(QStringLiteral("insert into accounts_dep.norm(o_id, norma, prize, price) values ($1, 0, 0, 0)"), {id});
    tx.commit();
    return id;
}

void changeOperation(db::Connection& c, qint64 id, qint64 kind, int productKind, qint64 item)
{
    c.execute(QStringLiteral("update accounts_dep.oper set vid = $1, naimen = $2, i_id = $3 where id = $4"), {kind, productKind, item, id});
}

} // namespace app
