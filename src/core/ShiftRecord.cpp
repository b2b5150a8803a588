#include "core/ShiftRecord.h"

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
const QString kRejectsRangeMessage = QStringLiteral("Брак — от 0 и не больше количества.");
const QString kHoursRangeMessage = QStringLiteral("Время — от 0 до 24 часов.");

QString piecesRangeMessage(qint64 limit) { return QStringLiteral("Кол-во — от 1 до %1 штук.").arg(limit); }

qint64 maxPieces(db::Connection& c)
{
    const db::Result r = c.execPrepared("max_pieces", "select accounts_dep.max_pieces()", {});
    return r.rows() == 1 && !r.isNull(0, 0) ? r.integer(0, 0) : kDefaultMaxPieces;
}

std::optional<qint64> usualPieces(db::Connection& c, qint64 worker, qint64 operation)
{
    const db::Result r = c.execPrepared("usual_pieces", "select accounts_dep.usual_pieces($1, $2)", {worker, operation});
    if (r.rows() != 1 || r.isNull(0, 0)) return std::nullopt;
    return r.integer(0, 0);
}

std::optional<QString> unusualQuantityQuestion(qint64 pieces, std::optional<qint64> usual)
{
    if (!usual || *usual <= 0 || pieces <= kUnusualFactor * *usual) return std::nullopt;
    return QStringLiteral("Обычно у этого работника по этой операции %1 шт. за запись. Записать %2 шт.?").arg(*usual).arg(pieces);
}

std::optional<qint64> wholeNumber(const QString& typed)
{
    const std::optional<QString> digits = db::typedNumber(typed, kMaxDigits);
    if (!digits) return std::nullopt;
    return digits->toLongLong();
}

std::optional<EntryProblem> checkEntry(const ShiftRecordTyped& typed, ShiftRecordEntry& entry)
{
    const QString quantity = typed.quantity.trimmed(), rejects = typed.rejects.trimmed(), hours = typed.hours.trimmed();
    const QString colour = typed.colour.trimmed();
    const bool paint = isPaintOperation(typed.operation.trimmed());
    const std::pair<EntryField, bool> filled[] = {
        {EntryField::Worker, !typed.worker.trimmed().isEmpty()},
        {EntryField::Operation, !typed.operation.trimmed().isEmpty()},
        {EntryField::Quantity, !quantity.isEmpty()},
        {EntryField::Rejects, !rejects.isEmpty()},
        {EntryField::Colour, !paint || !colour.isEmpty()},
        {EntryField::Hours, !hours.isEmpty()},
    };
    for (const auto& [field, ok] : filled)
        if (!ok) return EntryProblem{field, kAllFieldsMessage};
    // The boxes keep what was typed: a text that is not a whole number is refused here, never read
    // as the digits in it ("7,5" is not 75), and nothing typed goes into a statement as it stands.
    const std::optional<qint64> Q = wholeNumber(quantity), R = wholeNumber(rejects), H = wholeNumber(hours);
    if (!Q) return EntryProblem{EntryField::Quantity, kWholeNumbersMessage};
    if (!R) return EntryProblem{EntryField::Rejects, kWholeNumbersMessage};
    if (!H) return EntryProblem{EntryField::Hours, kWholeNumbersMessage};
    bool colourRead = true; // a stored record may carry any whole colour, so a sign passes here
    const qint64 c = colour.isEmpty() ? 0 : colour.toLongLong(&colourRead);
    if (!colourRead || c < std::numeric_limits<qint32>::min() || c > std::numeric_limits<qint32>::max())
        return EntryProblem{EntryField::Colour, kWholeNumbersMessage};
    const qint64 pieces = *Q, rejected = *R, hoursTyped = *H;
    if (pieces < 1 || pieces > typed.maxPieces) return EntryProblem{EntryField::Quantity, piecesRangeMessage(typed.maxPieces)};
    if (rejected > pieces) return EntryProblem{EntryField::Rejects, kRejectsRangeMessage};
    if (hoursTyped > kMaxHours) return EntryProblem{EntryField::Hours, kHoursRangeMessage};
    entry.quantity = pieces;
    entry.rejects = rejected;
    entry.hours = hoursTyped;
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
    const db::Result r = c.execPrepared(
        "read_choice",
        "select (select btrim(fio) from accounts_dep.person where id = $1),\n"
        "       (select btrim(izdel.marka) || '; ' || btrim(vid_oper.vid) || '; '\n"
        "               || case when oper.naimen = 0 then 'Готовая продукция' else 'Заготовки' end\n"
        "          from accounts_dep.oper join accounts_dep.izdel on izdel.id = oper.i_id join accounts_dep.vid_oper on vid_oper.id = oper.vid\n"
        "         where oper.id = $2),\n"
        "       (select i_id from accounts_dep.oper where id = $2),\n"
        "       (select min(price) from accounts_dep.norm where o_id = $2),\n"
        "       (select cena from accounts_dep.smena where id = $3 and o_id = $2)",
        {worker, operation, record});
    RecordChoice out;
    out.workerName = r.text(0, 0);
    out.operationText = r.text(0, 1);
    out.item = r.integer(0, 2);
    if (!r.isNull(0, 3)) out.lowestPrice = r.number(0, 3);
    if (!r.isNull(0, 4)) out.recordPrice = r.number(0, 4);
    return out;
}

QString storedPriceText(double price) { return db::numberText(db::roundHalfEven(price, 4)); }

QString priceDisplayText(double price) { return db::formatGeneral(db::roundHalfEven(price, 4)); }

QString productKindText(qint64 naimen) { return naimen == 0 ? QStringLiteral("Готовая продукция") : QStringLiteral("Заготовки"); }

QString operationDescription(const QString& mark, const QString& kind, qint64 naimen)
{
    return mark.trimmed() + QStringLiteral("; ") + kind.trimmed() + QStringLiteral("; ") + productKindText(naimen);
}

bool isPaintOperation(const QString& description) { return description.toUpper().contains(QStringLiteral("КРАСКА")); }

namespace {

const char* const kSaveRecord =
    "select outcome, message, price, id from accounts_dep.save_shift_record($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12::uuid)";

SaveOutcome outcomeOf(const QString& word)
{
    if (word == u"duplicate") return SaveOutcome::Duplicate;
    if (word == u"gone") return SaveOutcome::Gone;
    if (word == u"missing") return SaveOutcome::Missing;
    if (word == u"already") return SaveOutcome::Already;
    return SaveOutcome::Saved;
}

} // namespace

SaveResult saveShiftRecord(db::Connection& c, const ShiftRecordEntry& r)
{
    const db::Result answer = c.execPrepared(
        "save_shift_record", kSaveRecord,
        {r.id, r.priceOf, r.worker, r.operation, r.quantity, r.rejects, r.hours, r.colour ? QVariant(*r.colour) : QVariant(), r.date,
         r.shift, r.dayOff ? QVariant(*r.dayOff) : QVariant(), r.clientId.isEmpty() ? QVariant() : QVariant(r.clientId)});
    SaveResult out;
    out.outcome = outcomeOf(answer.text(0, 0));
    out.message = answer.text(0, 1);
    if (!answer.isNull(0, 2)) out.price = answer.number(0, 2);
    out.id = answer.integer(0, 3);
    return out;
}

bool deleteRecord(db::Connection& c, qint64 id)
{
    return c.execPrepared("delete_shift_record", "select accounts_dep.delete_shift_record($1)", {id}).boolean(0, 0);
}

bool setAccepted(db::Connection& c, qint64 id, bool accepted)
{
    return c.execPrepared("accept_shift_record", "select accounts_dep.accept_shift_record($1, $2)", {id, accepted}).boolean(0, 0);
}

} // namespace app
