/*
 * Builds a dialog with a four-column table whose rows all have one fixed height, and two buttons
 * that end its modal run: Исправить rejects, Оставить как есть accepts. keepAsTheyAre fills the
 * table with one row per warning, shows the dialog modally and reports whether the clerk chose to
 * keep the days. An empty list returns true without showing anything.
 */
#include "T13WarningsDialog.h"

#include "desktop/Desktop.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"

#include <QHeaderView>

namespace app {

// Made when first asked for (desktop/Desktop.h).
static const WindowRegistration<T13WarningsDialog> registration;

T13WarningsDialog::T13WarningsDialog(Desktop&, QWidget* parent) : ui::Window(parent)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    warningsTable->setColumnCount(4);
    warningsTable->setHorizontalHeaderLabels(
        {QStringLiteral("Таб. №"), QStringLiteral("Работник"), QStringLiteral("День"), QStringLiteral("Что проверить")});
    warningsTable->verticalHeader()->hide();
    // a warning a line: rows measured one by one (a month may bring a thousand) were measured
    // before the table had its width, and came out three lines tall
    warningsTable->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // One text line plus 8 pixels of padding, set once, so no row is ever measured on its own.
    warningsTable->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    warningsTable->horizontalHeader()->setStretchLastSection(true);
    warningsTable->setColumnWidth(0, 70);
    warningsTable->setColumnWidth(1, 260);
    warningsTable->setColumnWidth(2, 50);
    // keepAsTheyAre tests only for Accepted, so any other outcome of the modal run reads as fix.
    ui::on(fixButton, &QPushButton::clicked, this, [this] { reject(); });
    ui::on(keepButton, &QPushButton::clicked, this, [this] { accept(); });
}

bool T13WarningsDialog::keepAsTheyAre(const std::vector<T13Warning>& warnings, const QString& month)
{
    if (warnings.empty()) return true;
    introLabel->setText(QStringLiteral("В табеле за %1 есть дни, которые стоит проверить перед подписью (%2). "
                                       "«Исправить» — вернуться и исправить записи или неявки, «Оставить как есть» — продолжить с ними.")
                            .arg(month)
                            .arg(warnings.size()));
    // The same dialog may be filled again: setRowCount trims or extends the old rows to this
    // count, and the loop below replaces every cell in them.
    warningsTable->setRowCount(int(warnings.size()));
    for (int r = 0; r < int(warnings.size()); ++r) {
        const T13Warning& w = warnings[size_t(r)];
        const QString cells[] = {w.personnelNumber, w.name, QString::number(w.day), w.text};
        for (int c = 0; c < 4; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            // Personnel number and day are centred; name and text keep the default alignment.
            if (c == 0 || c == 2) item->setTextAlignment(Qt::AlignCenter);
            warningsTable->setItem(r, c, item);
        }
    }
    // Starts with the first row selected and the focus on Исправить rather than on keep.
    warningsTable->setCurrentCell(0, 0);
    fixButton->setFocus();
    return ui::showModal(this) == QDialog::Accepted;
}

} // namespace app
