#pragma once
// TForm23: the login window and the program's main window. One word chooses the role.
#include "ui_Unit23.h"

#include "platform/ui/Form.h"

#include <QDialog>
#include <QTimer>

namespace app {

class Forms;

class TForm23 : public ui::Form, public Ui::TForm23 {
    Q_OBJECT
public:
    TForm23(Forms& forms, QWidget* parent = nullptr);

    QTimer* Timer1;                       // 5000 ms, started by a failing version gate: ends the program

    void FormActivate() override;
    void Button1Click();
    void Button2Click();
    void Timer1Timer();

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
    Forms& forms;
};

} // namespace app
