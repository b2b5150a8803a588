#include "Unit8.h"

#include "SearchBox.h"
#include "Unit9.h"
#include "core/Forms.h"
#include "core/Unit6.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"

#include <QEvent>
#include <QKeyEvent>

namespace app {

TForm8::TForm8(Forms& f, QWidget* parent) : ui::Form(parent), forms(f)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    DBGrid1->setColumns({{QStringLiteral("VID"), QStringLiteral("Операции")}});
    DBGrid1->setColumnWidth(0, 300);
    DBGrid1->setQuery(&forms.dm().Vid_oper);
    ui::onKeyDown(Edit1, this, [this](const QKeyEvent* e) { return Edit1KeyDown(e); });

    ui::on(DBGrid1, &ui::DataGrid::recordDoubleClicked, this, [this] { Button2Click(); });
    ui::on(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    ui::on(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    ui::on(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    ui::on(Button4, &QPushButton::clicked, this, [this] { reject(); });
    ui::on(Edit1, &QLineEdit::textChanged, this, [this] { Edit1Change(); });
}

void TForm8::OpenMaintenance()
{
    db::Query& kinds = forms.dm().Vid_oper;
    Tag = 0;
    kinds.setFiltered(false);
    kinds.open();
    showMaintenanceButtons(Button1, Button2, Button3);
    ui::showModal(this);
    kinds.close();
}

void TForm8::OpenPicking(int tag, Receiver receiver)
{
    db::Query& kinds = forms.dm().Vid_oper;
    Tag = tag;
    kinds.open();
    showPickingButtons(Button1, Button2, Button3, Edit1);
    receiver_ = std::move(receiver);
    ui::showModal(this);
    receiver_ = nullptr;
    Button2->setDefault(false);
    Edit1->setVisible(false);
    kinds.close();
}

void TForm8::FormActivate()
{
    if (Edit1->isVisible()) Edit1->setFocus();
}

void TForm8::Edit1Change() { applySearch(forms.dm().Vid_oper, QStringLiteral("vid"), Edit1->text()); }

bool TForm8::Edit1KeyDown(const QKeyEvent* e) { return searchBoxKeyDown(forms.dm().Vid_oper, e, true); }

void TForm8::Button1Click()
{
    TForm9* card = forms.form9();
    card->Edit1->clear();
    card->setWindowTitle(QStringLiteral("Заведение нового вида операций"));
    card->Tag = 1;
    ui::showModal(card);
}

void TForm8::Button2Click()
{
    db::Query& kinds = forms.dm().Vid_oper;
    const bool any = kinds.isActive() && kinds.recordCount() > 0;
    if (Tag != 0) {
        // picking: with no rows the card gets an empty kind
        if (receiver_)
            receiver_(any ? kinds.fieldByName(QStringLiteral("vid")).asString().trimmed() : QString(),
                      any ? kinds.fieldByName(QStringLiteral("id")).asInteger() : 0);
        close();
        return;
    }
    if (!any) return;
    TForm9* card = forms.form9();
    card->setWindowTitle(QStringLiteral("Изменение данных вида операции"));
    card->Tag = 2;
    card->Edit1->setText(kinds.fieldByName(QStringLiteral("vid")).asString().trimmed());
    ui::showModal(card);
}

void TForm8::Button3Click()
{
    db::Query& kinds = forms.dm().Vid_oper;
    if (!kinds.isActive() || kinds.recordCount() == 0) return;
    if (!ui::Dialogs::ask(QStringLiteral("Удалить вид операции?"))) return;
    const int rn = kinds.recNo();
    kinds.remove();
    kinds.close();
    kinds.open();
    if (kinds.recordCount() > 0) kinds.setRecNo(rn);
}

} // namespace app
