// The import from the work window's hidden menu item "Импорт".
#include "LegacyFixture.h"
#include "app/WorkWindow.h"
#include "desktop/Desktop.h"
#include "platform/ui/Dialogs.h"
#include "support/TestDb.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

using testing_support::DbTest;
using testing_support::LegacyDatabase;

namespace {

class ImportCommandTest : public DbTest {
protected:
    void TearDown() override
    {
        desktop.reset();
        qunsetenv("ORBIS_SHOW_IMPORT");
        DbTest::TearDown();
    }
    // The program as the administrator after login: the import is the administrator's alone.
    app::WorkWindow* start(app::Role role = app::Role::Administrator)
    {
        desktop = std::make_unique<app::Desktop>(conn.connectionString(), [](int) {});
        desktop->session().role = role;
        desktop->window<app::WorkWindow>()->loginAs(role);
        return desktop->window<app::WorkWindow>();
    }

    LegacyDatabase legacy;
    ui::Dialogs::Recorder rec;
    std::unique_ptr<app::Desktop> desktop;
};

TEST_F(ImportCommandTest, TheMenuItemIsShownOnlyWhenTheMaintainerAsks)
{
    for (const auto& [value, shown] : std::vector<std::pair<const char*, bool>>{{nullptr, false}, {"0", false}, {"1", true}}) {
        SCOPED_TRACE(value ? value : "unset");
        if (value) qputenv("ORBIS_SHOW_IMPORT", value);
        else qunsetenv("ORBIS_SHOW_IMPORT");
        EXPECT_EQ(start()->importAction->isVisible(), shown);
        desktop.reset();
    }
    // the import rewrites the whole pay history: no other role gets it, whatever the environment says
    qputenv("ORBIS_SHOW_IMPORT", "1");
    legacy.fillSmallPlant();
    for (app::Role role : {app::Role::Analyst, app::Role::Foreman, app::Role::Warehouse}) {
        app::WorkWindow* w = start(role);
        EXPECT_FALSE(w->importAction->isVisible()) << int(role);
        w->importLegacy();
        EXPECT_EQ(scalarInt("select count(*) from accounts_dep.smena"), 0) << "not even when called";
        desktop.reset();
    }
}

TEST_F(ImportCommandTest, ImportShowsItsProgressAndKeepsTheUserOut)
{
    legacy.fillSmallPlant();
    legacy.exec(QStringLiteral("DELETE FROM smena"));
    legacy.generateShiftRecords(6000);
    app::WorkWindow* w = start();
    int closed = 0;
    QObject::connect(w, &QDialog::rejected, [&] { ++closed; });
    QStringList seen;
    bool labelShown = false;
    // looks in at every progress, inside the import; half-way through the shift records (the copy
    // holds the connection) the user presses "Выход" and Esc and comes back to the window, which
    // must neither close nor reload its lists on the busy connection
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (seen.isEmpty() || seen.last() != w->progressLabel->text()) seen << w->progressLabel->text();
        labelShown = labelShown || !w->progressLabel->isHidden();
        if (w->progressLabel->text() == u"smena: 5000 из 6000 записей") {
            QTest::mouseClick(w->exitButton, Qt::LeftButton);
            QTest::keyClick(w, Qt::Key_Escape);
            QEvent activate(QEvent::WindowActivate);
            QApplication::sendEvent(w, &activate);
        }
    });
    probe.start();
    ASSERT_TRUE(w->versionTimer->isActive());
    w->importAction->trigger();
    probe.stop();

    EXPECT_TRUE(rec.shown.empty()) << rec.texts().toStdString();
    EXPECT_TRUE(labelShown);
    EXPECT_EQ(seen.value(0), "H_TABEL: 2 из 2 записей");
    EXPECT_TRUE(seen.contains("smena: 5000 из 6000 записей")) << seen.join(u'|').toStdString();
    EXPECT_EQ(w->progressLabel->text(), "smena: 6000 из 6000 записей");
    EXPECT_TRUE(w->progressLabel->isHidden());
    EXPECT_EQ(closed, 0);
    EXPECT_TRUE(w->versionTimer->isActive()); // the version gate runs again
    EXPECT_EQ(scalarInt("select count(*) from accounts_dep.smena"), 6000);
}

TEST_F(ImportCommandTest, AFailureIsShownAndChangesNothing)
{
    legacy.fillSmallPlant();
    legacy.exec(QStringLiteral("UPDATE smena SET ok = 'принят' WHERE ID = 103"));
    app::WorkWindow* w = start();
    w->importAction->trigger();

    ASSERT_EQ(rec.shown.size(), 1u);
    EXPECT_EQ(rec.shown[0].caption, "Ошибка");
    EXPECT_EQ(rec.shown[0].icon, ui::Icon::Stop);
    EXPECT_TRUE(rec.shown[0].text.contains("Таблица smena, запись 3 из 3 (ID 103)")) << rec.shown[0].text.toStdString();
    EXPECT_EQ(scalarInt("select count(*) from accounts_dep.h_tabel"), 0);
    EXPECT_EQ(scalarInt("select count(*) from accounts_dep.smena"), 0);
    EXPECT_TRUE(w->progressLabel->isHidden());
    // the program's connection is usable again
    EXPECT_NO_THROW(w->refresh());
}

} // namespace
