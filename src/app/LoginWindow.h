#pragma once
// LoginWindow: the login window and the program's main window. One word chooses the role.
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

    QTimer* exitTimer;                       // 5000 ms, started by a failing version gate: ends the program

    void activated() override;   // the version gate, and the build in the caption
    void login();                // "Вход"
    void cancel();               // "Отмена"
    void endProgram();           // the 5-second timer after a failing version gate

    // The roles, by the login word typed (trimmed, letter case as typed).
    enum class Role { None, Administrator, Analyst, Foremen, Warehouse };
    static Role roleOf(const QString& word);

protected:
    void reject() override;               // Esc and "Отмена" close the window
    void closeEvent(QCloseEvent* e) override;

private:
    void showWorkWindow();
    // The reports window's limits for the foremen and the warehouse: applied once, at login.
    void applyReportRoleLimits(Role role);
    Desktop& desktop;
};

} // namespace app
