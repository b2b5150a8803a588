#include "Unit25.h"

#include "platform/ui/Widgets.h"
#include "AuxWork.h"
#include "Unit24.h"
#include "core/Forms.h"
#include "core/Unit6.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"

#include <QKeyEvent>
#include <QSignalBlocker>

namespace app {

const QStringList fatigueSql = {
    QStringLiteral("select distinct vo.vid, p.fio, i.s_caption, (f.cnt*f.price) as summ,  f.*, case when f.i_holiday=0 then '' else '+' end as s_holiday, case when f.i_night=0 then '' else '+' end as s_night"),
    QStringLiteral("from accounts_dep.fatigue f, cmn_classifier.item i, accounts_dep.person p,accounts_dep.vid_oper vo, accounts_dep.oper o "),
    QStringLiteral("where f.id_nom =i.id and p.id=f.id_p and vo.id = f.id_o and o.i_id >=7777 and o.vid >=7777 and f.d_date = :d_date"),
    QStringLiteral("order by p.fio, f.id"),
};

namespace {
const QColor kRed(255, 0, 0);

} // namespace

TForm25::TForm25(Forms& f, QWidget* parent) : ui::Form(parent), forms(f)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    fatigue.setConnection(&forms.dm().ADO_DB);
    fatigue.setSqlLines(fatigueSql);
    fatigue.paramByName(QStringLiteral("d_date")).setType(db::ParamType::Date);

    const Qt::Alignment center = Qt::AlignCenter, right = Qt::AlignRight | Qt::AlignVCenter;
    DBGrid1->setColumns({
        {QStringLiteral("fio"), QStringLiteral("ФИО")},
        {QStringLiteral("s_caption"), QStringLiteral("Номенклатура")},
        {QStringLiteral("vid"), QStringLiteral("Работа")},
        {QStringLiteral("price"), QStringLiteral("Цена"), right},
        {QStringLiteral("cnt"), QStringLiteral("Кол-во"), right},
        {QStringLiteral("summ"), QStringLiteral("Итого"), right},
        {QStringLiteral("s_holiday"), QStringLiteral("Вых."), center},
        {QStringLiteral("s_night"), QStringLiteral("Ноч."), center},
    });
    const int widths[] = {240, 180, 110, 70, 55, 80, 40, 40};
    for (int i = 0; i < 8; ++i) DBGrid1->setColumnWidth(i, widths[i]);
    DBGrid1->setQuery(&fatigue);

    ui::on(DTPcker1, &QDateEdit::dateChanged, this, [this] { DTPcker1Change(); });
    ui::on(CBox1, &QCheckBox::toggled, this, [this] { CBox1Click(); });
    ui::on(DBGrid1, &ui::DataGrid::recordDoubleClicked, this, [this] { Button6Click(); });
    ui::on(Button5, &QPushButton::clicked, this, [this] { Button5Click(); });
    ui::on(Button6, &QPushButton::clicked, this, [this] { Button6Click(); });
    ui::on(Button7, &QPushButton::clicked, this, [this] { Button7Click(); });
    ui::on(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    ui::on(Button8, &QPushButton::clicked, this, [this] { reject(); });
    DBGrid1->installEventFilter(this);
}

bool TForm25::eventFilter(QObject* watched, QEvent* e)
{
    // Enter on a row of the journal changes that work, as a double click does; on an empty
    // journal it does nothing (no new work opens behind the user's back).
    if (watched == DBGrid1 && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (fatigue.isActive() && fatigue.recordCount() > 0) ui::runHandler([this] { Button6Click(); });
            return true;
        }
    }
    return ui::Form::eventFilter(watched, e);
}

void TForm25::OpenFor(const QDate& date)
{
    {
        // the date comes from the work window: "Выходной" stays as the user left it
        const QSignalBlocker quiet(DTPcker1);
        DTPcker1->setDate(date);
    }
    ui::showModal(this);
    fatigue.close();
}

void TForm25::FormActivate()
{
    // back from the entry dialog on the same date: the same row stays current
    const QDate date = DTPcker1->date();
    const int rn = openedOn_ == date ? fatigue.recNo() : -1;
    fatigue.close();
    fatigue.paramByName(QStringLiteral("d_date")).setAsDate(date);
    fatigue.reopenAt(rn);
    openedOn_ = date;
    JournalShift = 1;
}

void TForm25::DTPcker1Change()
{
    const QDate date = DTPcker1->date();
    CBox1->setChecked(forms.dm().Calendar.isDayOff(date));
    fatigue.close();
    fatigue.paramByName(QStringLiteral("d_date")).setAsDate(date);
    fatigue.open();
    openedOn_ = date;
}

void TForm25::CBox1Click()
{
    ui::emphasiseWhenChecked(CBox1, kRed);
}

void TForm25::Button5Click()
{
    TForm24* entry = forms.form24();
    entry->Tag = Entry::New;
    entry->OpenKinds();
    entry->Edit1->clear();
    entry->Edit2->clear();
    entry->Edit6->setText(QStringLiteral("0"));
    entry->CBox1->setChecked(false);
    entry->CBox1->setEnabled(true);
    entry->GroupId = 0;
    entry->WorkerId = 0;
    entry->cb_type_work->setKeyValue(WorkKind::Auxiliary);
    entry->cb_type_workChange();
    entry->Button3->setFocus();
    ui::showModal(entry);
    entry->CloseKinds();
}

void TForm25::Button6Click()
{
    TForm24* entry = forms.form24();
    entry->Tag = Entry::Change;
    entry->OpenKinds();
    if (fatigue.isActive() && fatigue.recordCount() > 0) {
        entry->Edit1->setText(fatigue.fieldByName(QStringLiteral("fio")).asString());
        entry->Edit2->setText(fatigue.fieldByName(QStringLiteral("s_caption")).asString());
        entry->Edit6->setText(fatigue.fieldByName(QStringLiteral("cnt")).asString());
        entry->GroupId = fatigue.fieldByName(QStringLiteral("id_nom")).asInteger();
        entry->WorkerId = fatigue.fieldByName(QStringLiteral("id_p")).asInteger();
        entry->cb_type_work->setKeyValue(fatigue.fieldByName(QStringLiteral("id_o")).asInteger());
        entry->CBox1->setChecked(fatigue.fieldByName(QStringLiteral("i_night")).asInteger() != 0);
    } else {
        // an empty journal: empty fields, which the save refuses
        entry->Edit1->clear();
        entry->Edit2->clear();
        entry->Edit6->clear();
        entry->GroupId = 0;
        entry->WorkerId = 0;
        entry->cb_type_work->setKeyValue(QVariant());
        entry->CBox1->setChecked(false);
    }
    entry->CBox1->setEnabled(false);   // a work stays a day or a night work
    entry->cb_type_workChange();
    entry->Edit6->setFocus();
    entry->Edit6->selectAll();
    ui::showModal(entry);
    entry->CloseKinds();
}

void TForm25::Button7Click()
{
    if (!fatigue.isActive() || fatigue.recordCount() == 0) return;
    // the row asked about is the row deleted, whatever the list does while the question is open
    const qint64 id = fatigue.fieldByName(QStringLiteral("id")).asInteger();
    const int rn = fatigue.recNo();
    if (!ui::Dialogs::ask(QStringLiteral("Удалить позицию из списка?"))) return;
    // the work and its day cell go together; a work already deleted elsewhere just leaves the list
    deleteWork(forms.dm().ADO_DB, id);
    fatigue.reopenAt(rn);
}

void TForm25::Button1Click()
{
    ui::Hourglass wait;
    const QDate date = DTPcker1->date();
    computeAveragePrices(forms.dm().ADO_DB, date.month(), date.year());
    fatigue.reopenAt(fatigue.recNo());
}

} // namespace app
