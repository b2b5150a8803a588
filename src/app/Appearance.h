#pragma once
// What every window of the program shares before the first one is made: the icon, Qt's own texts in
// Russian and the number and date formats of the user's locale.
class QApplication;

namespace app {

// The icon, the desktop entry's name and Qt's Russian translations (print preview, file and print
// dialogs, calendars, edit boxes' context menus). The C library keeps the "C" numeric format, so
// numbers read from the database ("12.50") are never cut at the point under a Russian locale.
// Nothing here is required: a missing translation or locale leaves Qt's defaults.
void setUpApplication(QApplication& app);

// Whether Qt's Russian translations were found and installed by setUpApplication.
bool russianQtTexts();

} // namespace app
