#pragma once
// AccountDialog: one person's account as the users window changes it — a new account (name for
// login, full name, role, password twice), a new password, or a new role. "Записать" checks what is
// typed and has the server write it; the dialog closes only when the server has.
#include "core/Accounts.h"
#include "ui_AccountDialog.h"

#include "platform/ui/Window.h"

namespace app {

class Desktop;

class AccountDialog : public ui::Window, public Ui::AccountDialog {
    Q_OBJECT
public:
    enum class Purpose { NewAccount, NewPassword, NewRole };

    explicit AccountDialog(Desktop& desktop, QWidget* parent = nullptr);

    // Shows the fields the purpose asks for, on `account` (a new one for NewAccount); shown
    // modally; true when the server wrote it.
    bool openFor(Purpose purpose, const Account& account);
    void prepare(Purpose purpose, const Account& account);

    void save(); // "Записать"

private:
    Role chosenRole() const;
    void showWorkerRow(); // the worker's row, for a worker's account only
    Desktop& desktop;
    Purpose purpose_ = Purpose::NewAccount;
    QString login_;
    qint64 workerId_ = 0;
};

} // namespace app
