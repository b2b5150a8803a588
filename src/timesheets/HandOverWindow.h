#pragma once
// HandOverWindow: "Табель → Передача в расчёт" (the administrator's). A closed month handed over to
// payroll as a file (core/PayrollHandOver.h): an .xlsx table or CSV (UTF-8 or Windows-1251), one row
// per worker and code, in the exports folder; the plant's pay codes of the works kept for every
// workstation; every hand-over of the month listed with who made it, when, its kind and its file's
// checksum. The window says before writing what stands in the way (an open month, a time sheet not
// issued or changed since) and when the month was reopened after a hand-over, so a corrective one is due.
#include "core/PayrollHandOver.h"
#include "ui_HandOverWindow.h"

#include "platform/ui/Window.h"

#include <QDate>

namespace app {

class Desktop;

class HandOverWindow : public ui::Window, public Ui::HandOverWindow {
    Q_OBJECT
public:
    HandOverWindow(Desktop& desktop, QWidget* parent = nullptr);

    // From the work window: the month before `today`'s, shown modally.
    void openFor(const QDate& today);

    int month() const { return monthBox->currentIndex() + 1; }
    int year() const { return yearBox->currentText().toInt(); }
    HandOverFormat format() const { return HandOverFormat(formatBox->currentIndex()); }

    void monthChosen(); // its state and its hand-overs
    void writeFile(); // "Записать файл"
    const QString& lastFile() const { return lastFile_; }

private:
    HandOverCodes typedCodes() const;
    Desktop& desktop;
    QString lastFile_;
};

} // namespace app
