#include "ShiftRecord.h"

#include "platform/db/Format.h"
#include "platform/db/SqlText.h"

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

} // namespace app
