// The program's icon, Qt's texts in Russian and the numeric format of the C library.
#include "app/Appearance.h"
#include "support/RussianLocale.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QLibraryInfo>
#include <QPixmap>
#include <QTemporaryDir>
#include <QWidget>
#include <clocale>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

TEST(Appearance, EveryWindowGetsTheDrawnIcon)
{
    app::setUpApplication(*qApp);
    const QIcon icon = QApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    for (int size : {16, 32, 64, 256}) {
        const QImage image = icon.pixmap(size).toImage();
        ASSERT_FALSE(image.isNull()) << size;
        EXPECT_GE(image.width(), size) << "drawn at " << size << ", so scalable";
        EXPECT_NE(image.pixelColor(size / 2, size * 3 / 4).alpha(), 0) << size; // the clipboard
        EXPECT_EQ(image.pixelColor(0, 0).alpha(), 0) << size; // a transparent corner
    }
    QWidget window;
    EXPECT_EQ(window.windowIcon().cacheKey(), icon.cacheKey());
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("orbis-tabel"));
}

TEST(Appearance, QtDialogsSpeakRussian)
{
    const QString qm = QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ru.qm");
    if (!QFileInfo::exists(qm)) GTEST_SKIP() << "not on this machine: qt6-translations-l10n is not installed";
    app::setUpApplication(*qApp);
    app::setUpApplication(*qApp); // twice: one translator
    EXPECT_TRUE(app::russianQtTexts());
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
    EXPECT_EQ(QCoreApplication::translate("QPrintPreviewDialog", "Print Preview"), QStringLiteral("Просмотр печати"));
    EXPECT_EQ(QCoreApplication::translate("QWidgetTextControl", "&Copy"), QStringLiteral("&Копировать"));
}

// Under a Russian locale the C library reads "12.50" as 12 unless its numeric part stays "C":
// prices from the database would lose their kopecks.
TEST(Appearance, NumbersFromTheDatabaseKeepTheirFractionUnderARussianLocale)
{
    const QTemporaryDir locales;
    if (!testing_support::haveRussianLocale(locales.path()))
        GTEST_SKIP() << "not on this machine: no ru_RU locale, nor localedef to build one";
    ASSERT_TRUE(std::setlocale(LC_ALL, "ru_RU.UTF-8"));
    ASSERT_EQ(std::strtod("12.50", nullptr), 12.0); // the fault the set-up prevents
    app::setUpApplication(*qApp);
    EXPECT_EQ(std::strtod("12.50", nullptr), 12.5);
    EXPECT_EQ(std::strtod("0.01", nullptr), 0.01);
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    std::setlocale(LC_ALL, "C");
    qunsetenv("LOCPATH");
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
