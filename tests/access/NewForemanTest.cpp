// A new person, tried as one would: the administrator adds the foreman "petrov" in "Пользователи";
// petrov logs in with his own name and password and enters a record; the administrator changes
// its quantity and accepts it; "История записи" shows each step with its person; the month is
// closed and petrov's next record in it is refused before anything is written.
#include "access/AccountDialog.h"
#include "access/MonthClosingWindow.h"
#include "access/UsersWindow.h"
#include "app/LoginWindow.h"
#include "core/Access.h"
#include "core/ClosedMonths.h"
#include "desktop/RecordHistoryWindow.h"
#include "support/ProgramTest.h"

using namespace app;

namespace testing_support {
namespace {

class NewForemanTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        const qint64 item = plant.item(QStringLiteral("КС-12"), plant.group(QStringLiteral("Корпуса")));
        assembly = plant.operation(item, plant.kind(QStringLiteral("Сборка")), 0, {10});
        sidorov = plant.worker(QStringLiteral("Сидоров С.С."));
    }
    // A login is the cluster's: the test names the ones it makes (each test its own, for the tests
    // run side by side), and they go, with this database (which holds their way in), before the
    // cluster's next test meets them.
    void TearDown() override
    {
        desktop.reset();
        conn.close();
        database.reset();
        dropLogins();
        ProgramTest::TearDown();
    }
    void makes(const QString& login)
    {
        logins_ << login;
        dropLogins(); // left by a run that ended half-way
    }
    void dropLogins()
    {
        db::Connection c;
        c.setConnectionString(connectionString(QStringLiteral("postgres")));
        c.open();
        for (const QString& login : logins_) c.execute(QStringLiteral("drop role if exists %1").arg(login));
    }
    QStringList logins_;
    // The program started as a workstation starts it (the gate), logged in through the login
    // window; `inside` runs while the work window is shown, which is closed afterwards.
    void signIn(const QString& user, const QString& password, const std::function<void()>& inWorkWindow)
    {
        desktop.reset();
        desktop = std::make_unique<Desktop>(connectionStringWithoutLogin(database->name()), [](int) {});
        bool shown = false;
        inside([this, inWorkWindow, &shown](QDialog*) {
            shown = true;
            ASSERT_EQ(work()->datePicker->date(), today);
            inWorkWindow();
            QTest::mouseClick(work()->exitButton, Qt::LeftButton);
        });
        LoginWindow* login = desktop->window<LoginWindow>();
        login->userEdit->setText(user);
        login->passwordEdit->setText(password);
        QTest::mouseClick(login->loginButton, Qt::LeftButton);
        ASSERT_TRUE(shown) << rec.texts().toStdString();
    }
    QString historyCell(int row, int column)
    {
        const QTableWidgetItem* item = desktop->window<RecordHistoryWindow>()->historyTable->item(row, column);
        return item ? item->text() : QString();
    }

    const QDate today = QDate::currentDate();
    qint64 assembly = 0, sidorov = 0;
};

TEST_F(NewForemanTest, PetrovEntersTheAdministratorChangesAndAcceptsTheHistoryShowsItAndAClosedMonthRefuses)
{
    makes(QStringLiteral("petrov"));
    // the administrator, by the role word of single-word login, adds petrov as a foreman
    signIn(QString(), QStringLiteral("57302614"), [&] {
        inside([&](QDialog*) {
            inside([&](QDialog*) {
                auto* d = desktop->window<AccountDialog>();
                d->loginEdit->setText(QStringLiteral("petrov"));
                d->fullNameEdit->setText(QStringLiteral("Петров Пётр Петрович"));
                d->roleBox->setCurrentText(roleCaption(Role::Foreman));
                d->passwordEdit->setText(QStringLiteral("Цех-2026"));
                d->repeatEdit->setText(QStringLiteral("Цех-2026"));
                QTest::mouseClick(d->saveButton, Qt::LeftButton);
                EXPECT_FALSE(d->isVisible()) << rec.texts().toStdString();
            });
            QTest::mouseClick(desktop->window<UsersWindow>()->addButton, Qt::LeftButton);
            ASSERT_NE(desktop->window<UsersWindow>()->current(), nullptr);
            EXPECT_EQ(desktop->window<UsersWindow>()->current()->login, QStringLiteral("petrov"));
            EXPECT_EQ(desktop->window<UsersWindow>()->current()->role, Role::Foreman);
        });
        ASSERT_TRUE(work()->usersAction->isVisible());
        work()->usersAction->trigger();
    });
    ASSERT_TRUE(rec.shown.empty()) << rec.texts().toStdString();

    // petrov: a wrong password first, then his own; a foreman's work window; his record
    {
        desktop.reset();
        desktop = std::make_unique<Desktop>(connectionStringWithoutLogin(database->name()), [](int) {});
        LoginWindow* login = desktop->window<LoginWindow>();
        login->userEdit->setText(QStringLiteral("petrov"));
        login->passwordEdit->setText(QStringLiteral("цех-2026"));
        QTest::mouseClick(login->loginButton, Qt::LeftButton);
        ASSERT_EQ(rec.shown.size(), 1u);
        EXPECT_EQ(rec.shown[0].text, QStringLiteral("Неверное имя пользователя или пароль."));
        rec.shown.clear();
    }
    signIn(QStringLiteral("petrov"), QStringLiteral("Цех-2026"), [&] {
        EXPECT_EQ(desktop->session().role, Role::Foreman);
        EXPECT_FALSE(work()->changeButton->isEnabled());
        add(sidorov, assembly, QStringLiteral("12"), QStringLiteral("4"));
    });
    ASSERT_TRUE(rec.shown.empty()) << rec.texts().toStdString();
    const qint64 id = scalarInt(QStringLiteral("select id from accounts_dep.smena where w_id = %1").arg(sidorov));
    EXPECT_EQ(scalarText(QStringLiteral("select concat_ws('|', kol_vo, time, ok) from accounts_dep.smena where id = %1").arg(id)),
              QStringLiteral("12|4|no"));

    // the administrator changes the quantity and accepts the record, then reads its history
    signIn(QString(), QStringLiteral("57302614"), [&] {
        ASSERT_TRUE(desktop->dm().shiftRecords(work()->shown.shift).locate(QStringLiteral("id"), id));
        inside([&](QDialog*) {
            dialog()->quantityEdit->setText(QStringLiteral("15"));
            QTest::mouseClick(dialog()->saveButton, Qt::LeftButton);
        });
        work()->changeButton->click();
        ASSERT_TRUE(desktop->dm().shiftRecords(work()->shown.shift).locate(QStringLiteral("id"), id));
        work()->toggleAcceptance();

        ASSERT_TRUE(desktop->dm().shiftRecords(work()->shown.shift).locate(QStringLiteral("id"), id));
        inside([&](QDialog*) {
            ASSERT_EQ(desktop->window<RecordHistoryWindow>()->historyTable->rowCount(), 3);
            EXPECT_EQ(historyCell(0, 1), QStringLiteral("petrov"));
            EXPECT_EQ(historyCell(0, 4), QStringLiteral("добавлено"));
            EXPECT_TRUE(historyCell(0, 5).contains(QStringLiteral("12"))) << historyCell(0, 5).toStdString();
            EXPECT_EQ(historyCell(1, 1), QStringLiteral("orbis_word_admin1"));
            EXPECT_EQ(historyCell(1, 4), QStringLiteral("изменено"));
            EXPECT_TRUE(historyCell(1, 5).contains(QStringLiteral("12 → 15"))) << historyCell(1, 5).toStdString();
            EXPECT_EQ(historyCell(2, 4), QStringLiteral("принято"));
            for (int r = 0; r < 3; ++r) {
                const QDateTime at = QLocale().toDateTime(historyCell(r, 0), QStringLiteral("dd.MM.yyyy HH:mm:ss"));
                EXPECT_LE(std::abs(at.secsTo(QDateTime::currentDateTime())), 120) << historyCell(r, 0).toStdString();
            }
            EXPECT_FALSE(historyCell(1, 2).isEmpty()) << "the workstation of a word login";
        });
        work()->historyAction->trigger();

        // and closes the month
        inside([&](QDialog*) {
            auto* w = desktop->window<MonthClosingWindow>();
            EXPECT_EQ(w->year(), today.year());
            EXPECT_EQ(w->month(), today.month());
            rec.answers.push_back(ui::Answer::Yes);
            QTest::mouseClick(w->closeMonthButton, Qt::LeftButton);
            EXPECT_FALSE(w->closeMonthButton->isEnabled());
            EXPECT_TRUE(w->reopenButton->isEnabled());
        });
        work()->monthClosingAction->trigger();
    });
    EXPECT_EQ(scalarText(QStringLiteral("select concat_ws('|', kol_vo, ok) from accounts_dep.smena where id = %1").arg(id)),
              QStringLiteral("15|ok"));
    ASSERT_EQ(rec.shown.size(), 1u) << rec.texts().toStdString(); // the question of closing
    rec.shown.clear();

    // petrov's next record in the closed month: refused on "Запись", nothing written
    signIn(QStringLiteral("petrov"), QStringLiteral("Цех-2026"), [&] {
        inside([&](QDialog*) {
            fill(sidorov, assembly, QStringLiteral("3"), QStringLiteral("1"));
            QTest::mouseClick(dialog()->saveButton, Qt::LeftButton);
            EXPECT_TRUE(dialog()->isVisible());
        });
        QTest::mouseClick(work()->addButton, Qt::LeftButton);
    });
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].text, closedMonthMessage(today.year(), today.month()));
    EXPECT_EQ(scalarInt(QStringLiteral("select count(*) from accounts_dep.smena")), 1);
}

// A worker's account for the shop floor's page of his own month: bound to his worker in
// "Пользователи"; the desktop does not let it in.
TEST_F(NewForemanTest, AWorkersAccountIsBoundToHisWorkerAndKeptOutOfTheDesktop)
{
    makes(QStringLiteral("sidorov"));
    signIn(QString(), QStringLiteral("57302614"), [&] {
        inside([&](QDialog*) {
            inside([&](QDialog*) {
                auto* d = desktop->window<AccountDialog>();
                d->loginEdit->setText(QStringLiteral("sidorov"));
                d->fullNameEdit->setText(QStringLiteral("Сидоров Семён Семёнович"));
                d->roleBox->setCurrentText(roleCaption(Role::Worker));
                EXPECT_TRUE(d->workerPickButton->isVisible());
                d->passwordEdit->setText(QStringLiteral("Смена-2026"));
                d->repeatEdit->setText(QStringLiteral("Смена-2026"));
                QTest::mouseClick(d->saveButton, Qt::LeftButton); // no worker chosen yet
                EXPECT_TRUE(d->isVisible());
                inside([&](QDialog*) {
                    ASSERT_TRUE(desktop->dm().workers.locate(QStringLiteral("id"), sidorov));
                    QTest::mouseClick(desktop->window<WorkersList>()->changeButton, Qt::LeftButton);
                });
                QTest::mouseClick(d->workerPickButton, Qt::LeftButton);
                EXPECT_EQ(d->workerEdit->text(), QStringLiteral("Сидоров С.С."));
                QTest::mouseClick(d->saveButton, Qt::LeftButton);
                EXPECT_FALSE(d->isVisible()) << rec.texts().toStdString();
            });
            QTest::mouseClick(desktop->window<UsersWindow>()->addButton, Qt::LeftButton);
            ASSERT_NE(desktop->window<UsersWindow>()->current(), nullptr);
            EXPECT_EQ(desktop->window<UsersWindow>()->current()->workerId, sidorov);
            EXPECT_EQ(
                desktop->window<UsersWindow>()->accountsTable->item(desktop->window<UsersWindow>()->accountsTable->currentRow(), 2)->text(),
                QStringLiteral("Рабочий: Сидоров С.С."));
        });
        work()->usersAction->trigger();
    });
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].text, QStringLiteral("Выберите работника, чей месяц увидит этот пользователь."));
    rec.shown.clear();
    EXPECT_EQ(scalarInt(QStringLiteral("select worker_id from accounts_dep.worker_account where login = 'sidorov'")), sidorov);

    desktop.reset();
    desktop = std::make_unique<Desktop>(connectionStringWithoutLogin(database->name()), [](int) {});
    LoginWindow* login = desktop->window<LoginWindow>();
    const size_t windowsShown = script.shown.size();
    login->userEdit->setText(QStringLiteral("sidorov"));
    login->passwordEdit->setText(QStringLiteral("Смена-2026"));
    QTest::mouseClick(login->loginButton, Qt::LeftButton);
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].text,
              QStringLiteral("Учётная запись рабочего открывает его месяц на странице цеха в браузере, а не эту программу."));
    EXPECT_EQ(script.shown.size(), windowsShown) << "no work window";
}

} // namespace
} // namespace testing_support
