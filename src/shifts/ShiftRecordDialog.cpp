#include "ShiftRecordDialog.h"

#include "core/ShiftRecord.h"
#include "core/WorkState.h"
#include "desktop/Desktop.h"
#include "desktop/Refusals.h"
#include "core/ClosedMonths.h"
#include "desktop/Modes.h"
#include "core/DataModule.h"
#include "platform/db/Connection.h"
#include "platform/db/Format.h"
#include "platform/db/SqlText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "reference/Pickers.h"

#include <QFocusEvent>
#include <QMouseEvent>

namespace app {

// Made when first asked for (desktop/Desktop.h).
static const WindowRegistration<ShiftRecordDialog> registration;

ShiftRecordDialog::ShiftRecordDialog(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    workerEdit->installEventFilter(this);
    operationEdit->installEventFilter(this);
    quantityEdit->installEventFilter(this);
    hoursEdit->installEventFilter(this);

    ui::on(saveButton, &QPushButton::clicked, this, [this] { save(); });
    ui::on(cancelButton, &QPushButton::clicked, this, [this] { reject(); });
    ui::on(workerPickButton, &QPushButton::clicked, this, [this] { pickWorker(); });
    ui::on(operationPickButton, &QPushButton::clicked, this, [this] { pickOperation(); });
    // the sum follows the quantity and the rejects as they are typed
    ui::on(quantityEdit, &QLineEdit::textChanged, this, [this] { showSum(); });
    ui::on(rejectsEdit, &QLineEdit::textChanged, this, [this] { showSum(); });
}

bool ShiftRecordDialog::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        if (watched == workerEdit) ui::runHandler([this] { pickWorker(); });
        if (watched == operationEdit) ui::runHandler([this] { pickOperation(); });
    }
    // Leaving the quantity or the hours for another field of the dialog fills and prices them; a
    // message box or another window taking the focus leaves them as typed, so an empty box the
    // check has just complained about does not become a record of 0 behind the user's back.
    if (e->type() == QEvent::FocusOut && (watched == quantityEdit || watched == hoursEdit)) {
        const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
        if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason) ui::runHandler([this] { quantityLeft(); });
    }
    return ui::Window::eventFilter(watched, e);
}

void ShiftRecordDialog::prepareNew(const QDate& date)
{
    datePicker->setDate(date);
    // the shown prices too: leaving a box as the last dialog closed may have filled them again
    for (QLineEdit* e :
         std::initializer_list<QLineEdit*>{workerEdit, operationEdit, quantityEdit, colourEdit, priceEdit, basePriceEdit, sumEdit})
        e->clear();
    rejectsEdit->setText(QStringLiteral("0"));
    hoursEdit->clear(); // the hours are typed, never taken as 0 when the box is skipped
    showColour(false, QString()); // the colour waits for a paint operation
    setWindowTitle(QStringLiteral("Заведение новой позиции (11)"));
    mode = Card::New;
    recordId_ = 0;
    priceOf_ = 0;
    recordDate_ = QDate();
}

void ShiftRecordDialog::showColour(bool paint, const QString& colour)
{
    colourEdit->setEnabled(paint);
    colourLabel->setEnabled(paint);
    if (paint) colourEdit->setText(colour);
    else colourEdit->clear();
}

bool ShiftRecordDialog::fillFromRecord(db::Query& list)
{
    if (!list.isActive() || list.isEmpty()) return false;
    auto field = [&](const char* name) { return list.fieldByName(QString::fromLatin1(name)); };
    recordId_ = field("id").asInteger();
    price = field("cena").asFloat();
    priceEdit->setText(priceDisplayText(price));
    datePicker->setDate(field("data").asDateTime().date());
    workerEdit->setText(field("fio").asString().trimmed());
    operationEdit->setText(operationDescription(field("marka").asString(), field("vid").asString(), field("naimen").asInteger()));
    quantityEdit->setText(field("kol_vo").asString().trimmed());
    rejectsEdit->setText(field("brak").asString().trimmed());
    workerId = field("w_id").asInteger();
    itemId = field("i_id").asInteger();
    operationId = field("o_id").asInteger();
    productKind = int(field("naimen").asInteger());
    hoursEdit->setText(field("time").asString().trimmed());
    showSum();
    showColour(isPaintOperation(operationEdit->text()), field("color").asString().trimmed());
    priceOf_ = recordId_;
    recordDate_ = datePicker->date();
    // the base price of the record's operation (0 when it has no norm rows)
    db::Query& oper = desktop.dm().operations;
    oper.close();
    oper.open();
    basePriceEdit->setText(
        priceDisplayText(oper.locate(QStringLiteral("id"), operationId) ? oper.fieldByName(QStringLiteral("cena")).asFloat() : 0));
    return true;
}

void ShiftRecordDialog::activated()
{
    // shown: the worker first; back from a picker, the picker has put the focus where it belongs
    if (!returningFromChild()) workerPickButton->setFocus();
}

void ShiftRecordDialog::pickWorker()
{
    app::pickWorker(desktop, [this](const QString& fio, qint64 id) {
        workerEdit->setText(fio);
        workerId = id;
        operationPickButton->setFocus(); // the next thing to fill: the operation
    });
}

void ShiftRecordDialog::pickOperation()
{
    bool picked = false;
    app::pickOperation(desktop, mode == Card::New ? 0 : operationId, [this, &picked](const PickedOperation& p) {
        itemId = p.itemId;
        operationId = p.operationId;
        productKind = p.productKind;
        price = p.price;
        operationEdit->setText(p.description);
        priceOf_ = 0; // an operation picked anew is priced anew
        picked = true;
    });
    showColour(isPaintOperation(operationEdit->text()), colourEdit->text());
    quantityLeft();
    if (picked) {
        quantityEdit->setFocus(); // then the quantity, ready to be typed over
        quantityEdit->selectAll();
    }
}

void ShiftRecordDialog::quantityLeft()
{
    // the boxes keep what was typed: an empty one stays empty for the check to name
    priceEdit->setText(priceDisplayText(price));
    db::Query& oper = desktop.dm().operations;
    basePriceEdit->setText(priceDisplayText(oper.isActive() && !oper.isEmpty() ? oper.fieldByName(QStringLiteral("cena")).asFloat() : 0));
    showSum();
}

void ShiftRecordDialog::showSum()
{
    // (pieces − rejects) × price, as the record will earn; nothing while a box holds no whole number
    const std::optional<qint64> pieces = wholeNumber(quantityEdit->text()), rejects = wholeNumber(rejectsEdit->text());
    sumEdit->setText(pieces && rejects ? priceDisplayText(double(*pieces - *rejects) * price) : QString());
}

QLineEdit* ShiftRecordDialog::boxOf(EntryField field) const
{
    switch (field) {
    case EntryField::Quantity:
        return quantityEdit;
    case EntryField::Rejects:
        return rejectsEdit;
    case EntryField::Hours:
        return hoursEdit;
    case EntryField::Colour:
        return colourEdit;
    default:
        return nullptr; // the worker and the operation are picked, not typed
    }
}

void ShiftRecordDialog::save()
{
    DataModule& dm = desktop.dm();
    // the check the shop-floor page makes too (core/ShiftRecord.h)
    ShiftRecordEntry entry;
    if (const std::optional<EntryProblem> problem =
            checkEntry({workerEdit->text(), operationEdit->text(), quantityEdit->text(), rejectsEdit->text(), hoursEdit->text(),
                        colourEdit->text(), maxPieces(dm.connection)},
                       entry)) {
        ui::Dialogs::error(problem->message);
        // back in the box the message is about, its text selected to be typed over
        if (QLineEdit* box = boxOf(problem->field); box && box->isEnabled()) {
            box->setFocus();
            box->selectAll();
        }
        return;
    }
    entry.id = mode == Card::Change ? recordId_ : 0;
    entry.priceOf = priceOf_;
    entry.worker = workerId;
    entry.operation = operationId;
    entry.date = datePicker->date();
    entry.shift = desktop.workState().shift;
    entry.dayOff = desktop.workState().dayOff;
    db::Query& list = dm.shiftRecords(entry.shift);
    // a paid month is closed: said before anything is sent (the server refuses it all the same)
    if (refusedInClosedMonth(dm.connection, {entry.date, entry.id > 0 ? recordDate_ : QDate()})) return;
    // ten times the worker's usual pieces is asked about, not refused: a slip of a digit, or a big order
    if (const std::optional<QString> question =
            unusualQuantityQuestion(entry.quantity, usualPieces(dm.connection, entry.worker, entry.operation));
        question && !ui::Dialogs::ask(*question, QStringLiteral("Количество"))) {
        quantityEdit->setFocus();
        quantityEdit->selectAll();
        return;
    }

    // One call: the server prices the record, refuses a duplicate and writes the record with its
    // timesheet day (and, for a moved record, the day it left) under the lock of the worker's month.
    const SaveResult saved = saveShiftRecord(dm.connection, entry);
    if (saved.outcome == SaveOutcome::Duplicate) {
        ui::Dialogs::error(saved.message);
        return;
    }
    if (saved.outcome == SaveOutcome::Gone) {
        ui::Dialogs::error(saved.message);
        list.reopenAt(list.recNo());
        reject();
        return;
    }
    list.reopenAt(list.recNo());
    for (db::Query* q : {&dm.shift1MonthRows, &dm.shift2MonthRows, &dm.shift3MonthRows}) q->close();
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{workerEdit, operationEdit, quantityEdit, rejectsEdit, colourEdit, hoursEdit,
                                                          priceEdit, basePriceEdit, sumEdit})
        e->clear();
    accept();
}

} // namespace app
