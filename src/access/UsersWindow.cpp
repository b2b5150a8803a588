#include "access/UsersWindow.h"

#include "access/AccountDialog.h"
#include "core/DataModule.h"
#include "desktop/Desktop.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"

#include <QHeaderView>
#include <QSignalBlocker>

namespace app {

static const WindowRegistration<UsersWindow> registration;

UsersWindow::UsersWindow(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    accountsTable->setColumnCount(4);
    accountsTable->setHorizontalHeaderLabels(
        {QStringLiteral("Имя для входа"), QStringLiteral("ФИО"), QStringLiteral("Роль"), QStringLiteral("Вход")});
    accountsTable->verticalHeader()->hide();
    accountsTable->horizontalHeader()->setStretchLastSection(true);
    accountsTable->setColumnWidth(0, 170);
    accountsTable->setColumnWidth(1, 230);
    accountsTable->setColumnWidth(2, 120);
    ui::on(addButton, &QPushButton::clicked, this, [this] { add(); });
    ui::on(roleButton, &QPushButton::clicked, this, [this] { changeRole(); });
    ui::on(passwordButton, &QPushButton::clicked, this, [this] { changePassword(); });
    ui::on(enableButton, &QPushButton::clicked, this, [this] { toggleEnabled(); });
    ui::on(singleWordBox, &QCheckBox::clicked, this, [this] { singleWordToggled(); });
    ui::on(exitButton, &QPushButton::clicked, this, [this] { reject(); });
    ui::on(accountsTable, &QTableWidget::currentCellChanged, this, [this] { showButtons(); });
    ui::on(accountsTable, &QTableWidget::cellDoubleClicked, this, [this] { changePassword(); });
}

void UsersWindow::open()
{
    refresh();
    ui::showModal(this);
}

void UsersWindow::refresh()
{
    const QString kept = current() ? current()->login : QString();
    db::Connection& c = desktop.dm().connection;
    accounts_ = listAccounts(c);
    accountsTable->setRowCount(int(accounts_.size()));
    for (int r = 0; r < int(accounts_.size()); ++r) {
        const Account& a = accounts_[size_t(r)];
        const QString name = a.word ? QStringLiteral("слово для входа роли «%1»").arg(roleCaption(a.role)) : a.fullName;
        const QStringList cells = {a.login, name,
                                   a.role == Role::Worker && !a.workerName.isEmpty()
                                       ? QStringLiteral("%1: %2").arg(roleCaption(a.role), a.workerName)
                                       : roleCaption(a.role),
                                   a.enabled ? QStringLiteral("разрешён") : QStringLiteral("отключён")};
        for (int col = 0; col < cells.size(); ++col) {
            auto* item = new QTableWidgetItem(cells[col]);
            if (!a.enabled) item->setForeground(palette().color(QPalette::Disabled, QPalette::Text));
            accountsTable->setItem(r, col, item);
        }
    }
    {
        const QSignalBlocker quiet(singleWordBox);
        singleWordBox->setChecked(singleWordLogin(c));
    }
    select(kept);
    showButtons();
}

const Account* UsersWindow::current() const
{
    const int r = accountsTable->currentRow();
    return r >= 0 && r < int(accounts_.size()) ? &accounts_[size_t(r)] : nullptr;
}

void UsersWindow::select(const QString& login)
{
    for (int r = 0; r < int(accounts_.size()); ++r)
        if (accounts_[size_t(r)].login == login) {
            accountsTable->setCurrentCell(r, 0);
            return;
        }
    if (!accounts_.empty() && accountsTable->currentRow() < 0) accountsTable->setCurrentCell(0, 0);
}

void UsersWindow::showButtons()
{
    const Account* a = current();
    roleButton->setEnabled(a && !a->word);
    passwordButton->setEnabled(a != nullptr);
    enableButton->setEnabled(a != nullptr && a->login != desktop.session().login);
    enableButton->setText(a && !a->enabled ? QStringLiteral("Включить") : QStringLiteral("Отключить"));
}

void UsersWindow::add()
{
    Account fresh;
    fresh.role = Role::Foreman;
    AccountDialog* dialog = desktop.window<AccountDialog>();
    if (!dialog->openFor(AccountDialog::Purpose::NewAccount, fresh)) return;
    const QString login = dialog->loginEdit->text().trimmed();
    refresh();
    select(login);
}

void UsersWindow::changeRole()
{
    const Account* a = current();
    if (!a || a->word) return;
    if (desktop.window<AccountDialog>()->openFor(AccountDialog::Purpose::NewRole, *a)) refresh();
}

void UsersWindow::changePassword()
{
    const Account* a = current();
    if (!a) return;
    if (desktop.window<AccountDialog>()->openFor(AccountDialog::Purpose::NewPassword, *a)) refresh();
}

void UsersWindow::toggleEnabled()
{
    const Account* a = current();
    if (!a) return;
    const QString login = a->login;
    const bool enable = !a->enabled;
    if (!enable && !ui::Dialogs::ask(QStringLiteral("Отключить вход пользователя «%1»?").arg(login), QStringLiteral("Пользователи")))
        return;
    setAccountEnabled(desktop.dm().connection, login, enable);
    refresh();
    select(login);
}

void UsersWindow::singleWordToggled()
{
    const bool keep = singleWordBox->isChecked();
    if (!keep
        && !ui::Dialogs::ask(QStringLiteral("Отменить вход по одному слову? Слова ролей перестанут открывать программу; "
                                            "войти можно будет только под личными пользователями."),
                             QStringLiteral("Пользователи"))) {
        refresh();
        return;
    }
    setSingleWordLogin(desktop.dm().connection, keep);
    desktop.session().singleWord = keep;
    refresh();
}

} // namespace app
