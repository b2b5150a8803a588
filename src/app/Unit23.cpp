#include "Unit23.h"

#include "core/Forms.h"
#include "Unit1.h"
#include "reports/Unit18.h"
#include "core/Unit6.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"

#include <QAction>
#include <QCloseEvent>
#include <QEvent>
#include <QMenu>

namespace app {

namespace {

// What each role may not use in the work window: disabled, never hidden, for the whole process.
const QStringList analystDisabled = {"Button1", "Button2", "Button3", "RadioButton1", "RadioButton2", "RadioButton3",
                                     "RadioButton4", "CBox1", "Button8", "DBGrid2", "DateT", "N2", "N11"};
const QStringList foremenDisabled = {"Button2", "Button3", "N2", "N11", "NPay"};
const QStringList warehouseDisabled = {"Button1", "Button2", "Button3", "N2", "N11", "NPay"};

void disableControls(TForm1* form, const QStringList& names)
{
    for (const QString& name : names) {
        if (auto* menu = form->findChild<QMenu*>(name)) menu->menuAction()->setEnabled(false);
        else if (auto* w = form->findChild<QWidget*>(name)) w->setEnabled(false);
        else if (auto* a = form->findChild<QAction*>(name)) a->setEnabled(false);
    }
}

} // namespace

TForm23::TForm23(Forms& f, QWidget* parent) : ui::Form(parent), forms(f)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    Timer1 = new QTimer(this);
    Timer1->setInterval(5000);
    ui::on(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    ui::on(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    ui::on(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

void TForm23::FormActivate()
{
    TForm1* form1 = forms.form1();
    form1->CheckBuildVersion();
    setWindowTitle(QStringLiteral("Авторизация (build: %1.%2)").arg(form1->BuildDate).arg(form1->BuildTime));
}

TForm23::Role TForm23::roleOf(const QString& word)
{
    if (word == u"57302614" || word == u"6342") return Role::Administrator;
    if (word == u"planer") return Role::Analyst;
    if (word == u"brigade") return Role::Foremen;
    if (word == u"depot") return Role::Warehouse;
    return Role::None;
}

void TForm23::Button1Click()
{
    TForm1* form1 = forms.form1();
    const QString entry = Edit1->text().trimmed();
    const Role role = roleOf(entry);
    form1->CurrentShift = 1;
    form1->LoginWord = entry;
    form1->N11->menuAction()->setEnabled(role == Role::Administrator);
    form1->NService->menuAction()->setEnabled(role == Role::Administrator);
    if (role == Role::None) {
        ui::Dialogs::error(QStringLiteral("Введены неверные данные."));
        return;
    }
    switch (role) {
    case Role::Analyst: disableControls(form1, analystDisabled); break;
    case Role::Foremen: disableControls(form1, foremenDisabled); break;
    case Role::Warehouse: disableControls(form1, warehouseDisabled); break;
    default: break;
    }
    applyReportRoleLimits(role);
    TDataModule6& dm = forms.dm();
    for (int shift = 1; shift <= 4; ++shift) dm.shiftList(shift).paramByName(QStringLiteral("ok")).setAsString(QStringLiteral("ta"));
    showWorkWindow();
}

void TForm23::applyReportRoleLimits(Role role)
{
    // The foremen and the warehouse keep only the detailed report by products and "Выход"; the
    // warehouse sees finished products alone.
    if (role != Role::Foremen && role != Role::Warehouse) return;
    TForm18* reports = forms.form18();
    for (QPushButton* b : {reports->Button1, reports->Button2, reports->Button4, reports->Button6}) b->setEnabled(false);
    if (role == Role::Warehouse) {
        reports->RadioGroup1->setItemIndex(1);
        reports->RadioGroup1->setEnabled(false);
    }
}

void TForm23::showWorkWindow()
{
    hide();
    ui::showModal(forms.form1());
    close();
}

void TForm23::Button2Click() { close(); }

void TForm23::reject() { close(); }

void TForm23::closeEvent(QCloseEvent* e)
{
    QDialog::closeEvent(e);
    forms.loginClosed();
}

void TForm23::Timer1Timer() { forms.terminate(2); }

} // namespace app
