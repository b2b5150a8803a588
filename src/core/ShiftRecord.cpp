#include "core/ShiftRecord.h"

#include "core/Guards.h"

#include "platform/db/Connection.h"
#include "platform/db/Format.h"
#include "platform/db/SqlText.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace app {

const QString kAllFieldsMessage = QStringLiteral("Все поля должны быть заполнены!");
const QString kDuplicateMessage = QStringLiteral("Позиция с такими параметрами уже заведена!");
const QString kWholeNumbersMessage = QStringLiteral("Количество, брак, время и цвет — целые числа, не длиннее 9 цифр!");
const QString kRecordGoneMessage = QStringLiteral("Этой позиции уже нет: её удалили на другом рабочем месте.");

std::optional<EntryProblem> checkEntry(const ShiftRecordTyped& typed, ShiftRecordEntry& entry)
{
    const QString quantity = typed.quantity.trimmed(), rejects = typed.rejects.trimmed(), hours = typed.hours.trimmed();
    const QString colour = typed.colour.trimmed();
    const bool paint = isPaintOperation(typed.operation.trimmed());
    const std::pair<EntryField, bool> filled[] = {
        {EntryField::Worker, !typed.worker.trimmed().isEmpty()}, {EntryField::Operation, !typed.operation.trimmed().isEmpty()},
        {EntryField::Quantity, !quantity.isEmpty()},            {EntryField::Rejects, !rejects.isEmpty()},
        {EntryField::Colour, !paint || !colour.isEmpty()},      {EntryField::Hours, !hours.isEmpty()},
    };
    for (const auto& [field, ok] : filled)
        if (!ok) return EntryProblem{field, kAllFieldsMessage};
    // The boxes take digits only as typed; whatever stands there is read as a number all the same,
    // so no typed text goes into a statement as it stands.
    const std::optional<QString> Q = db::sqlTypedNumber(quantity, kMaxDigits), R = db::sqlTypedNumber(rejects, kMaxDigits),
                                 H = db::sqlTypedNumber(hours, kMaxDigits);
    if (!Q) return EntryProblem{EntryField::Quantity, kWholeNumbersMessage};
    if (!R) return EntryProblem{EntryField::Rejects, kWholeNumbersMessage};
    if (!H) return EntryProblem{EntryField::Hours, kWholeNumbersMessage};
    bool colourRead = true;   // a stored record may carry any whole colour, so a sign passes here
    const qint64 c = colour.isEmpty() ? 0 : colour.toLongLong(&colourRead);
    if (!colourRead || c < std::numeric_limits<qint32>::min() || c > std::numeric_limits<qint32>::max())
        return EntryProblem{EntryField::Colour, kWholeNumbersMessage};
    entry.quantity = Q->toLongLong();
    entry.rejects = R->toLongLong();
    entry.hours = H->toLongLong();
    entry.colour = c;
    return std::nullopt;
}

std::optional<double> lowestNormPrice(db::Connection& c, qint64 operation)
{
    const db::Result r = c.exec(QStringLiteral("select min(price) from accounts_dep.norm where o_id = $1"), {operation});
    if (r.rows() != 1 || r.isNull(0, 0)) return std::nullopt;
    return r.number(0, 0);
}

RecordChoice readChoice(db::Connection& c, qint64 worker, qint64 operation, qint64 record)
{
    const db::Result r = c.exec(QStringLiteral(
        "select (select btrim(fio) from accounts_dep.person where id = $1),\n"
        "       (select btrim(izdel.marka) || '; ' || btrim(vid_oper.vid) || '; '\n"
        "               || case when oper.naimen = 0 then 'Готовая продукция' else 'Заготовки' end\n"
        "          from accounts_dep.oper join accounts_dep.izdel on izdel.id = oper.i_id join accounts_dep.vid_oper on vid_oper.id = oper.vid\n"
        "         where oper.id = $2),\n"
        "       (select i_id from accounts_dep.oper where id = $2),\n"
        "       (select min(price) from accounts_dep.norm where o_id = $2),\n"
        "       (select cena from accounts_dep.smena where id = $3 and o_id = $2)"),
        {worker, operation, record});
    RecordChoice out;
    out.workerName = r.text(0, 0);
    out.operationText = r.text(0, 1);
    out.item = r.integer(0, 2);
    if (!r.isNull(0, 3)) out.lowestPrice = r.number(0, 3);
    if (!r.isNull(0, 4)) out.recordPrice = r.number(0, 4);
    return out;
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

namespace {

bool sameCell(const ShiftCell& a, const ShiftCell& b) { return a.worker == b.worker && a.shift == b.shift && a.date == b.date; }

// The cell the record stands in as stored; none when it is gone.
std::optional<ShiftCell> storedCell(db::Connection& c, qint64 id)
{
    const db::Result r = c.exec((QStringLiteral("select w_id, smena, to_char(data, 'YYYY-MM-DD') from accounts_dep.smena where id=")
                           + db::sqlNumber(id)).toUtf8());
    std::optional<ShiftCell> out;
    if (r.rows() == 1) out = ShiftCell{r.integer(0, 0), int(r.integer(0, 1)), QDate::fromString(r.text(0, 2), Qt::ISODate)};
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
        const db::Result r = c.exec(duplicateCount.toUtf8());
        const bool duplicate = r.rows() > 0 && r.integer(0, 0) > 0;
        if (duplicate) return std::optional<SaveOutcome>(SaveOutcome::Duplicate);
        if (c.execute(recordStatement) == 0) return std::optional<SaveOutcome>(SaveOutcome::Gone);
        // the day it joins, the day it left, and the day it really stood in when another workstation
        // had moved it since the dialog read it
        for (const ShiftCell& x : locked) rewriteDayCell(c, x);
        return std::optional<SaveOutcome>(SaveOutcome::Saved);
    });
    return outcome.value_or(SaveOutcome::Gone);
}

QString recordStatement(const ShiftRecordEntry& r, const QDate& entered)
{
    const QString W = db::sqlNumber(r.worker), I = db::sqlNumber(r.item), O = db::sqlNumber(r.operation), P = priceStatementText(r.price);
    const QString Q = db::sqlNumber(r.quantity), R = db::sqlNumber(r.rejects), H = db::sqlNumber(r.hours);
    const QString S = db::sqlNumber(qint64(r.shift)), C = db::sqlNumber(r.colour), D = db::sqlDate(r.date), V = db::sqlDate(entered);
    if (r.id > 0)
        return QStringLiteral("update accounts_dep.SMENA set w_id=") + W + QStringLiteral(", i_id=") + I + QStringLiteral(", o_id=") + O
               + QStringLiteral(", cena=") + P + QStringLiteral(", kol_vo=") + Q + QStringLiteral(", brak=") + R
               + QStringLiteral(", data=to_date('") + D + QStringLiteral("', 'DD.MM.YYYY'), smena=") + S + QStringLiteral(", color=") + C
               + QStringLiteral(", time=") + H + QStringLiteral(", vvod='") + V
               + QStringLiteral("', prize=0, id_doc=0, id_doc_item=0, f_gds_qty_use=0, id_gds_use=0, id_cons_use=0 where id=")
               + db::sqlNumber(r.id);
    return QStringLiteral("insert into accounts_dep.SMENA(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, vvod,ok, prize, "
                          "id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use) values(")
           + W + QStringLiteral(", ") + I + QStringLiteral(", ") + O + QStringLiteral(", ") + P + QStringLiteral(",") + Q
           + QStringLiteral(", ") + R + QStringLiteral(", to_date('") + D + QStringLiteral("', 'DD.MM.YYYY HH24:MI:SS'), ") + S
           + QStringLiteral(", ") + C + QStringLiteral(", ") + H + QStringLiteral(", '") + V + QStringLiteral("', 'no', 0, 0, 0, 0, 0, 0)");
}

SaveOutcome saveShiftRecord(db::Connection& c, const ShiftRecordEntry& r, const ShiftCell* left, const QDate& entered)
{
    return saveRecord(c, duplicateStatement(r.worker, r.operation, r.item, r.date, r.shift, r.colour, r.id), recordStatement(r, entered),
                      ShiftCell{r.worker, r.shift, r.date}, r.operation, r.id > 0 ? left : nullptr, r.id);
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
