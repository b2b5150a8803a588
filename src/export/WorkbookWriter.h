#pragma once
// The program's spreadsheet exports: a new workbook is filled cell by cell, unseen, then shown.
// Showing saves the workbook as a new .xlsx file in the exports folder and hands it to the
// desktop's spreadsheet program (sheet/Desktop.h); the program never changes that file again.
//
// Every failure is said in a stop box with OK through ui::Dialogs, in the words of
// workbook_messages, and answered false; the caller decides whether to go on.
#include <QString>

#include <memory>

class QAbstractButton;
class QObject;

namespace sheet {
class Workbook;
}

namespace app {

// What the user reads when an export fails.
namespace workbook_messages {
inline const QString kCannotStart = QStringLiteral("Невозможно открыть Microsoft Excel."); // the spreadsheet program does not start
inline const QString kCannotOpenFile = QStringLiteral("Ошибка открытия файла Microsoft Excel."); // no workbook can be saved
inline const QString kCaption = QStringLiteral("Ошибка"); // the caption of the two above
inline const QString kNoWorkbookCaption = QStringLiteral("Ошибочный номер листа Microsoft Excel"); // a cell written before open()
inline const QString kBadCellCaption = QStringLiteral("Ошибка Microsoft Excel"); // a cell the sheet cannot hold
// The text of a cell that cannot be written, on the one sheet an export writes.
QString cellError(int column, int row);
} // namespace workbook_messages

// How a cell is written besides its value.
struct CellFormat {
    bool asText = false; // the text format "@": the cell stays text even when it reads as a number
    bool autoFit = false; // the column as wide as its widest text
    bool bold = false; // bold, or not bold
};

// One export's workbook, on the one sheet it writes. A window may keep one for the life of the
// process or make one per export; open() starts a new workbook each time.
class WorkbookWriter {
public:
    WorkbookWriter();
    ~WorkbookWriter();
    WorkbookWriter(WorkbookWriter&&) noexcept;
    WorkbookWriter& operator=(WorkbookWriter&&) noexcept;

    // Starts a new workbook, dropping the one it had. false, with kCannotOpenFile, when the exports
    // folder cannot be made or written (checked now, so that no one fills a workbook that cannot be
    // saved); the writer then keeps what it had.
    [[nodiscard]] bool open();
    bool isOpen() const { return workbook_ != nullptr; }

    // Writes the text into the cell (column and row from 1) with the format. Empty text: nothing is
    // written or formatted, true. Before open(): cellError with kNoWorkbookCaption, false. A cell
    // outside the sheet or a text longer than a cell holds: cellError with kBadCellCaption, false.
    bool write(int column, int row, const QString& text, CellFormat format);
    // The value alone: the cell keeps its format and boldness. The same answers.
    bool write(int column, int row, const QString& text);

    // Saves the workbook as a new file in the exports folder and opens it in the spreadsheet
    // program. Shown again without new cells in between, nothing more happens; with new cells, the
    // workbook is saved as yet another new file. A file that cannot be saved: kCannotOpenFile and
    // nothing left behind; a spreadsheet program that cannot be started: kCannotStart (the file
    // stays in the folder); both false. Before open(): nothing, true.
    bool show();

    // Names the workbook's file. Without a name the file takes the title of the window that is
    // active when the workbook is shown (the window whose export button was pressed).
    void setName(const QString& name) { name_ = name; }
    const QString& name() const { return name_; }

    // The workbook being written; nullptr before open().
    sheet::Workbook* workbook() const { return workbook_.get(); }
    // The file the last show() saved and opened; empty before.
    const QString& shownFile() const { return shownFile_; }

private:
    std::unique_ptr<sheet::Workbook> workbook_;
    QString name_;
    QString shownFile_;
    bool changedSinceShown_ = false;
};

// An export's progress on its button: "Excel (k из N)".
//
// step() repaints the window after each row. Clicks and keys that arrive meanwhile are thrown
// away rather than merely held back: held-back input would run after the export, so a second
// click on the export button would start the whole export again and a click elsewhere would act
// on a window the user saw as busy. Between steps nothing is swallowed, so a message box about a
// failed cell can be answered.
class ExportProgress {
public:
    // "Excel (0 из N)"
    ExportProgress(QAbstractButton* button, int total);
    // "Excel (0 из <total>)", for exports that do not know their length ("...").
    ExportProgress(QAbstractButton* button, const QString& total);
    ~ExportProgress();
    ExportProgress(const ExportProgress&) = delete;
    ExportProgress& operator=(const ExportProgress&) = delete;

    // "Excel (k из N)" and the window painted.
    void step(int written);

    static QString caption(int written, const QString& total);

private:
    QAbstractButton* button_;
    QString total_;
    std::unique_ptr<QObject> inputFilter_;
};

} // namespace app
