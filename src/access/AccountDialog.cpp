/*
 * Edits one account in three modes (a new account, a new password or a new role), chosen by the
 * Purpose passed to prepare. prepare fills the fields, leaves login and full name editable only
 * for a new account, and hides the rows the mode does not use. The role combo lists kRoles in
 * order, so its index maps straight back to a Role. save runs its checks in order (worker chosen,
 * login shape, password length, repeat) and stops with the dialog still open at the first failure.
 * Only when every check passes does it call the server functions and accept.
 */
#include "access/AccountDialog.h"

#include "core/DataModule.h"
#include "desktop/Desktop.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"
#include "reference/Pickers.h"

#include <QRegularExpression>

namespace app {

static const WindowRegistration<AccountDialog> registration;

namespace {
// the last, a worker's account, is for the shop floor's page of his own month
const Role kRoles[] = {Role::Administrator, Role::Analyst, Role::Foreman, Role::Warehouse, Role::Worker};
// Used to wrap a role missing from kRoles back to index 0 and to clamp the combo's index in
// chosenRole.
constexpr int kRoleCount = int(std::size(kRoles));
} // namespace

AccountDialog::AccountDialog(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Items are added in kRoles order, so a combo index is also an index into kRoles.
    for (Role r : kRoles) roleBox->addItem(roleCaption(r));
    ui::on(saveButton, &QPushButton::clicked, this, [this] { save(); });
    ui::on(roleBox, &QComboBox::currentIndexChanged, this, [this] { showWorkerRow(); });
    ui::on(workerPickButton, &QPushButton::clicked, this, [this] {
        // The picked worker's id is kept in workerId_, and save later checks it for a worker's
        // role.
        pickWorker(desktop, [this](const QString& name, qint64 id) {
            workerEdit->setText(name);
            workerId_ = id;
        });
    });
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
    // find gives the role's position; a role not in kRoles gives 5, and 5 % 5 wraps it to 0, the
    // first role.
    roleBox->setCurrentIndex(
        std::max(0, int(std::find(std::begin(kRoles), std::end(kRoles), account.role) - std::begin(kRoles)) % kRoleCount));
    workerId_ = account.workerId;
    workerEdit->setText(account.workerName);
    showWorkerRow();
    // A new password keeps the account's role, so the combo cannot be changed in that mode.
    roleBox->setEnabled(purpose != Purpose::NewPassword);
    // A new role needs no password, so both password rows and their labels are hidden only for
    // NewRole.
    for (QWidget* w : {static_cast<QWidget*>(passwordLabel), static_cast<QWidget*>(passwordEdit), static_cast<QWidget*>(repeatLabel),
                       static_cast<QWidget*>(repeatEdit)})
        w->setVisible(purpose != Purpose::NewRole);
    passwordEdit->clear();
    repeatEdit->clear();
    // The title and the focused field follow the mode: login for a new account, password for a new
    // password, role combo for a new role.
    setWindowTitle(fresh                             ? QStringLiteral("Новый пользователь")
                   : purpose == Purpose::NewPassword ? QStringLiteral("Новый пароль: %1").arg(account.login)
                                                     : QStringLiteral("Роль: %1").arg(account.login));
    (fresh ? loginEdit : purpose == Purpose::NewPassword ? static_cast<QWidget*>(passwordEdit) : roleBox)->setFocus();
}

bool AccountDialog::openFor(Purpose purpose, const Account& account)
{
    prepare(purpose, account);
    return ui::showModal(this) == QDialog::Accepted;
}

Role AccountDialog::chosenRole() const { return kRoles[std::clamp(roleBox->currentIndex(), 0, kRoleCount - 1)]; }

void AccountDialog::showWorkerRow()
{
    // The worker row is hidden for a new password even on a worker's account, and save's worker
    // check skips that mode too.
    const bool worker = chosenRole() == Role::Worker && purpose_ != Purpose::NewPassword;
    workerLabel->setVisible(worker);
    workerEdit->setVisible(worker);
    workerPickButton->setVisible(worker);
    // Resizes the dialog so that showing or hiding the three worker widgets does not leave a gap.
    adjustSize();
}

void AccountDialog::save()
{
    db::Connection& c = desktop.dm().connection;
    // a worker's account shows one worker's month: which one is part of the role
    if (purpose_ != Purpose::NewPassword && chosenRole() == Role::Worker && workerId_ <= 0) {
        ui::Dialogs::error(QStringLiteral("Выберите работника, чей месяц увидит этот пользователь."));
        workerPickButton->setFocus();
        return;
    }
    // The password fields are hidden in this mode, so the role and worker binding are written
    // without the password checks; any role but Worker binds 0.
    if (purpose_ == Purpose::NewRole) {
        setAccountRole(c, login_, chosenRole());
        bindWorker(c, login_, chosenRole() == Role::Worker ? workerId_ : 0);
        accept();
        return;
    }
    const QString login = loginEdit->text().trimmed();
    if (purpose_ == Purpose::NewAccount) {
        if (login.isEmpty() || fullNameEdit->text().trimmed().isEmpty() || passwordEdit->text().isEmpty()) {
            ui::Dialogs::error(QStringLiteral("Все поля должны быть заполнены!"));
            return;
        }
        // Starts with a lowercase letter, then 1 to 40 of a–z, 0–9, "_" or ".": "ab" is the
        // shortest that passes, "a" fails. Prefixes "orbis_" and "pg_" are refused as well.
        if (!QRegularExpression(QStringLiteral("^[a-z][a-z0-9_.]{1,40}$")).match(login).hasMatch()
            || login.startsWith(QStringLiteral("orbis_")) || login.startsWith(QStringLiteral("pg_"))) {
            ui::Dialogs::error(QStringLiteral("Имя для входа: латинские строчные буквы, цифры, «_» и «.», с буквы, от 2 до 41 знака."));
            loginEdit->setFocus();
            return;
        }
    }
    // a word of a single-word login is all a person types: it must be longer than a password
    const bool word = login_.startsWith(QStringLiteral("orbis_word_"));
    // The rule comes from login_, the login the dialog was prepared with, not from the text typed
    // into loginEdit.
    const int shortest = word ? kMinWordLength : kMinPasswordLength;
    if (passwordEdit->text().size() < shortest) {
        ui::Dialogs::error(word ? QStringLiteral("Слово для входа — не короче %1 знаков: короткое подберут за минуты.").arg(shortest)
                                : QStringLiteral("Пароль — не короче %1 знаков.").arg(shortest));
        passwordEdit->setFocus();
        return;
    }
    // On a mismatch only the repeat field is cleared, so the user types just the second copy
    // again.
    if (passwordEdit->text() != repeatEdit->text()) {
        ui::Dialogs::error(QStringLiteral("Пароли не совпадают."));
        repeatEdit->clear();
        repeatEdit->setFocus();
        return;
    }
    if (purpose_ == Purpose::NewAccount) {
        createAccount(c, login, fullNameEdit->text().trimmed(), chosenRole(), passwordEdit->text());
        // The worker is bound only for a worker's role, after the account has been created under
        // the typed login.
        if (chosenRole() == Role::Worker) bindWorker(c, login, workerId_);
    } else {
        setAccountPassword(c, login_, passwordEdit->text());
    }
    // The passwords are cleared before closing, so a dialog opened again holds none of them.
    passwordEdit->clear();
    repeatEdit->clear();
    accept();
}

} // namespace app
