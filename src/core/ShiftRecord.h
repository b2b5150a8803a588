#pragma once
// A piece-work record apart from any window: the entry check, the price as it is shown (its day-off
// and shift factors are in core/WorkState.h), the paint test, and the one call that saves, deletes
// or accepts a record on the server. The desktop's record dialog and the shop-floor page save
// through here.
#include "core/WorkState.h" // scaledPiecePrice

#include <QDate>
#include <QString>
#include <optional>

namespace db {
class Connection;
}

namespace app {

// The price rounded to 4 decimals, a half to the even digit, as statement text with a point:
// 12.34567 -> "12.3457", 2 -> "2".
QString storedPriceText(double price);
// The same rounding in the general number format of the user's locale ("12,3457").
QString priceDisplayText(double price);

// "Готовая продукция" for 0, "Заготовки" for any other kind of product (the operation's naimen).
QString productKindText(qint64 naimen);
// An operation as a record names it, on both fronts: "КС-12; Сборка; Готовая продукция".
QString operationDescription(const QString& mark, const QString& kind, qint64 naimen);
// A paint operation (its description names "КРАСКА" in any case) asks for the colour.
bool isPaintOperation(const QString& description);

// What a save came to.
// (Missing: a paint operation saved without a colour, which a front without the operation's text
// leaves to the server to find. Already: the record was sent before with the same client id and is
// stored; the answer carries its price and id.)
enum class SaveOutcome { Saved, Duplicate, Gone, Missing, Already };

// One piece-work record as an entry dialog or the shop-floor page saves it: what the person typed.
// The price is not among it: the server prices the record (accounts_dep.save_shift_record in
// db/saves.sql).
struct ShiftRecordEntry {
    qint64 id = 0; // the record changed; 0 for a new one (a copy is a new one)
    qint64 priceOf = 0; // the record changed or copied, whose price stands while its operation
        // does (the dialog keeps it until the operation is picked again); 0: none
    qint64 worker = 0, operation = 0;
    qint64 quantity = 0, rejects = 0, hours = 0;
    std::optional<qint64> colour = 0; // none: no colour typed (0, but a paint operation asks for one)
    QDate date;
    int shift = 1; // 1, 2, 3, 4 (overtime)
    std::optional<bool> dayOff; // the work window's "Выходной" as it stood; none: the production calendar's
    QString clientId; // a new record's id made by its sender (a UUID), so a record sent twice is
        // stored once; empty: none
};

// What the server answered: the outcome, its message (the dialog's words for a duplicate or a
// record deleted meanwhile), the price it stored and the record's id.
struct SaveResult {
    SaveOutcome outcome = SaveOutcome::Saved;
    QString message;
    double price = 0;
    qint64 id = 0;
};

// Saves the record in one call, one round trip and one transaction on the server: the price, the
// duplicate check, the closed month, the record, the day cell it joins and the one it left, the
// trail. A duplicate, a change of a record another workstation deleted meanwhile and a new record
// sent before under the same client id (Already) write nothing;
// a closed month, a worker or operation deleted meanwhile and a role that may not write throw with
// the server's message, and nothing is written either.
SaveResult saveShiftRecord(db::Connection& c, const ShiftRecordEntry& r);

// Deletes the record and rewrites the day cell it stood in, in one call. False when it was already
// gone.
bool deleteRecord(db::Connection& c, qint64 id);

// Accepts the record ("ok") or withdraws its acceptance ("no"). False when it is gone.
bool setAccepted(db::Connection& c, qint64 id, bool accepted);

// Quantity, rejects, hours and colour go into integer columns: a number longer than this is
// refused before anything is written.
constexpr int kMaxDigits = 9;

// The messages of an entry, the same in the desktop's dialog and on the shop-floor page.
extern const QString kAllFieldsMessage; // "Все поля должны быть заполнены!"
extern const QString kDuplicateMessage; // "Позиция с такими параметрами уже заведена!"
extern const QString kWholeNumbersMessage; // quantity, rejects, hours or colour not a whole number
extern const QString kRecordGoneMessage; // a change of a record another workstation deleted
extern const QString kRejectsRangeMessage; // rejects below 0 or above the quantity
extern const QString kHoursRangeMessage; // hours outside a day: 0 to 24
// The quantity outside 1 .. the plant's limit: "Кол-во — от 1 до 100000 штук."
QString piecesRangeMessage(qint64 limit);

// The most pieces one record may carry unless the plant's settings say otherwise
// (accounts_dep.max_pieces(), the setting "records.max_pieces"); the server refuses more.
constexpr qint64 kDefaultMaxPieces = 100000;
constexpr qint64 kMaxHours = 24;
// The plant's limit as the server holds it.
qint64 maxPieces(db::Connection& c);

// The pieces the worker usually puts in one record of the operation: the median of his last ten
// records of it (accounts_dep.usual_pieces); none with fewer than three.
std::optional<qint64> usualPieces(db::Connection& c, qint64 worker, qint64 operation);
// More than this many times the usual is asked about before the save (a slip of a digit), never
// refused: a big order does happen.
constexpr qint64 kUnusualFactor = 10;
// The question before an unusual quantity, or none when the quantity is plausible (or there is no
// habit to compare with): "Обычно у этого работника по этой операции 12 шт. за запись. Записать
// 1200 шт.?"
std::optional<QString> unusualQuantityQuestion(qint64 pieces, std::optional<qint64> usual);

// A record as typed, before it is checked: the worker and the operation as they are shown once
// picked (empty until then), the number boxes' texts as they stand.
struct ShiftRecordTyped {
    QString worker, operation;
    QString quantity, rejects, hours, colour;
    qint64 maxPieces = kDefaultMaxPieces; // the plant's limit of pieces in one record
};

// A number box's text read as the whole number it shows (leading zeros allowed, at most kMaxDigits
// digits, no sign, separator or space inside); none for anything else.
std::optional<qint64> wholeNumber(const QString& typed);

// The box an entry check complains about.
enum class EntryField { Worker, Operation, Quantity, Rejects, Colour, Hours };

struct EntryProblem {
    EntryField field;
    QString message;
};

// The entry check of a record, in the dialog's order, on trimmed texts: the worker, the operation,
// the quantity and the rejects must be there, the colour too for a paint operation, then the
// hours ("Все поля должны быть заполнены!", naming the first empty box); then each number must be
// a whole number of at most kMaxDigits digits (the colour any whole number a stored record may
// carry); then the quantity from 1 to the plant's limit, the rejects from 0 to the quantity, the
// hours from 0 to 24, as the server's save refuses them with the same words. Nothing typed is
// rewritten: "7,5" or "-12" is refused, never read as 75 or 12. On success fills the entry's
// quantity, rejects, hours and colour and answers nothing.
std::optional<EntryProblem> checkEntry(const ShiftRecordTyped& typed, ShiftRecordEntry& entry);

// The lowest norm price of an operation, as the operations list shows it; none when the operation
// has no norm rows (or is gone).
std::optional<double> lowestNormPrice(db::Connection& c, qint64 operation);

// What the pickers hand the record dialog, read in one statement for a front that has no pickers:
// the worker's name and the operation's text as the dialog shows them (empty when not there), the
// operation's item and lowest norm price, and for a copy or change of a record (`record` > 0) that
// record's own price while its operation is the one given.
struct RecordChoice {
    QString workerName, operationText; // "КС-12; Сборка; Готовая продукция"
    qint64 item = 0;
    std::optional<double> lowestPrice, recordPrice;
};
RecordChoice readChoice(db::Connection& c, qint64 worker, qint64 operation, qint64 record = 0);

} // namespace app
