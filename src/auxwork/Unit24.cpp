#include "Unit24.h"

#include "AuxWork.h"
#include "Unit25.h"
#include "core/Forms.h"
#include "core/Picking.h"
#include "core/Unit6.h"
#include "platform/db/Format.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "reference/Unit26.h"
#include "reference/Unit5.h"

namespace app {

const QStringList typeWorkSql = {
    QStringLiteral("select vo.id, vo.vid, n.price, (n.price*:cnt) as summ from accounts_dep.vid_oper vo,accounts_dep.norm n, accounts_dep.oper o "),
    QStringLiteral("where n.o_id =o.id and o.vid=vo.id and (vo.id = 7777 or vo.id = 7778)"),
};

TForm24::TForm24(Forms& f, QWidget* parent) : ui::Form(parent), forms(f)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    type_work.setConnection(&forms.dm().ADO_DB);
    type_work.setSqlLines(typeWorkSql);
    type_work.paramByName(QStringLiteral("cnt")).setAsFloat(0);

    ui::on(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    ui::on(Button4, &QPushButton::clicked, this, [this] { Button4Click(); });
    ui::on(cb_type_work, &QComboBox::currentIndexChanged, this, [this] { cb_type_workChange(); });
    ui::on(Edit6, &QLineEdit::textChanged, this, [this] { Edit6Change(); });
    ui::on(CBox1, &QCheckBox::toggled, this, [this] { Edit6Change(); });
    ui::on(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    ui::on(Button6, &QPushButton::clicked, this, [this] { reject(); });
}

void TForm24::OpenKinds()
{
    type_work.close();
    type_work.open();
    cb_type_work->fill(type_work, QStringLiteral("id"), QStringLiteral("vid"));
    cb_type_workChange();
}

void TForm24::CloseKinds()
{
    type_work.close();
    cb_type_work->clearRows();
}

void TForm24::Button3Click()
{
    bool picked = false;
    forms.form5()->OpenPicking(Pick::AuxWork, [this, &picked](const QString& fio, qint64 id) {
        Edit1->setText(fio);
        WorkerId = id;
        picked = true;
    });
    if (picked) Button4->setFocus();
}

void TForm24::Button4Click()
{
    bool picked = false;
    forms.form26()->OpenPicking(Pick::AuxWork, [this, &picked](const QString& caption, qint64 id) {
        Edit2->setText(caption);
        GroupId = id;
        picked = true;
    });
    if (picked) {
        Edit6->setFocus();   // the group chosen, the hours are next
        Edit6->selectAll();
    }
}

void TForm24::cb_type_workChange()
{
    const QVariant kind = cb_type_work->keyValue();
    if (type_work.isActive() && kind.isValid() && type_work.locate(QStringLiteral("id"), kind))
        DBEdit1->setText(db::formatGeneral(type_work.fieldByName(QStringLiteral("price")).asFloat()));
    else
        DBEdit1->clear();
    Edit6Change();
}

QString TForm24::normPrice() const
{
    const QVariant kind = cb_type_work->keyValue();
    auto& kinds = const_cast<db::Query&>(type_work);
    if (!kinds.isActive() || !kind.isValid() || !kinds.locate(QStringLiteral("id"), kind)) return QString();
    return kinds.fieldByName(QStringLiteral("price")).asString();
}

std::optional<QString> TForm24::HourPrice() const
{
    return hourPriceText(normPrice(), forms.form25()->CBox1->isChecked(), CBox1->isChecked());
}

void TForm24::Edit6Change()
{
    // The amount the save will write, hours times the hour's exact price, shown to the kopeck.
    const qint64 amount = hourAmountKopecks(normPrice(), forms.form25()->CBox1->isChecked(), CBox1->isChecked(),
                                            Edit6->text().trimmed().toInt());
    if (amount < 0) {
        DBEdit2->clear();
        return;
    }
    DBEdit2->setText(kopecksText(amount, db::systemDecimalPoint()));
}

void TForm24::Button1Click()
{
    const QString fill = QStringLiteral("Все поля должны быть заполнены!");
    if (GroupId == 0 || WorkerId == 0) {
        ui::Dialogs::error(fill);
        return;
    }
    bool ok = false;
    const int hours = Edit6->text().trimmed().toInt(&ok);
    if (!ok || hours < 1) {
        ui::Dialogs::error(QStringLiteral("Нужно завести количество!"));
        return;
    }
    const std::optional<QString> price = HourPrice();
    if (!price) {
        ui::Dialogs::error(fill);   // no kind of work chosen
        return;
    }

    TForm25* journal = forms.form25();
    db::Query& list = journal->fatigue;
    WorkEntry w;
    w.worker = WorkerId;
    w.group = GroupId;
    w.kind = cb_type_work->keyValue().toLongLong();
    w.hours = hours;
    w.night = CBox1->isChecked();
    w.dayOff = journal->CBox1->isChecked();
    w.date = journal->DTPcker1->date();
    w.shift = journal->JournalShift;
    w.price = *price;
    const bool change = Tag == Entry::Change;
    const bool rowShown = list.isActive() && list.recordCount() > 0;
    if (change) w.id = rowShown ? list.fieldByName(QStringLiteral("id")).asInteger() : 0;

    const int rn = list.recNo();
    const bool saved = (!change || w.id != 0) && saveWork(forms.dm().ADO_DB, w);
    list.reopenAt(rn);
    if (!saved) {
        // another workstation deleted it meanwhile: nothing is written, the journal shows why
        ui::Dialogs::error(QStringLiteral("Этой работы уже нет в журнале."));
        reject();
        return;
    }
    accept();
}

} // namespace app
