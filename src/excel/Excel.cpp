#include "excel/Excel.h"

#include "platform/db/Format.h"
#include "platform/sheet/Desktop.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QTemporaryFile>
#include <QWidget>

namespace app {

namespace {

const QString kCannotStart = QStringLiteral("Невозможно открыть Microsoft Excel.");
const QString kCannotOpenFile = QStringLiteral("Ошибка открытия файла Microsoft Excel.");

QString writeError(int sheet, int column, int row)
{
    return QStringLiteral("Ошибка при записи: лист %1, столбец %2, строка %3").arg(sheet).arg(column).arg(row);
}

// The exports folder, made and proved writable; empty when it is not.
QString writableExportsFolder()
{
    const QString folder = sheet::exportsFolder();
    if (folder.isEmpty()) return {};
    QTemporaryFile probe(folder + QStringLiteral("/.probe.XXXXXX"));
    return probe.open() ? folder : QString();
}

// -1 with the message for a cell that cannot be written; 1 when it was.
int reportCell(sheet::Status st, int sheetNo, int column, int row)
{
    switch (st) {
    case sheet::Status::Ok: return 1;
    case sheet::Status::NoSuchSheet: ui::Dialogs::error(writeError(sheetNo, column, row), QStringLiteral("Ошибочный номер листа Microsoft Excel")); return -1;
    case sheet::Status::OutOfRange:
    case sheet::Status::TextTooLong: break;
    }
    ui::Dialogs::error(writeError(sheetNo, column, row), QStringLiteral("Ошибка Microsoft Excel"));
    return -1;
}

// Throws away user input while a step repaints the window.
class InputFilter : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
            return true;
        case QEvent::Close: // the window's close box
            return event->spontaneous();
        default:
            return false;
        }
    }
};

} // namespace

ExcelHandle::ExcelHandle() = default;
ExcelHandle::~ExcelHandle() = default;
ExcelHandle::ExcelHandle(ExcelHandle&&) noexcept = default;
ExcelHandle& ExcelHandle::operator=(ExcelHandle&&) noexcept = default;

int ExcelOpen(const QString& path, ExcelHandle& handle)
{
    if (!path.isEmpty() || writableExportsFolder().isEmpty()) {
        ui::Dialogs::error(kCannotOpenFile);
        return -1;
    }
    // Numbers reach the workbook as our formatters write them.
    handle.workbook_ = std::make_unique<sheet::Workbook>(db::systemDecimalPoint());
    handle.shownFile_.clear();
    handle.changedSinceShown_ = true;
    return 1;
}

int ExcelSetVisible(bool flag, ExcelHandle& handle)
{
    if (!flag || handle.isEmpty() || !handle.changedSinceShown_) return 1;
    QString name = handle.name_;
    if (name.isEmpty())
        if (const QWidget* w = QApplication::activeWindow()) name = w->windowTitle();
    const QString folder = sheet::exportsFolder();
    const QString file = folder.isEmpty() ? QString() : handle.workbook_->saveNew(folder, sheet::fileStem(name));
    if (file.isEmpty()) {
        ui::Dialogs::error(kCannotOpenFile);
        return -1;
    }
    handle.shownFile_ = file;
    handle.changedSinceShown_ = false;
    if (!sheet::openInSpreadsheet(file)) {
        ui::Dialogs::error(kCannotStart);
        return -1;
    }
    return 1;
}

int ExcelWriteCell(int sheetNo, int column, int row, const QString& text, bool asText, bool autoFit, bool bold,
                   ExcelHandle& handle)
{
    if (text.isEmpty()) return 1;
    if (handle.isEmpty()) return reportCell(sheet::Status::NoSuchSheet, sheetNo, column, row);
    sheet::Workbook& wb = *handle.workbook_;
    sheet::Status st = wb.write(sheetNo, column, row, text, asText, bold);
    if (st == sheet::Status::Ok && autoFit) st = wb.autoFit(sheetNo, column);
    handle.changedSinceShown_ = true;
    return reportCell(st, sheetNo, column, row);
}

int ExcelWriteCell(int sheetNo, int column, int row, const QString& text, ExcelHandle& handle)
{
    if (text.isEmpty()) return 1;
    if (handle.isEmpty()) return reportCell(sheet::Status::NoSuchSheet, sheetNo, column, row);
    handle.changedSinceShown_ = true;
    return reportCell(handle.workbook_->write(sheetNo, column, row, text), sheetNo, column, row);
}

ExcelProgress::ExcelProgress(QAbstractButton* button, int total) : ExcelProgress(button, QString::number(total)) {}

ExcelProgress::ExcelProgress(QAbstractButton* button, const QString& total)
    : button_(button), total_(total), inputFilter_(std::make_unique<InputFilter>())
{
    if (button_) button_->setText(caption(0, total_));
}

ExcelProgress::~ExcelProgress() = default;

void ExcelProgress::step(int written)
{
    if (button_) button_->setText(caption(written, total_));
    QCoreApplication::instance()->installEventFilter(inputFilter_.get());
    QCoreApplication::processEvents();
    QCoreApplication::instance()->removeEventFilter(inputFilter_.get());
}

QString ExcelProgress::caption(int written, const QString& total)
{
    return QStringLiteral("Excel (%1 из %2)").arg(written).arg(total);
}

} // namespace app
