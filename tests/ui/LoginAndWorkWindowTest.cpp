// Start-up, login and the work window, driven like a user on real widgets.
#include "core/LoginThrottle.h"
#include "desktop/Desktop.h"
#include "app/WorkWindow.h"
#include "app/LoginWindow.h"
#include "app/Program.h"
#include "reference/ItemsList.h"
#include "core/DataModule.h"
#include "core/BuildStamp.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"
#include "support/Plant.h"
#include "support/TestDb.h"

#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

using namespace app;
using testing_support::DbTest;
using testing_support::Plant;

namespace {

// Returns the first date strictly after today with the given ISO weekday. The search starts from
// tomorrow, so today is never returned: on a Monday, nextDay(Qt::Monday) is a week ahead. This
// keeps `monday` apart from `today`, so the records seeded on the two dates never mix in one grid.
QDate nextDay(int dayOfWeek)
{
    QDate d = QDate::currentDate().addDays(1);
    while (d.dayOfWeek() != dayOfWeek) d = d.addDays(1);
    return d;
}

class WorkWindowTest : public DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        const qint64 g = plant.group(QStringLiteral("Корпуса"));
        const qint64 op = plant.operation(plant.item(QStringLiteral("КС-12"), g), plant.kind(QStringLiteral("Сборка")), 0, {10});
        const qint64 a = plant.worker(QStringLiteral("Антонов")), b = plant.worker(QStringLiteral("Борисов"));
        // Today's shift 1 holds Антонов and Борисов, shift 4 holds Антонов alone, and the coming
        // Monday's shift 1 holds Борисов alone. The tests read these counts back from the grid.
        // The last argument is what the grid later shows in its "ok" column.
        plant.record(today, 1, a, op, 10, 0, 10, 4, "да");
        plant.record(today, 1, b, op, 5, 1, 10, 4, "no");
        plant.record(today, 4, a, op, 3, 0, 15, 2, "ok");
        plant.record(monday, 1, b, op, 7, 0, 10, 8, "no");
    }
    // Builds a Desktop on the test database unless another connection string is given. The exit
    // callback only appends each requested exit code to `exits`, so the tests can check how the
    // program would end while the test process keeps running.
    std::unique_ptr<Desktop> start(const QString& connection = QString())
    {
        auto desktop = std::make_unique<Desktop>(connection.isEmpty() ? conn.connectionString() : connection,
                                                 [this](int code) { exits.push_back(code); });
        return desktop;
    }
    // Logs in with the word and runs `inside` while the work window is shown modally; then closes it.
    void loginAndRun(Desktop& desktop, const QString& word, const std::function<void(WorkWindow*)>& inside)
    {
        // The step is queued before the login click, because that click is what brings up the work
        // window as a dialog. processEvents lets the window's pending work run before `inside`
        // looks at it. Clicking exitButton afterwards closes the window and returns control to the
        // test.
        script.then([&, inside](QDialog* d) {
            QApplication::processEvents();
            inside(static_cast<WorkWindow*>(d));
            static_cast<WorkWindow*>(d)->exitButton->click();
        });
        desktop.window<LoginWindow>()->passwordEdit->setText(word);
        QTest::mouseClick(desktop.window<LoginWindow>()->loginButton, Qt::LeftButton);
    }
    // Menus are looked up first and judged by their menu action, which is what the user clicks in
    // the menu bar. Any other name falls back to a widget of that object name, so every name
    // passed must exist in the window.
    static bool enabled(WorkWindow* w, const QString& name)
    {
        if (auto* m = w->findChild<QMenu*>(name)) return m->menuAction()->isEnabled();
        return w->findChild<QWidget*>(name)->isEnabled();
    }
    // Collects the displayed text of one field for every model row, so the tests compare what the
    // user sees, e.g. {"Антонов", "Борисов"} for today's first shift.
    QStringList gridColumn(WorkWindow* w, const char* field)
    {
        QStringList out;
        auto& m = w->recordsGrid->model();
        const int col = w->recordsGrid->columnIndex(QString::fromLatin1(field));
        for (int r = 0; r < m.rowCount(); ++r) out << m.displayText(r, col);
        return out;
    }

    Plant plant{conn};
    // Initialised when the fixture is constructed, before SetUp seeds records on these dates.
    const QDate today = QDate::currentDate();
    const QDate monday = nextDay(Qt::Monday);
    std::vector<int> exits;
    // Collects the messages shown through ui::Dialogs while it lives, so the tests read them back
    // by text, caption and icon.
    ui::Dialogs::Recorder rec;
    ui::ModalScript script;
};

// At start-up the login window and the work window behind it are made, on the open database;
// every other window is made once, when it is first asked for, and found by its type.
TEST_F(WorkWindowTest, WindowsAreMadeOnceOnFirstUse)
{
    auto desktop = start();
    auto made = [&] {
        QStringList names;
        // Keeps only the last part of each qualified name, e.g. "app::WorkWindow" becomes
        // "WorkWindow".
        for (const QString& name : desktop->creationOrder()) names << name.section(QStringLiteral("::"), -1);
        return names.join(u' ').toStdString();
    };
    EXPECT_EQ(made(), "LoginWindow WorkWindow");
    EXPECT_EQ(desktop->window<WorkWindow>()->metaObject()->className(), QByteArray("app::WorkWindow"));
    EXPECT_TRUE(desktop->window<LoginWindow>()->isVisible()) << "the login window shows itself";
    // Both made windows are dialogs, yet asking for QDialog finds neither: the lookup matches the
    // exact type, not a base.
    EXPECT_EQ(desktop->window<QDialog>(), nullptr) << "found by its own type alone";
    ItemsList* items = desktop->window<ItemsList>();
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(desktop->window<ItemsList>(), items) << "made once";
    EXPECT_EQ(made(), "LoginWindow WorkWindow ItemsList");
}

TEST_F(WorkWindowTest, RolesDisableTheirControls)
{
    // Every control whose enabled state depends on the role. A case lists the controls that must
    // be disabled, and all the others must be enabled.
    const QStringList all = {"addButton",      "changeButton", "deleteButton",      "shift1Button", "shift2Button", "shift3Button",
                             "overtimeButton", "dayOffBox",    "refreshButton",     "recordsGrid",  "datePicker",   "referenceMenu",
                             "timesheetMenu",  "exitButton",   "hourlyWorksButton", "reportsMenu",  "serviceMenu"};
    struct Case {
        const char* word;
        Role role;
        QStringList disabled;
    };
    // Two different words both give Administrator, one of them padded with blanks. Blanks are also
    // shown to be trimmed for the warehouse word.
    const Case cases[] = {
        {"57302614", Role::Administrator, {}},
        {"  6342 ", Role::Administrator, {}},
        // the planner keeps "Сервис" for the trail of changes
        {"planer",
         Role::Analyst,
         {"addButton", "changeButton", "deleteButton", "shift1Button", "shift2Button", "shift3Button", "overtimeButton", "dayOffBox",
          "refreshButton", "recordsGrid", "datePicker", "referenceMenu", "timesheetMenu"}},
        {"brigade", Role::Foreman, {"changeButton", "deleteButton", "referenceMenu", "timesheetMenu", "serviceMenu"}},
        {" depot  ",
         Role::Warehouse,
         {"addButton", "changeButton", "deleteButton", "referenceMenu", "timesheetMenu",
          "serviceMenu"}}, // blanks around the word are trimmed
    };
    for (const Case& c : cases) {
        // A fresh Desktop for each case, because closing the work window ends that program with
        // code 0.
        auto desktop = start();
        bool shown = false;
        loginAndRun(*desktop, QString::fromUtf8(c.word), [&](WorkWindow* w) {
            shown = true;
            for (const QString& name : all) EXPECT_EQ(enabled(w, name), !c.disabled.contains(name)) << c.word << " " << name.toStdString();
            EXPECT_EQ(desktop->session().role, c.role);
            EXPECT_EQ(w->shown.shift, 1);
            EXPECT_FALSE(desktop->window<LoginWindow>()->isVisible()); // the login hides while working
        });
        EXPECT_TRUE(shown) << c.word;
        EXPECT_EQ(exits, std::vector<int>{0}) << "closing the work window ends the program";
        exits.clear();
    }
    // None of the five logins raises a message.
    EXPECT_TRUE(rec.shown.empty());
}

TEST_F(WorkWindowTest, WrongWordKeepsTheLoginThenAdministratorGetsTimesheets)
{
    auto desktop = start();
    // Each of these must fail. They include valid words in another letter case, empty and blank
    // texts, texts with quotes or a comment mark after a valid word, two valid words joined, and a
    // lookalike letter.
    const char* words[] = {"Depot",       "BRIGADE",      "123",           "",      "   ",
                           "' or '1'='1", "57302614' --", "57302614 6342", "рlaner"}; // the last with a Cyrillic "р"
    LoginWindow* login = desktop->window<LoginWindow>();
    int tried = 0;
    for (const char* word : words) {
        login->passwordEdit->setText(QString::fromUtf8(word));
        login->loginButton->click();
        // from the third failure in a row on, "Вход" waits longer each time before the next try (the
        // shop floor's schedule)
        EXPECT_EQ(login->loginButton->isEnabled(), ++tried < 3) << tried;
        // The wait timer runs only from the third failure on. A stopped timer counts as 0, so
        // loginWait must give 0 for the first two tries. waitOver then ends the wait at once, so
        // the next word can be tried without real time passing.
        EXPECT_EQ(login->waitTimer->isActive() ? login->waitTimer->interval() : 0, int(loginWait(tried).count()));
        login->waitOver();
    }
    // Exactly one error message per failed word.
    ASSERT_EQ(rec.shown.size(), std::size(words));
    EXPECT_EQ(rec.shown[0].text, QStringLiteral("Введены неверные данные."));
    EXPECT_EQ(rec.shown[0].caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(rec.shown[0].icon, ui::Icon::Stop);
    EXPECT_TRUE(script.shown.empty());
    // Before any login the timesheet menu stays disabled.
    EXPECT_FALSE(desktop->window<WorkWindow>()->timesheetMenu->menuAction()->isEnabled());
    EXPECT_TRUE(exits.empty());
    loginAndRun(*desktop, QStringLiteral("57302614"), [&](WorkWindow* w) { EXPECT_TRUE(w->timesheetMenu->menuAction()->isEnabled()); });
    EXPECT_EQ(script.shown.size(), 1u);
}

TEST_F(WorkWindowTest, AnalystSeesTodaysFirstShift)
{
    auto desktop = start();
    loginAndRun(*desktop, QStringLiteral("planer"), [&](WorkWindow* w) {
        // Called by hand to run the window's activation. Afterwards the date is today and the grid
        // is bound to the first-shift query.
        w->activated();
        EXPECT_EQ(w->datePicker->date(), today);
        // The grid must use the data module's own query object, so the pointers are compared by
        // address.
        EXPECT_EQ(w->recordsGrid->query(), &desktop->dm().shift1Records);
        EXPECT_EQ(gridColumn(w, "fio"), (QStringList{"Антонов", "Борисов"}));
        EXPECT_FALSE(w->recordsGrid->isEnabled());
        EXPECT_FALSE(w->datePicker->isEnabled());
    });
}

TEST_F(WorkWindowTest, AcceptanceMarkDrawnBoldGreenOrRed)
{
    auto desktop = start();
    loginAndRun(*desktop, QStringLiteral("57302614"), [&](WorkWindow* w) {
        w->activated();
        auto& m = w->recordsGrid->model();
        const int ok = w->recordsGrid->columnIndex(QStringLiteral("ok"));
        ASSERT_EQ(m.rowCount(), 2);
        struct Case {
            int row;
            const char* mark;
            QColor colour;
        };
        // Row 0 is Антонов's "да" in green, row 1 is Борисов's "no" in red. Both are bold.
        for (const Case& c : {Case{0, "да", QColor(0, 128, 0)}, Case{1, "no", QColor(255, 0, 0)}}) {
            EXPECT_EQ(m.displayText(c.row, ok), QString::fromUtf8(c.mark));
            EXPECT_TRUE(m.data(m.index(c.row, ok), Qt::FontRole).value<QFont>().bold());
            EXPECT_EQ(m.data(m.index(c.row, ok), Qt::ForegroundRole).value<QColor>(), c.colour);
            // Column 0 has no font role at all, so only the mark column is restyled.
            EXPECT_FALSE(m.data(m.index(c.row, 0), Qt::FontRole).isValid()); // other columns drawn as usual
        }
        EXPECT_TRUE(w->recordsGrid->isColumnHidden(w->recordsGrid->columnIndex(QStringLiteral("prize"))));
        EXPECT_EQ(m.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Фамилия И.О."));
        EXPECT_TRUE(m.headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    });
}

TEST_F(WorkWindowTest, DayOffTickFollowsThePickedDate)
{
    auto desktop = start();
    loginAndRun(*desktop, QStringLiteral("6342"), [&](WorkWindow* w) {
        // Picks a Saturday and emits closeUp as the closing calendar would. The day-off box is
        // then ticked, bold and red. Picking Monday clears it and reloads the grid with that day's
        // single record.
        w->datePicker->setDate(nextDay(Qt::Saturday));
        emit w->datePicker->closeUp(); // the calendar closes on a Saturday
        EXPECT_TRUE(w->dayOffBox->isChecked());
        EXPECT_TRUE(w->dayOffBox->font().bold());
        EXPECT_EQ(w->dayOffBox->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        w->datePicker->setDate(monday);
        emit w->datePicker->closeUp();
        EXPECT_FALSE(w->dayOffBox->isChecked());
        EXPECT_FALSE(w->dayOffBox->font().bold());
        EXPECT_EQ(gridColumn(w, "fio"), QStringList{"Борисов"}); // Monday's record
    });
}

TEST_F(WorkWindowTest, TypedDateTakesEffectOnEnterOnly)
{
    auto desktop = start();
    loginAndRun(*desktop, QStringLiteral("6342"), [&](WorkWindow* w) {
        w->activated();
        w->datePicker->setFocus();
        // setDate stands in for typing. Neither this nor the Tab that leaves the picker reloads
        // the grid; only Return does.
        w->datePicker->setDate(monday); // as typed into the picker
        QTest::keyClick(w->datePicker, Qt::Key_Tab);
        EXPECT_EQ(gridColumn(w, "fio").size(), 2) << "typing alone reloads nothing";
        QTest::keyClick(w->datePicker, Qt::Key_Return);
        EXPECT_EQ(gridColumn(w, "fio"), QStringList{"Борисов"});
        // The date taken on Return also reaches the shift 3 query's "data" parameter, although
        // shift 1 is the one shown.
        EXPECT_EQ(desktop->dm().shift3Records.paramByName(QStringLiteral("data")).value().toDateTime().date(), monday);
    });
}

TEST_F(WorkWindowTest, OvertimeShownAndButtonsRecoloured)
{
    auto desktop = start();
    loginAndRun(*desktop, QStringLiteral("6342"), [&](WorkWindow* w) {
        w->activated();
        // Switches to overtime, shown as shift 4 with its own query. Only the chosen button turns
        // green and bold.
        QTest::mouseClick(w->overtimeButton, Qt::LeftButton, {}, QPoint(8, w->overtimeButton->height() / 2));
        EXPECT_EQ(w->shown.shift, 4);
        EXPECT_EQ(w->recordsGrid->query(), &desktop->dm().shift4Records);
        EXPECT_EQ(gridColumn(w, "fio"), QStringList{"Антонов"});
        EXPECT_TRUE(w->overtimeButton->styleSheet().contains(QStringLiteral("#008000")));
        EXPECT_TRUE(w->overtimeButton->styleSheet().contains(QStringLiteral("bold")));
        for (QRadioButton* b : {w->shift1Button, w->shift2Button, w->shift3Button})
            EXPECT_FALSE(b->styleSheet().contains(QStringLiteral("#008000")));
    });
}

TEST_F(WorkWindowTest, AfterADialogClosesTheDateIsTodayAgainWithTheSameShift)
{
    auto desktop = start();
    loginAndRun(*desktop, QStringLiteral("6342"), [&](WorkWindow* w) {
        // Shift 3 and Monday are chosen first. After another dialog opens and closes, reactivating
        // the work window resets the date to today but keeps shift 3.
        w->activateWindow();
        QTest::mouseClick(w->shift3Button, Qt::LeftButton, {}, QPoint(8, w->shift3Button->height() / 2));
        w->datePicker->setDate(monday);
        emit w->datePicker->closeUp();
        QDialog other(w);
        script.then([](QDialog* d) { d->close(); });
        ui::showModal(&other);
        w->activateWindow();
        // Polls for up to 2 seconds, because the activation arrives through the event loop.
        QTRY_COMPARE_WITH_TIMEOUT(w->datePicker->date(), today, 2000);
        EXPECT_EQ(w->shown.shift, 3);
        EXPECT_EQ(w->recordsGrid->query(), &desktop->dm().shift3Records);
    });
}

TEST_F(WorkWindowTest, AMessageBoxOrAnotherProgramLeavesThePickedDateAlone)
{
    auto desktop = start();
    loginAndRun(*desktop, QStringLiteral("6342"), [&](WorkWindow* w) {
        w->activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(w->isActiveWindow(), 2000);
        w->datePicker->setDate(monday);
        emit w->datePicker->closeUp();
        ASSERT_EQ(gridColumn(w, "fio"), QStringList{"Борисов"});
        // a real message box over the window, closed by the user
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Ошибка"), QStringLiteral("Ошибка"), QMessageBox::Ok, w);
        // Accepts the box after 50 ms, so exec returns without a user.
        QTimer::singleShot(50, &box, [&] { box.accept(); });
        box.exec();
        w->activateWindow();
        QApplication::processEvents();
        // another program's window takes the focus, then the user comes back
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(elsewhere.isActiveWindow(), 2000);
        w->activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(w->isActiveWindow(), 2000);
        QApplication::processEvents();
        // Unlike a closed dialog, neither the message box nor the other window resets the picked
        // Monday or its grid.
        EXPECT_EQ(w->datePicker->date(), monday);
        EXPECT_EQ(gridColumn(w, "fio"), QStringList{"Борисов"});
    });
}

TEST(Program, AnExceptionLeavingTheLoopIsShownAndEndsTheProgramWithOne)
{
    ui::Dialogs::Recorder rec;
    // no database at all: the start-up's own message, and the loop never runs
    const QStringList args = {QStringLiteral("no_such_database"), QStringLiteral("127.0.0.1:1")};
    bool looped = false;
    // The arguments name a database and a host:port where none is reached. The start-up's own
    // message is shown, the loop function is never called, and the result is 1.
    EXPECT_EQ(runProgram(args,
                         [&] {
                             looped = true;
                             return 0;
                         }),
              1);
    EXPECT_FALSE(looped);
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].text, QStringLiteral("Подключение к БД отсутсвует!!!"));
}

TEST_F(WorkWindowTest, AnExceptionEscapingTheLoopIsShown)
{
    ui::Dialogs::Recorder rec;
    // This overload takes a factory and a loop function. An exception thrown by the loop is shown
    // with its text under "Ошибка", and the program returns 1.
    const int code = runProgram([&] { return start(); }, []() -> int { throw std::runtime_error("сбой в цикле сообщений"); });
    EXPECT_EQ(code, 1);
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].text, QStringLiteral("сбой в цикле сообщений"));
    EXPECT_EQ(rec.shown[0].caption, QStringLiteral("Ошибка"));
}

TEST_F(WorkWindowTest, ConnectionFailureEndsTheProgram)
{
    // Failing to connect shows one message under "Ошибка!" (unlike the other errors' "Ошибка") and
    // records exit code 1. No login window is made, and the work window exists but stays hidden.
    auto desktop = start(testing_support::connectionString(QStringLiteral("no_such_database")));
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].text, QStringLiteral("Подключение к БД отсутсвует!!!"));
    EXPECT_EQ(rec.shown[0].caption, QStringLiteral("Ошибка!"));
    EXPECT_EQ(rec.shown[0].icon, ui::Icon::Stop);
    EXPECT_EQ(exits, std::vector<int>{1});
    EXPECT_TRUE(desktop->terminated());
    EXPECT_EQ(desktop->window<LoginWindow>(), nullptr);
    EXPECT_FALSE(desktop->window<WorkWindow>()->isVisible());
}

// A database of the first releases, not upgraded yet, reached with the built-in connection, which
// carries no password: the program says what to do instead of working as sys.
TEST_F(WorkWindowTest, ADatabaseNotUpgradedIsToldToBeUpgraded)
{
    // A scratch database made from the release-1 copy, reached as sys with no password. The single
    // message must contain the upgrade command to run instead.
    testing_support::ScratchDatabase old(QStringLiteral("orbis_release1"));
    auto desktop = start(QStringLiteral("DATABASE=%1;SERVER=%2;PORT=%3;UID=sys")
                             .arg(old.name(), testing_support::clusterHost(), testing_support::clusterPort()));
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_TRUE(rec.shown[0].text.contains(QStringLiteral("scripts/upgrade-db -h СЕРВЕР -U postgres -d БАЗА")))
        << rec.shown[0].text.toStdString();
    EXPECT_EQ(rec.shown[0].caption, QStringLiteral("Ошибка!"));
    EXPECT_TRUE(desktop->terminated());
    EXPECT_EQ(desktop->window<LoginWindow>(), nullptr);
}

TEST_F(WorkWindowTest, VersionGateAtLogin)
{
    const BuildStamp build = currentBuildStamp();
    { // a newer build raises the stored stamp silently and shows it in the caption
        // Stores a stamp older than any build, with ',' as the delimiter. On activation the login
        // raises the stamp to this build's and shows it in the caption. The data module takes the
        // delimiter, and the work window checks the version every 30 seconds.
        exec(QStringLiteral("update accounts_dep.ver set d=20000101, t=0, delim=','"));
        auto desktop = start();
        desktop->window<LoginWindow>()->activated();
        EXPECT_EQ(desktop->window<LoginWindow>()->windowTitle(),
                  QStringLiteral("Авторизация (build: %1.%2)").arg(build.date).arg(build.time));
        EXPECT_EQ(scalarText(QStringLiteral("select d||'.'||t from accounts_dep.ver")),
                  QStringLiteral("%1.%2").arg(build.date).arg(build.time));
        EXPECT_EQ(desktop->dm().decimalDelimiter, QStringLiteral(","));
        EXPECT_TRUE(desktop->window<WorkWindow>()->versionTimer->isActive());
        EXPECT_EQ(desktop->window<WorkWindow>()->versionTimer->interval(), 30000);
        EXPECT_FALSE(desktop->window<LoginWindow>()->exitTimer->isActive());
        EXPECT_TRUE(rec.shown.empty());
        EXPECT_TRUE(exits.empty());
    }
    { // an older build is stopped: message, the 5-second timer, the end
        // The stored date is one above this build's, so this build counts as older.
        exec(QStringLiteral("update accounts_dep.ver set d=%1, t=0").arg(build.date + 1));
        auto desktop = start();
        // Runs the periodic check at once instead of waiting 30 seconds.
        desktop->window<WorkWindow>()->versionTick(); // the 30-second check while working
        ASSERT_EQ(rec.shown.size(), 1u);
        EXPECT_EQ(rec.shown[0].text, QStringLiteral("Версия программы не соответсвует БД! Запустите программу через 5 мин."));
        EXPECT_EQ(rec.shown[0].caption, QStringLiteral("Ошибка"));
        EXPECT_TRUE(desktop->window<LoginWindow>()->exitTimer->isActive());
        EXPECT_EQ(desktop->window<LoginWindow>()->exitTimer->interval(), 5000);
        EXPECT_EQ(exits, std::vector<int>{2});
        // A refused build leaves the stored stamp as it was.
        EXPECT_EQ(scalarText(QStringLiteral("select d from accounts_dep.ver")), QString::number(build.date + 1)); // unchanged
    }
    // The stored stamp stays newer for the last block.
    exits.clear();
    { // the 5-second timer ends the program even if nobody answers the message
        auto desktop = start();
        // Called directly, as the 5-second timer would, and it records exit code 2 on its own.
        desktop->window<LoginWindow>()->endProgram();
        EXPECT_EQ(exits, std::vector<int>{2});
    }
}

} // namespace
