#include "AbsencesWindow.h"

#include "AbsenceCard.h"
#include "core/DataModule.h"
#include "core/Period.h"
#include "desktop/Desktop.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Widgets.h"

#include <QHeaderView>
#include <QTableWidgetItem>
#include <algorithm>

namespace app {

// Made when first asked for (desktop/Desktop.h).
static const WindowRegistration<AbsencesWindow> registration;

namespace {

QString dateText(const QDate& d) { return d.toString(QStringLiteral("dd.MM.yyyy")); }

} // namespace

AbsencesWindow::AbsencesWindow(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    yearBox->addItems(timesheetYears(QDate::currentDate()));
    absencesTable->setColumnCount(6);
    absencesTable->setHorizontalHeaderLabels({QStringLiteral("Рабочий"), QStringLiteral("Код"), QStringLiteral("С"), QStringLiteral("По"),
                                              QStringLiteral("Дней в месяце"), QStringLiteral("Примечание")});
    absencesTable->verticalHeader()->hide();
    absencesTable->verticalHeader()->setDefaultSectionSize(22);
    absencesTable->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    absencesTable->horizontalHeader()->setSectionResizeMode(5, QHeaderView::Stretch);
    absencesTable->setColumnWidth(1, 70);
    for (int col = 2; col < 4; ++col) absencesTable->setColumnWidth(col, 100);
    absencesTable->setColumnWidth(4, 120); // "Дней в месяце" whole

    ui::on(monthBox, &QComboBox::activated, this, [this] { monthChosen(); });
    ui::on(yearBox, &QComboBox::activated, this, [this] { monthChosen(); });
    ui::on(absencesTable, &QTableWidget::activated, this, [this] { change(); });
    ui::on(addButton, &QPushButton::clicked, this, [this] { add(); });
    ui::on(changeButton, &QPushButton::clicked, this, [this] { change(); });
    ui::on(deleteButton, &QPushButton::clicked, this, [this] { remove(); });
    ui::on(exitButton, &QPushButton::clicked, this, [this] { reject(); });
}

void AbsencesWindow::openFor(const QDate& date)
{
    monthBox->setCurrentIndex(date.month() - 1);
    ui::chooseYear(yearBox, timesheetYears(QDate::currentDate()), date.year());
    monthChosen();
    absencesTable->setFocus();
    ui::showModal(this);
}

void AbsencesWindow::monthChosen() { readMonth(0); }

void AbsencesWindow::readMonth(qint64 current)
{
    absences_ = monthAbsences(desktop.dm().connection, month(), year());
    absencesTable->setRowCount(int(absences_.size()));
    int chosen = absences_.empty() ? -1 : 0;
    for (int r = 0; r < int(absences_.size()); ++r) {
        const Absence& a = absences_[size_t(r)];
        const int inMonth = absenceDaysInMonth(a, month(), year(), desktop.dm().calendar);
        const QString cells[] = {a.workerName.isEmpty() ? QStringLiteral("№ %1").arg(a.worker) : a.workerName,
                                 a.letter,
                                 dateText(a.from),
                                 dateText(a.to),
                                 QString::number(inMonth),
                                 a.note};
        for (int col = 0; col < 6; ++col) {
            auto* item = new QTableWidgetItem(cells[col]);
            if (col >= 1 && col <= 4) item->setTextAlignment(Qt::AlignCenter);
            absencesTable->setItem(r, col, item);
        }
        if (a.id == current) chosen = r;
    }
    if (chosen >= 0) absencesTable->setCurrentCell(chosen, 0);
    const QString monthName = monthBox->currentText().toLower(); // "за ноябрь 2026 г."
    summaryLabel->setText(absences_.empty() ? QStringLiteral("Неявок за %1 %2 г. нет.").arg(monthName).arg(year())
                                            : QStringLiteral("Неявок за %1 %2 г.: %3.").arg(monthName).arg(year()).arg(absences_.size()));
    changeButton->setEnabled(!absences_.empty());
    deleteButton->setEnabled(!absences_.empty());
}

const Absence* AbsencesWindow::currentAbsence() const
{
    const int r = absencesTable->currentRow();
    return r >= 0 && r < int(absences_.size()) ? &absences_[size_t(r)] : nullptr;
}

void AbsencesWindow::add()
{
    Absence a;
    const QDate first(year(), month(), 1);
    const QDate today = QDate::currentDate();
    a.from = a.to = today.year() == year() && today.month() == month() ? today : first;
    AbsenceCard* card = desktop.window<AbsenceCard>();
    if (card->openFor(a)) readMonth(card->absence.id);
}

void AbsencesWindow::change()
{
    const Absence* a = currentAbsence();
    if (!a) return;
    AbsenceCard* card = desktop.window<AbsenceCard>();
    if (card->openFor(*a)) readMonth(card->absence.id);
}

void AbsencesWindow::remove()
{
    const Absence* a = currentAbsence();
    if (!a) return;
    if (!ui::Dialogs::ask(
            QStringLiteral("Удалить неявку %1 (%2) с %3 по %4?").arg(a->letter, a->workerName, dateText(a->from), dateText(a->to))))
        return;
    deleteAbsence(desktop.dm().connection, a->id);
    readMonth(0);
}

} // namespace app
