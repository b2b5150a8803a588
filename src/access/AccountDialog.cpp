#include "access/AccountDialog.h"

#include "core/DataModule.h"
#include "desktop/Desktop.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"

#include <QRegularExpression>

namespace app {

static const WindowRegistration<AccountDialog> registration(315);   // its place in the start-up order

namespace {
const Role kRoles[] = {Role::Administrator, Role::Analyst, Role::Foremen, Role::Warehouse};
}

AccountDialog::AccountDialog(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    for (Role r : kRoles) roleBox->addItem(roleCaption(r));
    ui::on(saveButton, &QPushButton::clicked, this, [this] { save(); });
    ui::on(cancelButton, &QPushButton::clicked, this, [this] { reject(); });
}

void AccountDialog::prepare(Purpose purpose, const Account& account)
{
    purpose_ = purpose;
    login_ = account.login;
    const bool fresh = purpose == Purpose::NewAccount;
    loginEdit->setText(account.login);
    loginEdit->setReadOnly(!fresh);
    fullNameEdit->setText(account.fullName);
    fullNameEdit->setReadOnly(!fresh);
    roleBox->setCurrentIndex(std::max(0, int(std::find(std::begin(kRoles), std::end(kRoles), account.role) - std::begin(kRoles)) % 4));
    roleBox->setEnabled(purpose != Purpose::NewPassword);
    for (QWidget* w : {static_cast<QWidget*>(passwordLabel), static_cast<QWidget*>(passwordEdit), static_cast<QWidget*>(repeatLabel),
                       static_cast<QWidget*>(repeatEdit)})
        w->setVisible(purpose != Purpose::NewRole);
    passwordEdit->clear();
    repeatEdit->clear();
    setWindowTitle(fresh ? QStringLiteral("Новый пользователь")
                         : purpose == Purpose::NewPassword ? QStringLiteral("Новый пароль: %1").arg(account.login)
                                                           : QStringLiteral("Роль: %1").arg(account.login));
    (fresh ? loginEdit : purpose == Purpose::NewPassword ? static_cast<QWidget*>(passwordEdit) : roleBox)->setFocus();
}

bool AccountDialog::openFor(Purpose purpose, const Account& account)
{
    prepare(purpose, account);
    return ui::showModal(this) == QDialog::Accepted;
}

Role AccountDialog::chosenRole() const { return kRoles[std::clamp(roleBox->currentIndex(), 0, 3)]; }

void AccountDialog::save()
{
    db::Connection& c = desktop.dm().connection;
    if (purpose_ == Purpose::NewRole) {
        setAccountRole(c, login_, chosenRole());
        accept();
        return;
    }
    const QString login = loginEdit->text().trimmed();
    if (purpose_ == Purpose::NewAccount) {
        if (login.isEmpty() || fullNameEdit->text().trimmed().isEmpty() || passwordEdit->text().isEmpty()) {
            ui::Dialogs::error(QStringLiteral("Все поля должны быть заполнены!"));
            return;
        }
        if (!QRegularExpression(QStringLiteral("^[a-z][a-z0-9_.]{1,40}$")).match(login).hasMatch() || login.startsWith(QStringLiteral("orbis_"))
            || login.startsWith(QStringLiteral("pg_"))) {
            ui::Dialogs::error(QStringLiteral("Имя для входа: латинские строчные буквы, цифры, «_» и «.», с буквы, от 2 до 41 знака."));
            loginEdit->setFocus();
            return;
        }
    }
    if (passwordEdit->text().size() < kMinPasswordLength) {
        ui::Dialogs::error(QStringLiteral("Пароль — не короче %1 знаков.").arg(kMinPasswordLength));
        passwordEdit->setFocus();
        return;
    }
    if (passwordEdit->text() != repeatEdit->text()) {
        ui::Dialogs::error(QStringLiteral("Пароли не совпадают."));
        repeatEdit->clear();
        repeatEdit->setFocus();
        return;
    }
    if (purpose_ == Purpose::NewAccount) createAccount(c, login, fullNameEdit->text().trimmed(), chosenRole(), passwordEdit->text());
    else setAccountPassword(c, login_, passwordEdit->text());
    passwordEdit->clear();
    repeatEdit->clear();
    accept();
}

} // namespace app
