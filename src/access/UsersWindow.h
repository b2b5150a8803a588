#pragma once
// UsersWindow: "Сервис → Пользователи", the administrator's. The people who may log in — name for
// login, full name, role, whether they may log in — and the word logins of single-word login; a
// new person, a new role, a new password, disabling and enabling; whether the plant keeps
// single-word login. The server does each (core/Accounts.h) and keeps it in the trail.
#include "core/Accounts.h"
#include "ui_UsersWindow.h"

#include "platform/ui/Window.h"

#include <vector>

namespace app {

class Desktop;

class UsersWindow : public ui::Window, public Ui::UsersWindow {
    Q_OBJECT
public:
    explicit UsersWindow(Desktop& desktop, QWidget* parent = nullptr);

    void open(); // from the menu, shown modally
    void refresh(); // the accounts read anew, the current one kept
    void add(); // "Добавить"
    void changeRole(); // "Роль"
    void changePassword(); // "Пароль"
    void toggleEnabled(); // "Отключить" / "Включить"
    void singleWordToggled(); // "Вход по одному слову"

    const std::vector<Account>& accounts() const { return accounts_; }
    // The account of the current row; nullptr when there is none.
    const Account* current() const;
    void select(const QString& login);

private:
    void showButtons();
    Desktop& desktop;
    std::vector<Account> accounts_;
};

} // namespace app
