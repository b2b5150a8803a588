#include "export/WorkbookWriter.h"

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

QString workbook_messages::cellError(int column, int row)
{
    return QStringLiteral("Ошибка при записи: лист 1, столбец %1, строка %2").arg(column).arg(row);
}

namespace {

using namespace workbook_messages;

// The exports folder, made and proved writable; empty when it is not.
QString writableExportsFolder()
{
    const QString folder = sheet::exportsFolder();
    if (folder.isEmpty()) return {};
    QTemporaryFile probe(folder + QStringLiteral("/.probe.XXXXXX"));
    return probe.open() ? folder : QString();
}

constexpr int kSheet = 1; // the one sheet an export writes

// true for a cell written; false with its message for one that was not.
bool written(sheet::Status status, int column, int row)
{
    switch (status) {
    case sheet::Status::Ok:
        return true;
    case sheet::Status::NoSuchSheet:
        ui::Dialogs::error(cellError(column, row), kNoWorkbookCaption);
        return false;
    case sheet::Status::OutOfRange:
    case sheet::Status::TextTooLong:
        break;
    }
    ui::Dialogs::error(cellError(column, row), kBadCellCaption);
    return false;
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

WorkbookWriter::WorkbookWriter() = default;
WorkbookWriter::~WorkbookWriter() = default;
WorkbookWriter::WorkbookWriter(WorkbookWriter&&) noexcept = default;
WorkbookWriter& WorkbookWriter::operator=(WorkbookWriter&&) noexcept = default;

bool WorkbookWriter::open()
{
    if (writableExportsFolder().isEmpty()) {
        ui::Dialogs::error(kCannotOpenFile, kCaption);
        return false;
    }
    // Numbers reach the workbook as our formatters write them.
    workbook_ = std::make_unique<sheet::Workbook>(db::systemDecimalPoint());
    shownFile_.clear();
    changedSinceShown_ = true;
    return true;
}

bool WorkbookWriter::show()
{
    if (!workbook_ || !changedSinceShown_) return true;
    QString name = name_;
    if (name.isEmpty())
        if (const QWidget* w = QApplication::activeWindow()) name = w->windowTitle();
    const QString folder = sheet::exportsFolder();
    const QString file = folder.isEmpty() ? QString() : workbook_->saveNew(folder, sheet::fileStem(name));
    if (file.isEmpty()) {
        ui::Dialogs::error(kCannotOpenFile, kCaption);
        return false;
    }
    shownFile_ = file;
    changedSinceShown_ = false;
    if (!sheet::openInSpreadsheet(file)) {
        ui::Dialogs::error(kCannotStart, kCaption);
        return false;
    }
    return true;
}

bool WorkbookWriter::write(int column, int row, const QString& text, CellFormat format)
{
    if (text.isEmpty()) return true;
    if (!workbook_) return written(sheet::Status::NoSuchSheet, column, row);
    sheet::Status st = workbook_->write(kSheet, column, row, text, format.asText, format.bold);
    if (st == sheet::Status::Ok && format.autoFit) st = workbook_->autoFit(kSheet, column);
    changedSinceShown_ = true;
    return written(st, column, row);
}

bool WorkbookWriter::write(int column, int row, const QString& text)
{
    if (text.isEmpty()) return true;
    if (!workbook_) return written(sheet::Status::NoSuchSheet, column, row);
    changedSinceShown_ = true;
    return written(workbook_->write(kSheet, column, row, text), column, row);
}

ExportProgress::ExportProgress(QAbstractButton* button, int total) : ExportProgress(button, QString::number(total)) {}

ExportProgress::ExportProgress(QAbstractButton* button, const QString& total)
    : button_(button), total_(total), inputFilter_(std::make_unique<InputFilter>())
{
    if (button_) button_->setText(caption(0, total_));
}

ExportProgress::~ExportProgress() = default;

void ExportProgress::step(int written)
{
    if (button_) button_->setText(caption(written, total_));
    QCoreApplication::instance()->installEventFilter(inputFilter_.get());
    QCoreApplication::processEvents();
    QCoreApplication::instance()->removeEventFilter(inputFilter_.get());
}

QString ExportProgress::caption(int written, const QString& total) { return QStringLiteral("Excel (%1 из %2)").arg(written).arg(total); }

} // namespace app
