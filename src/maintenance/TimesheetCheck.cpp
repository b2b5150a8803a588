#include "TimesheetCheck.h"

#include "core/Forms.h"
#include "core/Unit6.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Widgets.h"
#include "core/Period.h"

#include <QApplication>
#include <QHeaderView>
#include <QTableWidgetItem>

namespace app {

namespace {

QString kindText(const CellDifference& d)
{
    if (!d.work) return QStringLiteral("Смена %1").arg(d.shift);
    QString kind = d.kind == 7777 ? QStringLiteral("хоз. работы") : d.kind == 7778 ? QStringLiteral("ср. сдельная") : QString::number(d.kind);
    return kind + (d.night ? QStringLiteral(", ночь") : QStringLiteral(", день"));
}

QString hoursText(const std::optional<qint64>& v) { return v ? QString::number(*v) : QStringLiteral("—"); }

// The wait cursor for the length of a scope, however it ends.
struct Waiting {
    Waiting() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~Waiting() { QApplication::restoreOverrideCursor(); }
};

} // namespace

TFormCheck::TFormCheck(Forms& f, QWidget* parent) : ui::Form(parent), forms(f)
{
    setupUi(this);
    ComboBox2->addItems(timesheetYears(QDate::currentDate()));
    Grid1->setColumnCount(7);
    Grid1->setHorizontalHeaderLabels({QStringLiteral("Работник"), QStringLiteral("Смена / вид"), QStringLiteral("Группа"),
                                      QStringLiteral("День"), QStringLiteral("В табеле"), QStringLiteral("По записям"),
                                      QStringLiteral("Записей")});
    Grid1->verticalHeader()->hide();
    Grid1->verticalHeader()->setDefaultSectionSize(22);
    Grid1->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    Grid1->setColumnWidth(1, 150);
    Grid1->setColumnWidth(2, 180);
    for (int col = 3; col < 7; ++col) Grid1->setColumnWidth(col, 80);
    Button2->setEnabled(false);

    ui::on(ComboBox1, &QComboBox::activated, this, [this] { Button1Click(); });
    ui::on(ComboBox2, &QComboBox::activated, this, [this] { Button1Click(); });
    ui::on(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    ui::on(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    ui::on(Button3, &QPushButton::clicked, this, [this] { reject(); });
}

void TFormCheck::choose(const QDate& date)
{
    ComboBox1->setCurrentIndex(date.month() - 1);
    ui::chooseYear(ComboBox2, timesheetYears(QDate::currentDate()), date.year());
    ui::runHandler([this] { Button1Click(); });
}

void TFormCheck::OpenFor(const QDate& date)
{
    choose(date);
    ui::showModal(this);
}

void TFormCheck::Button1Click()
{
    list({});   // a failing check must not leave the last month's list to be repaired
    Label3->setText(QStringLiteral("Проверка…"));
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    Waiting waiting;
    list(checkTimesheet(forms.dm().ADO_DB, month(), year()));
}

void TFormCheck::Button2Click()
{
    if (found_.empty()) return;
    if (!ui::Dialogs::ask(QStringLiteral("Переписать по записям ячеек табеля: %1?").arg(found_.size()), QStringLiteral("Исправление")))
        return;
    int written = 0;
    {
        Waiting waiting;
        written = repairTimesheet(forms.dm().ADO_DB, month(), year());
        list(checkTimesheet(forms.dm().ADO_DB, month(), year()));
    }
    ui::Dialogs::show(QStringLiteral("Исправлено ячеек табеля: %1.").arg(written), QStringLiteral("Проверка табеля"), ui::Icon::Information);
}

void TFormCheck::list(std::vector<CellDifference> found)
{
    found_ = std::move(found);
    Grid1->setRowCount(int(found_.size()));
    for (int r = 0; r < int(found_.size()); ++r) {
        const CellDifference& d = found_[r];
        const QString worker = d.name.isEmpty() ? QStringLiteral("№ %1").arg(d.worker) : d.name;
        const QString group = d.work ? (d.groupName.isEmpty() ? QString::number(d.group) : d.groupName) : QString();
        const QString cells[] = {worker, kindText(d), group, QString::number(d.day),
                                 d.rowMissing ? QStringLiteral("нет строки") : hoursText(d.cell), hoursText(d.hours),
                                 QString::number(d.records)};
        for (int col = 0; col < 7; ++col) {
            auto* item = new QTableWidgetItem(cells[col]);
            if (col >= 3) item->setTextAlignment(Qt::AlignCenter);
            Grid1->setItem(r, col, item);
        }
    }
    Label3->setText(found_.empty() ? QStringLiteral("Расхождений нет: табель месяца сходится с записями.")
                                   : QStringLiteral("Расхождений: %1.").arg(found_.size()));
    Button2->setEnabled(!found_.empty());
}

} // namespace app
