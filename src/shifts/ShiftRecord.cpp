#include "ShiftRecord.h"

#include "platform/db/Connection.h"
#include "platform/db/Format.h"
#include "platform/db/SqlText.h"

#include <libpq-fe.h>

namespace app {

double scaledPiecePrice(double lowestNormPrice, bool dayOff, int shift)
{
    double price = lowestNormPrice;
    if (dayOff) price *= 2;
    if (shift == 3) price *= 1.2;
    else if (shift == 4) price *= 1.5;
    return price;
}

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

SaveOutcome saveRecord(db::Connection& c, const QString& duplicateCount, const QString& recordStatement, const ShiftCell& cell,
                       const ShiftCell* left)
{
    db::Transaction tx(c);
    std::vector<ShiftCell> cells{cell};
    if (left) cells.push_back(*left);
    lockCells(c, cells);
    pg_result* r = c.exec(duplicateCount.toUtf8());
    const bool duplicate = PQntuples(r) > 0 && QByteArray(PQgetvalue(r, 0, 0)).toLongLong() > 0;
    PQclear(r);
    if (duplicate) return SaveOutcome::Duplicate;
    if (c.execute(recordStatement) == 0) return SaveOutcome::Gone;
    rewriteDayCell(c, cell);
    if (left && (left->worker != cell.worker || left->shift != cell.shift || left->date != cell.date)) rewriteDayCell(c, *left);
    tx.commit();
    return SaveOutcome::Saved;
}

} // namespace app
