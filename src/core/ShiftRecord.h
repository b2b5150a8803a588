#pragma once
// A piece-work record apart from any window: the price as it is written and shown (its day-off and
// shift factors are in core/WorkState.h), the paint test, the duplicate statement, and the save of
// a record with its timesheet day in one transaction. The desktop's record dialog and the
// shop-floor page save through here.
#include "core/DayCell.h"
#include "core/WorkState.h"   // scaledPiecePrice

#include <QDate>
#include <QString>
#include <optional>

namespace db {
class Connection;
}

namespace app {

// The price rounded to 4 decimals, a half to the even digit, as statement text with a point:
// 12.34567 -> "12.3457", 2 -> "2".
QString priceStatementText(double price);
// The same rounding in the general number format of the user's locale ("12,3457").
QString priceDisplayText(double price);

// A paint operation (its text names "КРАСКА" in any case) asks for the colour.
bool isPaintOperation(const QString& text);

// The count statement of the duplicate check: the same worker, operation, item, date, shift and
// colour; for a change, another record than the one changed (exceptId > 0).
QString duplicateStatement(qint64 worker, qint64 operation, qint64 item, const QDate& date, int shift, qint64 color,
                           qint64 exceptId);

// What a save came to.
enum class SaveOutcome { Saved, Duplicate, Gone };

// Writes one record in one transaction on the connection: the month's lock of the day cells it
// touches, the duplicate check, the record statement, then the day cell it stands in and, for a
// record moved to another date, worker or shift, the day cell it left. A duplicate writes nothing;
// a change of a record another workstation deleted meanwhile (the statement touched no row) is Gone
// and writes nothing either. A failing statement throws and leaves nothing written, and so does a
// worker or `operation` another workstation has deleted (the message says which); the worker and
// the operation are held against deletion till the save is done.
// For a change, changedId names the record: the cell it stands in now is read under the lock and
// rewritten too, so a record another workstation moved since the dialog read `left` leaves no stale
// hours in the cell it was moved to.
SaveOutcome saveRecord(db::Connection& c, const QString& duplicateCount, const QString& recordStatement, const ShiftCell& cell,
                       qint64 operation, const ShiftCell* left = nullptr, qint64 changedId = 0);

// Deletes the record as the work window does, in one transaction: the lock of the day cell it is
// listed in and of the one it stands in now (another workstation may have moved it meanwhile), the
// deletion, then both cells rewritten. False when it was already gone.
bool deleteRecord(db::Connection& c, qint64 id, const ShiftCell& listed);

// One piece-work record as an entry dialog saves it.
struct ShiftRecordEntry {
    qint64 id = 0;                // the record changed; 0 for a new one (a copy is a new one)
    qint64 worker = 0, item = 0, operation = 0;
    double price = 0;             // the piece price as picked (scaledPiecePrice of the lowest norm price)
    qint64 quantity = 0, rejects = 0, hours = 0, colour = 0;
    QDate date;
    int shift = 1;                // 1, 2, 3, 4 (overtime)
};

// The record's insert (id 0) or update statement, as the record dialog has always written it;
// `entered` is the workstation's date, written into vvod.
QString recordStatement(const ShiftRecordEntry& r, const QDate& entered);

// Saves the record as the record dialog does: the duplicate check and the statement through
// saveRecord, the day cell it joins and, for a change, the one it left (`left`: where it stood
// when the dialog read it) rewritten in the same transaction.
SaveOutcome saveShiftRecord(db::Connection& c, const ShiftRecordEntry& r, const ShiftCell* left = nullptr,
                            const QDate& entered = QDate::currentDate());

// Quantity, rejects, hours and colour go into integer columns: a number longer than this is
// refused before anything is written.
constexpr int kMaxDigits = 9;

// The messages of an entry, the same in the desktop's dialog and on the shop-floor page.
extern const QString kAllFieldsMessage;     // "Все поля должны быть заполнены!"
extern const QString kDuplicateMessage;     // "Позиция с такими параметрами уже заведена!"
extern const QString kWholeNumbersMessage;  // quantity, rejects, hours or colour not a whole number
extern const QString kRecordGoneMessage;    // a change of a record another workstation deleted

// A record as typed, before it is checked: the worker and the operation as they are shown once
// picked (empty until then), the number boxes' texts as they stand.
struct ShiftRecordTyped {
    QString worker, operation;
    QString quantity, rejects, hours, colour;
};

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
// carry). On success fills the entry's quantity, rejects, hours and colour and answers nothing.
std::optional<EntryProblem> checkEntry(const ShiftRecordTyped& typed, ShiftRecordEntry& entry);

// The lowest norm price of an operation, as the operations list shows it; none when the operation
// has no norm rows (or is gone).
std::optional<double> lowestNormPrice(db::Connection& c, qint64 operation);

// What the pickers hand the record dialog, read in one statement for a front that has no pickers:
// the worker's name and the operation's text as the dialog shows them (empty when not there), the
// operation's item and lowest norm price, and for a copy or change of a record (`record` > 0) that
// record's own price while its operation is the one given.
struct RecordChoice {
    QString workerName, operationText;   // "КС-12; Сборка; Готовая продукция"
    qint64 item = 0;
    std::optional<double> lowestPrice, recordPrice;
};
RecordChoice readChoice(db::Connection& c, qint64 worker, qint64 operation, qint64 record = 0);

} // namespace app
