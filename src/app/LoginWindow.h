#pragma once
// LoginWindow: the login window and the program's main window. "Пользователь" and "Пароль" log a
// person in with their own account; where the plant keeps single-word login, the word alone in
// "Пароль" does. The database server checks both (core/Access.h), and each failure in a row makes
// the next attempt wait longer.
#include "core/Access.h"
#include "core/LoginThrottle.h"

#include <QHash>
#include "ui_LoginWindow.h"

#include "platform/ui/Window.h"

#include <QDialog>
#include <QTimer>

namespace app {

class Desktop;

class LoginWindow : public ui::Window, public Ui::LoginWindow {
    Q_OBJECT
public:
    LoginWindow(Desktop& desktop, QWidget* parent = nullptr);

    QTimer* exitTimer; // 5000 ms, started by a failing version gate: ends the program
    QTimer* waitTimer; // after the second failure in a row: "Вход" waits

    void activated() override; // the version gate, and the build in the caption
    void login(); // "Вход"
    void cancel(); // "Отмена"
    void endProgram(); // the 5-second timer after a failing version gate
    void waitOver(); // the wait after failures is over: "Вход" again

    int failures() const { return failures_; } // this workstation's failed attempts

protected:
    void reject() override; // Esc and "Отмена" close the window
    void closeEvent(QCloseEvent* e) override;

private:
    // The role the entry chooses, checked by the server (or by the program where the server
    // cannot): None after a refusal, which has been said.
    Role signIn(const QString& user, const QString& password);
    void refused(const QString& message);
    void showHint();
    void showWorkWindow();
    // The reports window's limits for the foremen and the warehouse: applied once, at login.
    Desktop& desktop;
    // Failed attempts at this workstation (a success does not clear them: they are forgotten when
    // the program ends) and of each account tried; the waits of the shop floor's schedule
    // (loginWait), the longer of the two.
    int failures_ = 0;
    QHash<QString, int> accountFailures_;
    QString tried_; // the account of the try: the name typed, or the word
    void waitBeforeNextTry(std::chrono::milliseconds wait);
};

} // namespace app
