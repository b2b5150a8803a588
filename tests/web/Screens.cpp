// Not a test: takes the pictures of the shop-floor pages for docs/ with the headless browser from
// the running server on the demo plant, at a 10-inch tablet's size and a phone's.
//   ORBIS_SCREENS_DIR=docs build/tests/web_screens      (./test's environment: ORBIS_TEST_PGHOST ...)
#include "web/ShopFloorFixture.h"

#include <QDir>
#include <QFile>

namespace testing_support {
namespace {

// Adds to the shop-floor fixture one step: writing the browser's current picture to a file.
class WebScreens : public ShopFloorTest {
protected:
    // Files go into ORBIS_SCREENS_DIR, or into docs relative to the working folder when it is
    // unset. A file that cannot be opened fails the test, and the ASSERT returns from save without
    // writing.
    void save(const QString& name)
    {
        QTest::qWait(300); // the last answer drawn
        QFile f(QDir(qEnvironmentVariable("ORBIS_SCREENS_DIR", QStringLiteral("docs"))).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << f.fileName().toStdString();
        f.write(browser->screenshot());
    }
};

TEST_F(WebScreens, Pages)
{
    // Takes the latest date that has a first shift, so the shift page opened below has records to
    // show.
    const QDate day =
        QDate::fromString(scalarText(QStringLiteral("select max(data)::text from accounts_dep.smena where smena = 1")), Qt::ISODate);
    const QString foreman = account(QStringLiteral("orbis_foreman"));
    // Tied to worker 1, so that the month page has days for this login.
    const QString worker = account(QStringLiteral("orbis_worker"), 1);
    // Runs the same pages at 800×1280 for the tablet and 360×740 for the phone.
    for (const auto& [size, w, h] : {std::tuple{QStringLiteral("tablet"), 800, 1280}, std::tuple{QStringLiteral("phone"), 360, 740}}) {
        // Drops the worker's session from the previous size, so the login page is shown rather
        // than passed by.
        browser->deleteCookies();
        browser->emulate(w, h, true);
        browser->go(base + QStringLiteral("/login"));
        browser->type(QStringLiteral("#login"), foreman);
        // Taken with the login typed but no password yet.
        save(QStringLiteral("web-login-%1.png").arg(size));
        logIn(foreman);
        // Setting the value alone does not reload the list, so a change event is dispatched as
        // well.
        browser->script(
            QStringLiteral("const d = document.getElementById('date'); d.value = arguments[0]; d.dispatchEvent(new Event('change'));"),
            {day.toString(Qt::ISODate)});
        browser->waitFor(QStringLiteral("return document.querySelectorAll('#records .card').length > 0"));
        save(QStringLiteral("web-shift-%1.png").arg(size));
        browser->click(QStringLiteral("#add"));
        browser->type(QStringLiteral("#worker"), QStringLiteral("Ив"));
        // Typing narrows the choices, and the click takes the first one left.
        browser->click(QStringLiteral("#worker-choices li"));
        browser->type(QStringLiteral("#operation"), QStringLiteral("сварка"));
        browser->waitFor(QStringLiteral("return document.querySelectorAll('#operation-choices li').length > 0"));
        save(QStringLiteral("web-operation-%1.png").arg(size));
        browser->click(QStringLiteral("#operation-choices li"));
        // The price fills in from the chosen operation, and the quantity is typed only after that.
        browser->waitFor(QStringLiteral("return document.getElementById('price').value !== ''"));
        browser->type(QStringLiteral("#quantity"), QStringLiteral("12"));
        // The field already holds a value, so it is cleared before typing.
        browser->clear(QStringLiteral("#hours"));
        browser->type(QStringLiteral("#hours"), QStringLiteral("4"));
        browser->script(QStringLiteral("document.getElementById('entry').scrollIntoView()"));
        save(QStringLiteral("web-record-%1.png").arg(size));
        browser->click(QStringLiteral("#cancel")); // the draft goes: the next login opens no form
        // Ends the foreman's session so that the worker's login goes through.
        browser->deleteCookies();
        logIn(worker);
        browser->waitFor(QStringLiteral("return document.querySelectorAll('#days .card').length > 0"));
        save(QStringLiteral("web-month-%1.png").arg(size));
    }
    // The browser is shared by the whole suite, so later tests get a desktop size back rather than
    // the phone's.
    browser->emulate(1280, 900, false);
}

} // namespace
} // namespace testing_support
