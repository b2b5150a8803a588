#include "Unit11.h"

#include "ShiftRecord.h"
#include "core/WorkState.h"
#include "core/Forms.h"
#include "core/Picking.h"
#include "core/Unit6.h"
#include "platform/db/Connection.h"
#include "platform/db/Format.h"
#include "platform/db/SqlText.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "reference/Unit4.h"
#include "reference/Unit5.h"

#include <QFocusEvent>
#include <QMouseEvent>
#include <climits>

namespace app {

namespace {
const QString kAllFields = QStringLiteral("Все поля должны быть заполнены!");
const QString kDuplicate = QStringLiteral("Позиция с такими параметрами уже заведена!");
const QString kWholeNumbers = QStringLiteral("Количество, брак, время и цвет — целые числа, не длиннее 9 цифр!");
} // namespace

TForm11::TForm11(Forms& f, QWidget* parent) : ui::Form(parent), forms(f)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    SmenaIU.setConnection(&forms.dm().ADO_DB);
    Edit1->installEventFilter(this);
    Edit2->installEventFilter(this);
    Edit3->installEventFilter(this);
    Edit6->installEventFilter(this);

    ui::on(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    ui::on(Button2, &QPushButton::clicked, this, [this] { reject(); });
    ui::on(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    ui::on(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    // the sum follows the quantity as it is typed
    ui::on(Edit3, &QLineEdit::textChanged, this, [this] {
        Edit9->setText(priceDisplayText(Edit3->text().toDouble() * Price));
    });
}

bool TForm11::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        if (watched == Edit1) ui::runHandler([this] { Button3Click(); });
        if (watched == Edit2) ui::runHandler([this] { Button4Click(); });
    }
    // Leaving the quantity or the hours for another field of the dialog fills and prices them; a
    // message box or another window taking the focus leaves them as typed, so an empty box the
    // check has just complained about does not become a record of 0 behind the user's back.
    if (e->type() == QEvent::FocusOut && (watched == Edit3 || watched == Edit6)) {
        const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
        if (why != Qt::ActiveWindowFocusReason && why != Qt::PopupFocusReason) ui::runHandler([this] { Edit6Exit(); });
    }
    return ui::Form::eventFilter(watched, e);
}

void TForm11::PrepareNew(const QDate& date)
{
    DTimeP->setDate(date);
    // the shown prices too: leaving a box as the last dialog closed may have filled them again
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{Edit1, Edit2, Edit3, Edit5, Edit7, Edit8, Edit9}) e->clear();
    Edit4->setText(QStringLiteral("0"));
    Edit6->setText(QStringLiteral("0"));
    showColour(false, QString());   // the colour waits for a paint operation
    setWindowTitle(QStringLiteral("Заведение новой позиции (11)"));
    Tag = Card::New;
    recordId_ = 0;
}

void TForm11::showColour(bool paint, const QString& colour)
{
    Edit5->setEnabled(paint);
    Label6->setEnabled(paint);
    if (paint) Edit5->setText(colour);
    else Edit5->clear();
}

bool TForm11::FillFromRecord(db::Query& list)
{
    if (!list.isActive() || list.isEmpty()) return false;
    auto field = [&](const char* name) { return list.fieldByName(QString::fromLatin1(name)); };
    recordId_ = field("id").asInteger();
    Price = field("cena").asFloat();
    Edit7->setText(priceDisplayText(Price));
    Edit9->setText(priceDisplayText(field("kol_vo").asFloat() * Price));
    DTimeP->setDate(field("data").asDateTime().date());
    Edit1->setText(field("fio").asString().trimmed());
    const QString vid = field("vid").asString().trimmed();
    Edit2->setText(field("marka").asString().trimmed() + QStringLiteral("; ") + vid + QStringLiteral("; ")
                   + (field("naimen").asInteger() == 0 ? QStringLiteral("Готовая продукция") : QStringLiteral("Заготовки")));
    Edit3->setText(field("kol_vo").asString().trimmed());
    Edit4->setText(field("brak").asString().trimmed());
    WorkerId = field("w_id").asInteger();
    ItemId = field("i_id").asInteger();
    OperationId = field("o_id").asInteger();
    ProductKind = int(field("naimen").asInteger());
    Edit6->setText(field("time").asString().trimmed());
    showColour(isPaintOperation(vid), field("color").asString().trimmed());
    left_ = ShiftCell{WorkerId, int(field("smena").asInteger()), DTimeP->date()};
    // the base price of the record's operation (0 when it has no norm rows)
    db::Query& oper = forms.dm().Oper;
    oper.close();
    oper.open();
    Edit8->setText(priceDisplayText(oper.locate(QStringLiteral("id"), OperationId) ? oper.fieldByName(QStringLiteral("cena")).asFloat() : 0));
    return true;
}

void TForm11::FormActivate()
{
    // shown: the worker first; back from a picker, the picker has put the focus where it belongs
    if (!returningFromChild()) Button3->setFocus();
}

void TForm11::Button3Click()
{
    forms.form5()->OpenPicking(Pick::ShiftRecord, [this](const QString& fio, qint64 id) {
        Edit1->setText(fio);
        WorkerId = id;
        Button4->setFocus();   // the next thing to fill: the operation
    });
}

void TForm11::Button4Click()
{
    bool picked = false;
    forms.form4()->OpenPicking(Pick::ShiftRecord, Tag == Card::New ? 0 : OperationId, [this, &picked](const TForm4::Picked& p) {
        ItemId = p.ItemId;
        OperationId = p.OperationId;
        ProductKind = p.ProductKind;
        Price = p.Price;
        Edit2->setText(p.Description);
        picked = true;
    });
    showColour(isPaintOperation(Edit2->text()), Edit5->text());
    Edit6Exit();
    if (picked) {
        Edit3->setFocus();     // then the quantity, ready to be typed over
        Edit3->selectAll();
    }
}

void TForm11::Edit6Exit()
{
    if (Edit6->text().isEmpty()) Edit6->setText(QStringLiteral("0"));
    if (Edit3->text().isEmpty()) Edit3->setText(QStringLiteral("0"));
    Edit7->setText(priceDisplayText(Price));
    db::Query& oper = forms.dm().Oper;
    Edit8->setText(priceDisplayText(oper.isActive() && !oper.isEmpty() ? oper.fieldByName(QStringLiteral("cena")).asFloat() : 0));
    Edit9->setText(priceDisplayText(Edit3->text().toDouble() * Price));
}

void TForm11::Button1Click()
{
    TDataModule6& dm = forms.dm();
    const QString quantity = Edit3->text().trimmed(), rejects = Edit4->text().trimmed(), hours = Edit6->text().trimmed();
    const QString colour = Edit5->text().trimmed();
    const bool paint = isPaintOperation(Edit2->text().trimmed());
    if (Edit1->text().trimmed().isEmpty() || Edit2->text().trimmed().isEmpty() || quantity.isEmpty() || rejects.isEmpty()
        || (paint && colour.isEmpty()) || hours.isEmpty()) {
        ui::Dialogs::error(kAllFields);
        return;
    }
    // The boxes take digits only as typed; whatever stands there is read as a number all the same,
    // so no text of a box goes into the statement as it stands.
    const std::optional<QString> Q = db::sqlTypedNumber(quantity, 9), R = db::sqlTypedNumber(rejects, 9), H = db::sqlTypedNumber(hours, 9);
    bool colourRead = true;   // a stored record may carry any whole colour, so a sign passes here
    const qint64 c = colour.isEmpty() ? 0 : colour.toLongLong(&colourRead);
    if (!Q || !R || !H || !colourRead || c < INT_MIN || c > INT_MAX) {
        ui::Dialogs::error(kWholeNumbers);
        return;
    }
    const int shift = forms.workState().shift;
    db::Query& list = dm.shiftList(shift);
    const bool change = Tag == Card::Change;
    const QDate date = DTimeP->date();
    const QString W = db::sqlNumber(WorkerId), I = db::sqlNumber(ItemId), O = db::sqlNumber(OperationId), P = priceStatementText(Price);
    const QString S = db::sqlNumber(qint64(shift)), C = db::sqlNumber(c), D = db::sqlDate(date), V = db::sqlDate(QDate::currentDate());
    if (change)
        SmenaIU.setText(QStringLiteral("update accounts_dep.SMENA set w_id=") + W + QStringLiteral(", i_id=") + I + QStringLiteral(", o_id=") + O
                        + QStringLiteral(", cena=") + P + QStringLiteral(", kol_vo=") + *Q + QStringLiteral(", brak=") + *R
                        + QStringLiteral(", data=to_date('") + D + QStringLiteral("', 'DD.MM.YYYY'), smena=") + S + QStringLiteral(", color=") + C
                        + QStringLiteral(", time=") + *H + QStringLiteral(", vvod='") + V
                        + QStringLiteral("', prize=0, id_doc=0, id_doc_item=0, f_gds_qty_use=0, id_gds_use=0, id_cons_use=0 where id=")
                        + db::sqlNumber(recordId_));
    else
        SmenaIU.setText(QStringLiteral("insert into accounts_dep.SMENA(w_id, i_id, o_id, cena, kol_vo, brak, data, smena, color, time, vvod,ok, prize, "
                                       "id_doc, id_doc_item, f_gds_qty_use, id_gds_use, id_cons_use) values(")
                        + W + QStringLiteral(", ") + I + QStringLiteral(", ") + O + QStringLiteral(", ") + P + QStringLiteral(",") + *Q
                        + QStringLiteral(", ") + *R + QStringLiteral(", to_date('") + D + QStringLiteral("', 'DD.MM.YYYY HH24:MI:SS'), ") + S
                        + QStringLiteral(", ") + C + QStringLiteral(", ") + *H + QStringLiteral(", '") + V
                        + QStringLiteral("', 'no', 0, 0, 0, 0, 0, 0)"));

    // The record and its timesheet day (and, for a moved record, the day it left) are written
    // together or not at all, under the lock of the worker's month, so two workstations can
    // neither pass the duplicate check twice nor make two monthly rows.
    const SaveOutcome outcome = saveRecord(dm.ADO_DB, duplicateStatement(WorkerId, OperationId, ItemId, date, shift, c, change ? recordId_ : 0),
                                           SmenaIU.text(), ShiftCell{WorkerId, shift, date}, OperationId, change ? &left_ : nullptr,
                                           change ? recordId_ : 0);
    // messages only once the lock is given back: an unanswered box must not hold up other workstations
    if (outcome == SaveOutcome::Duplicate) {
        ui::Dialogs::error(kDuplicate);
        return;
    }
    if (outcome == SaveOutcome::Gone) {
        ui::Dialogs::error(QStringLiteral("Этой позиции уже нет: её удалили на другом рабочем месте."));
        list.reopenAt(list.recNo());
        reject();
        return;
    }
    list.reopenAt(list.recNo());
    for (db::Query* q : {&dm.H_Tabel_1, &dm.H_Tabel_2, &dm.H_Tabel_3}) q->close();
    for (QLineEdit* e : std::initializer_list<QLineEdit*>{Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, Edit9})
        e->clear();
    accept();
}

} // namespace app
