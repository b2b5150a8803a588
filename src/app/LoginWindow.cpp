#include "LoginWindow.h"

#include "desktop/Desktop.h"
#include "WorkWindow.h"
#include "reports/ReportsWindow.h"
#include "core/DataModule.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"

#include <QAction>
#include <QCloseEvent>
#include <QEvent>
#include <QMenu>

namespace app {

namespace {

// Disabled, never hidden, for the whole process: a widget, a menu's title or a menu item.
void disable(std::initializer_list<QObject*> controls)
{
    for (QObject* o : controls) {
        if (auto* menu = qobject_cast<QMenu*>(o)) menu->menuAction()->setEnabled(false);
        else if (auto* w = qobject_cast<QWidget*>(o)) w->setEnabled(false);
        else if (auto* a = qobject_cast<QAction*>(o)) a->setEnabled(false);
    }
}

// What each role may not use in the work window.
void disableForRole(WorkWindow* w, LoginWindow::Role role)
{
    switch (role) {
    case LoginWindow::Role::Analyst:
        disable({w->addButton, w->changeButton, w->deleteButton, w->shift1Button, w->shift2Button, w->shift3Button, w->overtimeButton,
                 w->dayOffBox, w->refreshButton, w->recordsGrid, w->datePicker, w->referenceMenu, w->timesheetMenu});
        break;
    case LoginWindow::Role::Foremen:
        disable({w->changeButton, w->deleteButton, w->referenceMenu, w->timesheetMenu, w->paySheetAction});
        break;
    case LoginWindow::Role::Warehouse:
        disable({w->addButton, w->changeButton, w->deleteButton, w->referenceMenu, w->timesheetMenu, w->paySheetAction});
        break;
    default: break;
    }
}

} // namespace

LoginWindow::LoginWindow(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    exitTimer = new QTimer(this);
    exitTimer->setInterval(5000);
    ui::on(loginButton, &QPushButton::clicked, this, [this] { login(); });
    ui::on(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    ui::on(exitTimer, &QTimer::timeout, this, [this] { endProgram(); });
}

void LoginWindow::activated()
{
    WorkWindow* work = desktop.window<WorkWindow>();
    work->runVersionGate();
    setWindowTitle(QStringLiteral("Авторизация (build: %1.%2)").arg(work->buildDate).arg(work->buildTime));
}

LoginWindow::Role LoginWindow::roleOf(const QString& word)
{
    if (word == u"57302614" || word == u"6342") return Role::Administrator;
    if (word == u"planer") return Role::Analyst;
    if (word == u"brigade") return Role::Foremen;
    if (word == u"depot") return Role::Warehouse;
    return Role::None;
}

void LoginWindow::login()
{
    WorkWindow* work = desktop.window<WorkWindow>();
    const QString entry = passwordEdit->text().trimmed();
    const Role role = roleOf(entry);
    work->shown.shift = 1;
    work->loginWord = entry;
    work->timesheetMenu->menuAction()->setEnabled(role == Role::Administrator);
    work->serviceMenu->menuAction()->setEnabled(role == Role::Administrator);
    if (role == Role::None) {
        ui::Dialogs::error(QStringLiteral("Введены неверные данные."));
        return;
    }
    disableForRole(work, role);
    applyReportRoleLimits(role);
    DataModule& dm = desktop.dm();
    for (int shift = 1; shift <= 4; ++shift) dm.shiftRecords(shift).paramByName(QStringLiteral("ok")).setAsString(QStringLiteral("ta"));
    showWorkWindow();
}

void LoginWindow::applyReportRoleLimits(Role role)
{
    // The foremen and the warehouse keep only the detailed report by products and "Выход"; the
    // warehouse sees finished products alone.
    if (role != Role::Foremen && role != Role::Warehouse) return;
    ReportsWindow* reports = desktop.window<ReportsWindow>();
    for (QPushButton* b : {reports->workersDetailedButton, reports->productsReportButton, reports->workersReportButton, reports->excelButton})
        b->setEnabled(false);
    if (role == Role::Warehouse) {
        reports->productKindGroup->setItemIndex(1);
        reports->productKindGroup->setEnabled(false);
    }
}

void LoginWindow::showWorkWindow()
{
    hide();
    ui::showModal(desktop.window<WorkWindow>());
    close();
}

void LoginWindow::cancel() { close(); }

void LoginWindow::reject() { close(); }

void LoginWindow::closeEvent(QCloseEvent* e)
{
    QDialog::closeEvent(e);
    desktop.loginClosed();
}

void LoginWindow::endProgram() { desktop.terminate(2); }

} // namespace app
