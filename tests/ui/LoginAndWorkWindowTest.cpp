// Start-up, login and the work window, driven like a user on real widgets.
#include "core/Forms.h"
#include "app/Unit1.h"
#include "app/Unit23.h"
#include "app/Program.h"
#include "core/Unit6.h"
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
        plant.record(today, 1, a, op, 10, 0, 10, 4, "да");
        plant.record(today, 1, b, op, 5, 1, 10, 4, "no");
        plant.record(today, 4, a, op, 3, 0, 15, 2, "ok");
        plant.record(monday, 1, b, op, 7, 0, 10, 8, "no");
    }
    std::unique_ptr<Forms> start(const QString& connection = QString())
    {
        auto f = std::make_unique<Forms>(connection.isEmpty() ? conn.connectionString() : connection, [this](int code) { exits.push_back(code); });
        return f;
    }
    // Logs in with the word and runs `inside` while the work window is shown modally; then closes it.
    void loginAndRun(Forms& f, const QString& word, const std::function<void(TForm1*)>& inside)
    {
        script.then([&, inside](QDialog* d) {
            QApplication::processEvents();
            inside(static_cast<TForm1*>(d));
            static_cast<TForm1*>(d)->Button4->click();
        });
        f.form23()->Edit1->setText(word);
        QTest::mouseClick(f.form23()->Button1, Qt::LeftButton);
    }
    static bool enabled(TForm1* w, const QString& name)
    {
        if (auto* m = w->findChild<QMenu*>(name)) return m->menuAction()->isEnabled();
        return w->findChild<QWidget*>(name)->isEnabled();
    }
    QStringList gridColumn(TForm1* w, const char* field)
    {
        QStringList out;
        auto& m = w->DBGrid2->model();
        const int col = w->DBGrid2->columnIndex(QString::fromLatin1(field));
        for (int r = 0; r < m.rowCount(); ++r) out << m.displayText(r, col);
        return out;
    }

    Plant plant{conn};
    const QDate today = QDate::currentDate();
    const QDate monday = nextDay(Qt::Monday);
    std::vector<int> exits;
    ui::Dialogs::Recorder rec;
    ui::ModalScript script;
};

TEST_F(WorkWindowTest, RolesDisableTheirControls)
{
    const QStringList all = {"Button1", "Button2", "Button3", "RadioButton1", "RadioButton2", "RadioButton3", "RadioButton4",
                             "CBox1", "Button8", "DBGrid2", "DateT", "N2", "N11", "Button4", "Button5", "N7", "NService"};
    struct Case { const char* word; QStringList disabled; };
    const Case cases[] = {
        {"57302614", {}},
        {"  6342 ", {}},
        {"planer", {"Button1", "Button2", "Button3", "RadioButton1", "RadioButton2", "RadioButton3", "RadioButton4", "CBox1",
                    "Button8", "DBGrid2", "DateT", "N2", "N11", "NService"}},
        {"brigade", {"Button2", "Button3", "N2", "N11", "NService"}},
        {" depot  ", {"Button1", "Button2", "Button3", "N2", "N11", "NService"}},      // blanks around the word are trimmed
    };
    for (const Case& c : cases) {
        auto f = start();
        bool shown = false;
        loginAndRun(*f, QString::fromUtf8(c.word), [&](TForm1* w) {
            shown = true;
            for (const QString& name : all)
                EXPECT_EQ(enabled(w, name), !c.disabled.contains(name)) << c.word << " " << name.toStdString();
            EXPECT_EQ(w->LoginWord, QString::fromUtf8(c.word).trimmed());
            EXPECT_EQ(w->CurrentShift, 1);
            EXPECT_FALSE(f->form23()->isVisible());                       // the login hides while working
        });
        EXPECT_TRUE(shown) << c.word;
        EXPECT_EQ(exits, std::vector<int>{0}) << "closing the work window ends the program";
        exits.clear();
    }
    EXPECT_TRUE(rec.shown.empty());
}

TEST_F(WorkWindowTest, WrongWordKeepsTheLoginThenAdministratorGetsTimesheets)
{
    auto f = start();
    const char* words[] = {"Depot", "BRIGADE", "123", "", "   ", "' or '1'='1", "57302614' --", "57302614 6342", "рlaner"};   // the last with a Cyrillic "р"
    for (const char* word : words) {
        f->form23()->Edit1->setText(QString::fromUtf8(word));
        f->form23()->Button1->click();
    }
    ASSERT_EQ(rec.shown.size(), std::size(words));
    EXPECT_EQ(rec.shown[0].text, QStringLiteral("Введены неверные данные."));
    EXPECT_EQ(rec.shown[0].caption, QStringLiteral("Ошибка"));
    EXPECT_EQ(rec.shown[0].icon, ui::Icon::Stop);
    EXPECT_TRUE(script.shown.empty());
    EXPECT_FALSE(f->form1()->N11->menuAction()->isEnabled());
    EXPECT_TRUE(exits.empty());
    loginAndRun(*f, QStringLiteral("57302614"), [&](TForm1* w) { EXPECT_TRUE(w->N11->menuAction()->isEnabled()); });
    EXPECT_EQ(script.shown.size(), 1u);
}

TEST_F(WorkWindowTest, AnalystSeesTodaysFirstShift)
{
    auto f = start();
    loginAndRun(*f, QStringLiteral("planer"), [&](TForm1* w) {
        w->FormActivate();
        EXPECT_EQ(w->DateT->date(), today);
        EXPECT_EQ(w->DBGrid2->query(), &f->dm().Smena1);
        EXPECT_EQ(gridColumn(w, "fio"), (QStringList{"Антонов", "Борисов"}));
        EXPECT_FALSE(w->DBGrid2->isEnabled());
        EXPECT_FALSE(w->DateT->isEnabled());
    });
}

TEST_F(WorkWindowTest, AcceptanceMarkDrawnBoldGreenOrRed)
{
    auto f = start();
    loginAndRun(*f, QStringLiteral("57302614"), [&](TForm1* w) {
        w->FormActivate();
        auto& m = w->DBGrid2->model();
        const int ok = w->DBGrid2->columnIndex(QStringLiteral("ok"));
        ASSERT_EQ(m.rowCount(), 2);
        struct Case { int row; const char* mark; QColor colour; };
        for (const Case& c : {Case{0, "да", QColor(0, 128, 0)}, Case{1, "no", QColor(255, 0, 0)}}) {
            EXPECT_EQ(m.displayText(c.row, ok), QString::fromUtf8(c.mark));
            EXPECT_TRUE(m.data(m.index(c.row, ok), Qt::FontRole).value<QFont>().bold());
            EXPECT_EQ(m.data(m.index(c.row, ok), Qt::ForegroundRole).value<QColor>(), c.colour);
            EXPECT_FALSE(m.data(m.index(c.row, 0), Qt::FontRole).isValid());   // other columns drawn as usual
        }
        EXPECT_TRUE(w->DBGrid2->isColumnHidden(w->DBGrid2->columnIndex(QStringLiteral("prize"))));
        EXPECT_EQ(m.headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Фамилия И.О."));
        EXPECT_TRUE(m.headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    });
}

TEST_F(WorkWindowTest, DayOffTickFollowsThePickedDate)
{
    auto f = start();
    loginAndRun(*f, QStringLiteral("6342"), [&](TForm1* w) {
        w->DateT->setDate(nextDay(Qt::Saturday));
        emit w->DateT->closeUp();                                          // the calendar closes on a Saturday
        EXPECT_TRUE(w->CBox1->isChecked());
        EXPECT_TRUE(w->CBox1->font().bold());
        EXPECT_EQ(w->CBox1->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        w->DateT->setDate(monday);
        emit w->DateT->closeUp();
        EXPECT_FALSE(w->CBox1->isChecked());
        EXPECT_FALSE(w->CBox1->font().bold());
        EXPECT_EQ(gridColumn(w, "fio"), QStringList{"Борисов"});          // Monday's record
    });
}

TEST_F(WorkWindowTest, TypedDateTakesEffectOnEnterOnly)
{
    auto f = start();
    loginAndRun(*f, QStringLiteral("6342"), [&](TForm1* w) {
        w->FormActivate();
        w->DateT->setFocus();
        w->DateT->setDate(monday);                                         // as typed into the picker
        QTest::keyClick(w->DateT, Qt::Key_Tab);
        EXPECT_EQ(gridColumn(w, "fio").size(), 2) << "typing alone reloads nothing";
        QTest::keyClick(w->DateT, Qt::Key_Return);
        EXPECT_EQ(gridColumn(w, "fio"), QStringList{"Борисов"});
        EXPECT_EQ(f->dm().Smena3.paramByName(QStringLiteral("data")).value().toDateTime().date(), monday);
    });
}

TEST_F(WorkWindowTest, OvertimeShownAndButtonsRecoloured)
{
    auto f = start();
    loginAndRun(*f, QStringLiteral("6342"), [&](TForm1* w) {
        w->FormActivate();
        QTest::mouseClick(w->RadioButton4, Qt::LeftButton, {}, QPoint(8, w->RadioButton4->height() / 2));
        EXPECT_EQ(w->CurrentShift, 4);
        EXPECT_EQ(w->DBGrid2->query(), &f->dm().Smena4);
        EXPECT_EQ(gridColumn(w, "fio"), QStringList{"Антонов"});
        EXPECT_TRUE(w->RadioButton4->styleSheet().contains(QStringLiteral("#008000")));
        EXPECT_TRUE(w->RadioButton4->styleSheet().contains(QStringLiteral("bold")));
        for (QRadioButton* b : {w->RadioButton1, w->RadioButton2, w->RadioButton3})
            EXPECT_FALSE(b->styleSheet().contains(QStringLiteral("#008000")));
    });
}

TEST_F(WorkWindowTest, AfterADialogClosesTheDateIsTodayAgainWithTheSameShift)
{
    auto f = start();
    loginAndRun(*f, QStringLiteral("6342"), [&](TForm1* w) {
        w->activateWindow();
        QTest::mouseClick(w->RadioButton3, Qt::LeftButton, {}, QPoint(8, w->RadioButton3->height() / 2));
        w->DateT->setDate(monday);
        emit w->DateT->closeUp();
        QDialog other(w);
        script.then([](QDialog* d) { d->close(); });
        ui::showModal(&other);
        w->activateWindow();
        QTRY_COMPARE_WITH_TIMEOUT(w->DateT->date(), today, 2000);
        EXPECT_EQ(w->CurrentShift, 3);
        EXPECT_EQ(w->DBGrid2->query(), &f->dm().Smena3);
    });
}

TEST_F(WorkWindowTest, AMessageBoxOrAnotherProgramLeavesThePickedDateAlone)
{
    auto f = start();
    loginAndRun(*f, QStringLiteral("6342"), [&](TForm1* w) {
        w->activateWindow();
        QTRY_VERIFY_WITH_TIMEOUT(w->isActiveWindow(), 2000);
        w->DateT->setDate(monday);
        emit w->DateT->closeUp();
        ASSERT_EQ(gridColumn(w, "fio"), QStringList{"Борисов"});
        // a real message box over the window, closed by the user
        QMessageBox box(QMessageBox::Critical, QStringLiteral("Ошибка"), QStringLiteral("Ошибка"), QMessageBox::Ok, w);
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
        EXPECT_EQ(w->DateT->date(), monday);
        EXPECT_EQ(gridColumn(w, "fio"), QStringList{"Борисов"});
    });
}

TEST(Program, AnExceptionLeavingTheLoopIsShownAndEndsTheProgramWithOne)
{
    ui::Dialogs::Recorder rec;
    // no database at all: the start-up's own message, and the loop never runs
    const QStringList args = {QStringLiteral("no_such_database"), QStringLiteral("127.0.0.1:1")};
    bool looped = false;
    EXPECT_EQ(runProgram(args, [&] { looped = true; return 0; }), 1);
    EXPECT_FALSE(looped);
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].text, QStringLiteral("Подключение к БД отсутсвует!!!"));
}

TEST_F(WorkWindowTest, AnExceptionEscapingTheLoopIsShown)
{
    ui::Dialogs::Recorder rec;
    const int code = runProgram([&] { return start(); }, []() -> int { throw std::runtime_error("сбой в цикле сообщений"); });
    EXPECT_EQ(code, 1);
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].text, QStringLiteral("сбой в цикле сообщений"));
    EXPECT_EQ(rec.shown[0].caption, QStringLiteral("Ошибка"));
}

TEST_F(WorkWindowTest, ConnectionFailureEndsTheProgram)
{
    auto f = start(testing_support::connectionString(QStringLiteral("no_such_database")));
    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].text, QStringLiteral("Подключение к БД отсутсвует!!!"));
    EXPECT_EQ(rec.shown[0].caption, QStringLiteral("Ошибка!"));
    EXPECT_EQ(rec.shown[0].icon, ui::Icon::Stop);
    EXPECT_EQ(exits, std::vector<int>{1});
    EXPECT_TRUE(f->terminated());
    EXPECT_EQ(f->form23(), nullptr);
    EXPECT_FALSE(f->form1()->isVisible());
}

TEST_F(WorkWindowTest, VersionGateAtLogin)
{
    const BuildStamp build = currentBuildStamp();
    {   // a newer build raises the stored stamp silently and shows it in the caption
        exec(QStringLiteral("update accounts_dep.ver set d=20000101, t=0, delim=','"));
        auto f = start();
        f->form23()->FormActivate();
        EXPECT_EQ(f->form23()->windowTitle(), QStringLiteral("Авторизация (build: %1.%2)").arg(build.date).arg(build.time));
        EXPECT_EQ(scalarText(QStringLiteral("select d||'.'||t from accounts_dep.ver")), QStringLiteral("%1.%2").arg(build.date).arg(build.time));
        EXPECT_EQ(f->dm().DecimalDelimiter, QStringLiteral(","));
        EXPECT_TRUE(f->form1()->Timer1->isActive());
        EXPECT_EQ(f->form1()->Timer1->interval(), 30000);
        EXPECT_FALSE(f->form23()->Timer1->isActive());
        EXPECT_TRUE(rec.shown.empty());
        EXPECT_TRUE(exits.empty());
    }
    {   // an older build is stopped: message, the 5-second timer, the end
        exec(QStringLiteral("update accounts_dep.ver set d=%1, t=0").arg(build.date + 1));
        auto f = start();
        f->form1()->Timer1Timer();                                         // the 30-second check while working
        ASSERT_EQ(rec.shown.size(), 1u);
        EXPECT_EQ(rec.shown[0].text, QStringLiteral("Версия программы не соответсвует БД! Запустите программу через 5 мин."));
        EXPECT_EQ(rec.shown[0].caption, QStringLiteral("Ошибка"));
        EXPECT_TRUE(f->form23()->Timer1->isActive());
        EXPECT_EQ(f->form23()->Timer1->interval(), 5000);
        EXPECT_EQ(exits, std::vector<int>{2});
        EXPECT_EQ(scalarText(QStringLiteral("select d from accounts_dep.ver")), QString::number(build.date + 1)); // unchanged
    }
    exits.clear();
    {   // the 5-second timer ends the program even if nobody answers the message
        auto f = start();
        f->form23()->Timer1Timer();
        EXPECT_EQ(exits, std::vector<int>{2});
    }
}

} // namespace
