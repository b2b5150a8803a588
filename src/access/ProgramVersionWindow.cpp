#include "access/ProgramVersionWindow.h"

#include "core/Access.h"
#include "core/Accounts.h"
#include "core/BuildStamp.h"
#include "core/DataModule.h"
#include "desktop/Desktop.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"

#include <QDate>
#include <QHeaderView>
#include <QLocale>
#include <QTime>

namespace app {

static const WindowRegistration<ProgramVersionWindow> registration;

QString buildStampText(int date, int time)
{
    const QDate d = QDate::fromString(QString::number(date), QStringLiteral("yyyyMMdd"));
    if (!d.isValid()) return QStringLiteral("нет");
    return d.toString(QStringLiteral("dd.MM.yyyy")) + u' ' + QTime(0, 0).addSecs(time).toString(QStringLiteral("HH:mm:ss"));
}

ProgramVersionWindow::ProgramVersionWindow(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    buildsTable->setColumnCount(4);
    buildsTable->setHorizontalHeaderLabels(
        {QStringLiteral("Сборка"), QStringLiteral("Последний вход"), QStringLiteral("Впервые"), QStringLiteral("Последний раз")});
    buildsTable->verticalHeader()->hide();
    buildsTable->horizontalHeader()->setStretchLastSection(true);
    for (int c : {0, 2}) buildsTable->setColumnWidth(c, 150);
    buildsTable->setColumnWidth(1, 140);
    ui::on(setButton, &QPushButton::clicked, this, [this] { setFromChosen(); });
    ui::on(exitButton, &QPushButton::clicked, this, [this] { reject(); });
}

void ProgramVersionWindow::open()
{
    refresh();
    ui::showModal(this);
}

void ProgramVersionWindow::refresh()
{
    db::Connection& c = desktop.dm().connection;
    const GateState g = readGateState(c);
    const BuildStamp self = currentBuildStamp();
    storedLabel->setText(QStringLiteral("База пускает сборки не старше %1: более старые закрываются при проверке версии.")
                             .arg(buildStampText(g.buildDate, g.buildTime)));
    thisLabel->setText(QStringLiteral("Эта сборка: %1.").arg(buildStampText(self.date, self.time)));
    // this build first, then the builds the logins ran
    std::vector<BuildSeen> rows = buildsSeen(c);
    if (std::none_of(rows.begin(), rows.end(), [&](const BuildSeen& b) { return b.date == self.date && b.time == self.time; }))
        rows.insert(rows.begin(), BuildSeen{self.date, self.time, desktop.session().login, {}, {}});
    buildsTable->setRowCount(int(rows.size()));
    const QLocale l;
    for (int r = 0; r < int(rows.size()); ++r) {
        const BuildSeen& b = rows[size_t(r)];
        const QStringList cells = {buildStampText(b.date, b.time), b.lastLogin,
                                   b.firstSeen.isValid() ? l.toString(b.firstSeen, QStringLiteral("dd.MM.yyyy HH:mm")) : QString(),
                                   b.lastSeen.isValid() ? l.toString(b.lastSeen, QStringLiteral("dd.MM.yyyy HH:mm")) : QString()};
        for (int col = 0; col < cells.size(); ++col) {
            auto* item = new QTableWidgetItem(cells[col]);
            if (col == 0) item->setData(Qt::UserRole, QVariantList{b.date, b.time});
            buildsTable->setItem(r, col, item);
        }
    }
    if (!rows.empty()) buildsTable->setCurrentCell(0, 0);
}

void ProgramVersionWindow::setFromChosen()
{
    const int row = buildsTable->currentRow();
    if (row < 0) return;
    const QVariantList stamp = buildsTable->item(row, 0)->data(Qt::UserRole).toList();
    if (!ui::Dialogs::ask(QStringLiteral("Пускать к базе сборки не старше %1? Рабочие места с более старой сборкой закроются при "
                                         "следующей проверке версии.")
                              .arg(buildStampText(stamp.value(0).toInt(), stamp.value(1).toInt())),
                          QStringLiteral("Версия программы")))
        return;
    setBuildStamp(desktop.dm().connection, stamp.value(0).toInt(), stamp.value(1).toInt());
    refresh();
}

} // namespace app
