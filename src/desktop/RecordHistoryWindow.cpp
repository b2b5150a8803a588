#include "desktop/RecordHistoryWindow.h"

#include "core/Access.h"
#include "core/DataModule.h"
#include "core/Undo.h"
#include "desktop/Desktop.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"

#include <QHeaderView>
#include <QTimer>
#include <QLocale>

namespace app {

static const WindowRegistration<RecordHistoryWindow> registration;

RecordHistoryWindow::RecordHistoryWindow(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    historyTable->setColumnCount(6);
    historyTable->setHorizontalHeaderLabels({QStringLiteral("Когда"), QStringLiteral("Кто"), QStringLiteral("Рабочее место"),
                                             QStringLiteral("Адрес"), QStringLiteral("Что сделано"), QStringLiteral("Изменения")});
    historyTable->verticalHeader()->hide();
    historyTable->horizontalHeader()->setStretchLastSection(true);
    for (int c : {0, 1, 2, 3, 4}) historyTable->horizontalHeader()->setSectionResizeMode(c, QHeaderView::ResizeToContents);
    // the rows as high as their wrapped changes at the width the changes are given
    ui::on(historyTable->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { historyTable->resizeRowsToContents(); });
    ui::on(closeButton, &QPushButton::clicked, this, [this] { accept(); });
    ui::on(undoButton, &QPushButton::clicked, this, [this] { undoChosen(); });
    ui::on(historyTable, &QTableWidget::currentCellChanged, this, [this] { choiceMoved(); });
}

void RecordHistoryWindow::fill(const QString& table, qint64 id, const QString& what)
{
    table_ = table;
    id_ = id;
    what_ = what;
    recordLabel->setText(what);
    rows_ = recordHistory(desktop.dm().connection, table, id);
    const std::vector<TrailRow>& rows = rows_;
    historyTable->setRowCount(int(rows.size()));
    const QLocale locale;
    for (int r = 0; r < int(rows.size()); ++r) {
        const TrailRow& t = rows[size_t(r)];
        const QStringList cells = {locale.toString(t.at, QStringLiteral("dd.MM.yyyy HH:mm:ss")),
                                   t.login,
                                   t.workstation,
                                   t.client,
                                   trailActionText(t),
                                   trailChangesText(t)};
        for (int c = 0; c < cells.size(); ++c) historyTable->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    if (rows.empty()) {
        historyTable->setRowCount(1);
        historyTable->setItem(0, 5, new QTableWidgetItem(QStringLiteral("Изменений этой записи не записано.")));
    }
    historyTable->resizeRowsToContents();
    // undoing is the administrator's (and the server's rule): the others do not see the button
    undoButton->setVisible(desktop.session().role == Role::Administrator);
    if (!rows.empty()) historyTable->setCurrentCell(int(rows.size()) - 1, 0);
    choiceMoved();
}

const TrailRow* RecordHistoryWindow::chosen() const
{
    const int r = historyTable->currentRow();
    return r >= 0 && r < int(rows_.size()) ? &rows_[size_t(r)] : nullptr;
}

void RecordHistoryWindow::choiceMoved()
{
    const TrailRow* c = chosen();
    undoButton->setEnabled(c && undoable(*c));
}

void RecordHistoryWindow::undoChosen()
{
    const TrailRow* c = chosen();
    if (!c || !undoable(*c)) return;
    if (ui::Dialogs::show(undoQuestion(*c), QStringLiteral("Вернуть"), ui::Icon::Question, ui::Buttons::YesNo) != ui::Answer::Yes) return;
    const UndoResult r = undoChange(desktop.dm().connection, *c);
    if (r.outcome != UndoOutcome::Done) ui::Dialogs::show(r.message, QStringLiteral("Вернуть"), ui::Icon::Stop);
    fill(table_, id_, what_);
}

void RecordHistoryWindow::openFor(const QString& table, qint64 id, const QString& what)
{
    fill(table, id, what);
    ui::showModal(this);
}

void RecordHistoryWindow::showEvent(QShowEvent* e)
{
    ui::Window::showEvent(e);
    QTimer::singleShot(0, this, [this] { historyTable->resizeRowsToContents(); });
}

} // namespace app
