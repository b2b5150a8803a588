#include "ShiftRecord.h"

#include "core/Guards.h"

#include "platform/db/Connection.h"
#include "platform/db/Format.h"
#include "platform/db/SqlText.h"

#include <algorithm>
#include <libpq-fe.h>
#include <optional>

namespace app {

QString priceStatementText(double price) { return db::sqlNumber(db::roundHalfEven(price, 4)); }

QString priceDisplayText(double price) { return db::formatGeneral(db::roundHalfEven(price, 4)); }

bool isPaintOperation(const QString& text) { return text.toUpper().contains(QStringLiteral("КРАСКА")); }

QString duplicateStatement(qint64 worker, qint64 operation, qint64 item, const QDate& date, int shift, qint64 color, qint64 exceptId)
{
    QString s = QStringLiteral("select count(id) as cnt from accounts_dep.SMENA where w_id=") + db::sqlNumber(worker)
                + QStringLiteral(" and o_id=") + db::sqlNumber(operation) + QStringLiteral(" and i_id=") + db::sqlNumber(item)
                + QStringLiteral(" and data=to_date('") + db::sqlDate(date) + QStringLiteral("', 'DD.MM.YYYY') and smena=")
                + db::sqlNumber(qint64(shift));
    if (exceptId > 0) s += QStringLiteral(" and id<>") + db::sqlNumber(exceptId);
    return s + QStringLiteral(" and color=") + db::sqlNumber(color);
}

namespace {

bool sameCell(const ShiftCell& a, const ShiftCell& b) { return a.worker == b.worker && a.shift == b.shift && a.date == b.date; }

// The cell the record stands in as stored; none when it is gone.
std::optional<ShiftCell> storedCell(db::Connection& c, qint64 id)
{
    pg_result* r = c.exec((QStringLiteral("select w_id, smena, to_char(data, 'YYYY-MM-DD') from accounts_dep.smena where id=")
                           + db::sqlNumber(id)).toUtf8());
    std::optional<ShiftCell> out;
    if (PQntuples(r) == 1)
        out = ShiftCell{QByteArray(PQgetvalue(r, 0, 0)).toLongLong(), QByteArray(PQgetvalue(r, 0, 1)).toInt(),
                        QDate::fromString(QString::fromLatin1(PQgetvalue(r, 0, 2)), Qt::ISODate)};
    PQclear(r);
    return out;
}

bool contains(const std::vector<ShiftCell>& cells, const ShiftCell& x)
{
    return std::any_of(cells.begin(), cells.end(), [&](const ShiftCell& y) { return sameCell(x, y); });
}

// Locks the cells and, for a record named, the cell it stands in now. A record moved meanwhile on
// another workstation stands in a cell not locked yet: the locks are given back (the transaction is
// rolled back) and all taken again in their one order, so no two writers wait for each other in a
// circle. Returns the cells locked, or none when the record kept moving.
template <typename Body>
auto underCellLocks(db::Connection& c, std::vector<ShiftCell> cells, qint64 recordId, Body body) -> decltype(body(cells))
{
    for (int tries = 0; tries < 8; ++tries) {
        db::Transaction tx(c);
        lockCells(c, cells);
        if (recordId > 0) {
            const std::optional<ShiftCell> now = storedCell(c, recordId);
            if (now && !contains(cells, *now)) {
                cells.push_back(*now);
                continue;
            }
        }
        auto result = body(cells);
        tx.commit();
        return result;
    }
    return decltype(body(cells))();
}

} // namespace

SaveOutcome saveRecord(db::Connection& c, const QString& duplicateCount, const QString& recordStatement, const ShiftCell& cell,
                       qint64 operation, const ShiftCell* left, qint64 changedId)
{
    std::vector<ShiftCell> cells{cell};
    if (left && !sameCell(*left, cell)) cells.push_back(*left);
    const std::optional<SaveOutcome> outcome = underCellLocks(c, cells, changedId, [&](const std::vector<ShiftCell>& locked) {
        holdWorker(c, cell.worker);
        holdOperation(c, operation);
        pg_result* r = c.exec(duplicateCount.toUtf8());
        const bool duplicate = PQntuples(r) > 0 && QByteArray(PQgetvalue(r, 0, 0)).toLongLong() > 0;
        PQclear(r);
        if (duplicate) return std::optional<SaveOutcome>(SaveOutcome::Duplicate);
        if (c.execute(recordStatement) == 0) return std::optional<SaveOutcome>(SaveOutcome::Gone);
        // the day it joins, the day it left, and the day it really stood in when another workstation
        // had moved it since the dialog read it
        for (const ShiftCell& x : locked) rewriteDayCell(c, x);
        return std::optional<SaveOutcome>(SaveOutcome::Saved);
    });
    return outcome.value_or(SaveOutcome::Gone);
}

bool deleteRecord(db::Connection& c, qint64 id, const ShiftCell& listed)
{
    return underCellLocks(c, {listed}, id, [&](const std::vector<ShiftCell>& locked) {
        const bool deleted = c.execute(QStringLiteral("delete from accounts_dep.smena where id=") + db::sqlNumber(id)) > 0;
        // the last record of the day empties the cell
        for (const ShiftCell& x : locked) rewriteDayCell(c, x);
        return deleted;
    });
}

} // namespace app
