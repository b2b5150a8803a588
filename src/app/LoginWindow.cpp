#include "LoginWindow.h"

#include "desktop/Desktop.h"
#include "Program.h"
#include "WorkWindow.h"
#include "reports/ReportsWindow.h"
#include "access/WordsDialog.h"
#include "core/ConnectionString.h"
#include "core/DataModule.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"

#include <QAction>
#include <QCloseEvent>
#include <QEvent>
#include <QMenu>

namespace app {

LoginWindow::LoginWindow(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    exitTimer = new QTimer(this);
    exitTimer->setInterval(5000);
    waitTimer = new QTimer(this);
    waitTimer->setSingleShot(true);
    ui::on(loginButton, &QPushButton::clicked, this, [this] { login(); });
    ui::on(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    ui::on(exitTimer, &QTimer::timeout, this, [this] { endProgram(); });
    ui::on(waitTimer, &QTimer::timeout, this, [this] { waitOver(); });
    showHint();
}

void LoginWindow::activated()
{
    WorkWindow* work = desktop.window<WorkWindow>();
    work->runVersionGate();
    setWindowTitle(QStringLiteral("Авторизация (build: %1.%2)").arg(work->buildDate).arg(work->buildTime));
    showHint();
    (userEdit->text().isEmpty() && desktop.session().singleWord ? passwordEdit : userEdit)->setFocus();
}

void LoginWindow::showHint()
{
    const Session& s = desktop.session();
    if (s.enforcement == Enforcement::Program) hintLabel->setText(QStringLiteral("Вход по слову: введите его в поле «Пароль»."));
    else if (s.singleWord) hintLabel->setText(QStringLiteral("Вход по одному слову: оставьте «Пользователь» пустым."));
    else hintLabel->clear();
    hintLabel->setVisible(!hintLabel->text().isEmpty());
}

Role LoginWindow::signIn(const QString& user, const QString& password)
{
    Session& s = desktop.session();
    const QString word = password.trimmed();
    if (s.enforcement == Enforcement::Program) {
        // the server does not tell the roles apart here: the word chooses, as it always did
        const Role role = localWordRole(word);
        if (role == Role::None) refused(QStringLiteral("Введены неверные данные."));
        return role;
    }
    std::optional<SignedIn> in;
    {
        ui::Hourglass wait;
        if (!user.isEmpty()) in = signInPerson(s.baseConnection, user, password);
        else if (s.singleWord) in = signInWord(s.baseConnection, word);
    }
    if (!in) {
        refused(wrongLoginMessage());
        return Role::None;
    }
    if (in->role == Role::Worker) {
        // right name and password, but his is the shop floor's page of his own month
        refused(QStringLiteral("Учётная запись рабочего открывает его месяц на странице цеха в браузере, а не эту программу."));
        return Role::None;
    }
    // from now on every statement runs as the person (or the word's login)
    DataModule& dm = desktop.dm();
    dm.connection.close();
    dm.connection.setConnectionString(in->connectionString);
    // the server's limit of a statement is a minute for every login; the office's month reports
    // and rebuilds may take longer on a large plant
    dm.connection.keepSetting(QStringLiteral("statement_timeout"), QStringLiteral("5min"));
    dm.connection.open();
    s.atGate = false;
    dm.standbyConnection.close();
    dm.standbyConnection.setConnectionString(standbyConnectionString(in->connectionString));
    s.login = in->login;
    return in->role;
}

void LoginWindow::refused(const QString& message)
{
    ++failures_;
    ui::Dialogs::error(message);
    // the shop floor's schedule: by the account tried and by this workstation, the longer of the two
    waitBeforeNextTry(std::max(loginWait(++accountFailures_[tried_]), loginWait(failures_)));
    passwordEdit->clear();
    passwordEdit->setFocus();
}

void LoginWindow::waitBeforeNextTry(std::chrono::milliseconds wait)
{
    if (wait.count() <= 0) return;
    loginButton->setEnabled(false);
    hintLabel->setText(
        QStringLiteral("Слишком много неудачных попыток: «Вход» снова доступен через %1 с.").arg((wait.count() + 999) / 1000));
    hintLabel->setVisible(true);
    waitTimer->start(int(wait.count()));
}

void LoginWindow::login()
{
    if (!loginButton->isEnabled()) return; // Enter while the window waits after failures
    WorkWindow* work = desktop.window<WorkWindow>();
    tried_ = userEdit->text().trimmed().isEmpty() ? QStringLiteral("(слово)") : userEdit->text().trimmed().toLower();
    const Role role = signIn(userEdit->text().trimmed(), passwordEdit->text());
    if (role == Role::None) {
        work->loginRefused();
        return;
    }
    // a success forgets its own account's failures; this workstation's stay counted
    accountFailures_.remove(tried_);
    desktop.session().role = role;
    // the administrator's first login while the words are still those shipped with the program:
    // new words first, or none at all
    if (role == Role::Administrator && desktop.session().enforcement == Enforcement::Server
        && !desktop.window<WordsDialog>()->askIfShipped()) {
        exitProgram(desktop, ExitCode::Normal);
        close();
        return;
    }
    work->shown.shift = 1;
    work->loginAs(role);
    desktop.window<ReportsWindow>()->applyRole(role);
    DataModule& dm = desktop.dm();
    for (int shift = 1; shift <= 4; ++shift) dm.shiftRecords(shift).paramByName(QStringLiteral("ok")).setAsString(QStringLiteral("ta"));
    passwordEdit->clear();
    showWorkWindow();
}

void LoginWindow::showWorkWindow()
{
    hide();
    ui::showModal(desktop.window<WorkWindow>());
    close();
}

void LoginWindow::waitOver()
{
    waitTimer->stop();
    loginButton->setEnabled(true);
    showHint();
}

void LoginWindow::cancel() { close(); }

void LoginWindow::reject() { close(); }

void LoginWindow::closeEvent(QCloseEvent* e)
{
    QDialog::closeEvent(e);
    exitProgram(desktop, ExitCode::Normal); // the program's main window: its closing ends the program
}

void LoginWindow::endProgram() { exitProgram(desktop, ExitCode::BuildOlder); }

} // namespace app
