#include "desktop/RecordHistoryWindow.h"

#include "core/DataModule.h"
#include "core/Trail.h"
#include "desktop/Desktop.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"

#include <QHeaderView>
#include <QTimer>
#include <QLocale>

namespace app {

static const WindowRegistration<RecordHistoryWindow> registration(300);   // its place in the start-up order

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
}

void RecordHistoryWindow::fill(const QString& table, qint64 id, const QString& what)
{
    recordLabel->setText(what);
    const std::vector<TrailRow> rows = recordHistory(desktop.dm().connection, table, id);
    historyTable->setRowCount(int(rows.size()));
    const QLocale locale;
    for (int r = 0; r < int(rows.size()); ++r) {
        const TrailRow& t = rows[size_t(r)];
        const QStringList cells = {locale.toString(t.at, QStringLiteral("dd.MM.yyyy HH:mm:ss")), t.login, t.workstation, t.client,
                                   trailActionText(t), trailChangesText(t)};
        for (int c = 0; c < cells.size(); ++c) historyTable->setItem(r, c, new QTableWidgetItem(cells[c]));
    }
    if (rows.empty()) {
        historyTable->setRowCount(1);
        historyTable->setItem(0, 5, new QTableWidgetItem(QStringLiteral("Изменений этой записи не записано.")));
    }
    historyTable->resizeRowsToContents();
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
