#include "Appearance.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <clocale>

namespace app {

namespace {
bool qtTextsInstalled = false;
}

void setUpApplication(QApplication& app)
{
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/orbis-tabel/orbis-tabel.svg")));
    QGuiApplication::setDesktopFileName(QStringLiteral("orbis-tabel"));

    // Qt sets the C library's locale from the environment; the database's numbers come as text
    // with a point and are read with strtod, so the numeric part stays "C" whatever the user's
    // language. Qt's own formatting (QLocale) still follows the user's locale.
    std::setlocale(LC_NUMERIC, "C");

    // The program speaks Russian whatever the locale: so do Qt's own dialogs and menus.
    static QTranslator* qtbase = nullptr;
    if (!qtbase) {
        auto* t = new QTranslator(&app);
        const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
        if (t->load(QStringLiteral("qtbase_ru"), dir) && QCoreApplication::installTranslator(t)) {
            qtbase = t;
            qtTextsInstalled = true;
        } else {
            delete t;
        }
    }
}

bool russianQtTexts() { return qtTextsInstalled; }

} // namespace app
