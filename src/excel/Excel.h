#pragma once
// The program's spreadsheet exports: a new workbook is filled cell by cell while the
// spreadsheet program is "hidden", then shown. Showing saves the workbook as a new .xlsx file in
// the exports folder and hands it to the desktop's spreadsheet program (sheet/Desktop.h); the
// program never changes that file again, as it never saved or closed the workbook it showed.
//
// Every message is a stop box with OK through ui::Dialogs.
#include <QString>

#include <memory>

class QAbstractButton;
class QObject;

namespace sheet {
class Workbook;
}

namespace app {

// The spreadsheet "application" a caller holds: empty until the first ExcelOpen, then the
// workbook being written. A window may keep one for the life of the process or make one per export.
class ExcelHandle {
public:
    ExcelHandle();
    ~ExcelHandle();
    ExcelHandle(ExcelHandle&&) noexcept;
    ExcelHandle& operator=(ExcelHandle&&) noexcept;

    bool isEmpty() const { return !workbook_; }

    // Names the workbook's file. Without a name the file takes the title of the window that is
    // active when the workbook is shown (the window whose "Excel" button was pressed).
    void setName(const QString& name) { name_ = name; }
    const QString& name() const { return name_; }

    // The workbook being written; nullptr for an empty handle.
    sheet::Workbook* workbook() const { return workbook_.get(); }
    // The file the last ExcelSetVisible(true) saved and opened; empty before.
    const QString& shownFile() const { return shownFile_; }

private:
    friend int ExcelOpen(const QString&, ExcelHandle&);
    friend int ExcelSetVisible(bool, ExcelHandle&);
    friend int ExcelWriteCell(int, int, int, const QString&, bool, bool, bool, ExcelHandle&);
    friend int ExcelWriteCell(int, int, int, const QString&, ExcelHandle&);

    std::unique_ptr<sheet::Workbook> workbook_;
    QString name_;
    QString shownFile_;
    bool changedSinceShown_ = false;
};

// Starts a new workbook on the handle, dropping the workbook it had; returns 1.
// -1 with "Ошибка открытия файла Microsoft Excel." (caption "Ошибка") when the exports folder
// cannot be made or written (checked now, so that no one fills a workbook that cannot be saved)
// or when `path` is not empty: workbooks are only written here, never read; the handle then
// keeps what it had.
int ExcelOpen(const QString& path, ExcelHandle& handle);

// true: saves the workbook as a new file in the exports folder and opens it in the spreadsheet
// program; returns 1. Shown again without new cells in between, nothing more happens; with new
// cells, the workbook is saved as yet another new file. A file that cannot be saved is reported
// as "Ошибка открытия файла Microsoft Excel." and leaves nothing behind; a spreadsheet program
// that cannot be started as "Невозможно открыть Microsoft Excel." (the file stays in the folder);
// both with the caption "Ошибка" and -1.
// false: nothing to do (the workbook is being filled unseen); returns 1. An empty handle: nothing, 1.
int ExcelSetVisible(bool flag, ExcelHandle& handle);

// Writes the text into the cell of the sheet (all numbers from 1). asText gives the cell the
// text format "@" (it then stays text even when it reads as a number); autoFit makes the column
// as wide as its widest text; bold sets the cell bold or not bold. Returns 1.
// Empty text: nothing is written or formatted, 1.
// An empty handle or a sheet that does not exist: "Ошибка при записи: лист S, столбец C, строка R"
// with the caption "Ошибочный номер листа Microsoft Excel", -1. A cell outside the sheet or a text
// longer than a cell holds: the same text with the caption "Ошибка Microsoft Excel", -1.
int ExcelWriteCell(int sheet, int column, int row, const QString& text, bool asText, bool autoFit, bool bold,
                   ExcelHandle& handle);
// The plain form: sets the value alone; the cell keeps its format and boldness.
int ExcelWriteCell(int sheet, int column, int row, const QString& text, ExcelHandle& handle);

// An export's progress on its button: "Excel (k из N)".
//
// step() repaints the window after each row. Clicks and keys that arrive meanwhile are thrown
// away rather than merely held back: held-back input would run after the export, so a second
// click on "Excel" would start the whole export again and a click elsewhere would act on a
// window the user saw as busy. Between steps nothing is swallowed, so a message box about a
// failed cell can be answered.
class ExcelProgress {
public:
    // "Excel (0 из N)"
    ExcelProgress(QAbstractButton* button, int total);
    // "Excel (0 из <total>)", for exports that do not know their length ("...").
    ExcelProgress(QAbstractButton* button, const QString& total);
    ~ExcelProgress();
    ExcelProgress(const ExcelProgress&) = delete;
    ExcelProgress& operator=(const ExcelProgress&) = delete;

    // "Excel (k из N)" and the window painted.
    void step(int written);

    static QString caption(int written, const QString& total);

private:
    QAbstractButton* button_;
    QString total_;
    std::unique_ptr<QObject> inputFilter_;
};

} // namespace app
