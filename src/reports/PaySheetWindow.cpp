#include "PaySheetWindow.h"

#include "PaySheet.h"
#include "desktop/Desktop.h"
#include "core/ClosedMonths.h"
#include "desktop/StandbyNote.h"
#include "core/Period.h"
#include "core/DataModule.h"
#include "platform/db/Format.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Widgets.h"

namespace app {

// Its place in the start-up order (desktop/Desktop.h).
static const WindowRegistration<PaySheetWindow> registration(290);

PaySheetWindow::PaySheetWindow(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    yearBox->addItems(timesheetYears(QDate::currentDate()));
    payRows.setConnection(&desktop.dm().connection);
    readOnStandby(desktop.dm(), this, {&payRows});
    payRows.setSql(paySheetStatement());
    layOutPaySheet(report, payRows, &shownTitle_);

    ui::on(monthBox, &QComboBox::activated, this, [this] { summaryLabel->clear(); });
    ui::on(yearBox, &QComboBox::activated, this, [this] { summaryLabel->clear(); });
    ui::on(previewButton, &QPushButton::clicked, this, [this] { preview(); });
    ui::on(excelButton, &QPushButton::clicked, this, [this] { exportToExcel(); });
    ui::on(exitButton, &QPushButton::clicked, this, [this] { reject(); });
}

void PaySheetWindow::openFor(const QDate& today)
{
    const QDate last = today.addMonths(-1);
    monthBox->setCurrentIndex(last.month() - 1);
    ui::chooseYear(yearBox, timesheetYears(QDate::currentDate()), last.year());
    summaryLabel->clear();
    ui::showModal(this);
    payRows.close();
}

QString PaySheetWindow::title() const
{
    // a paid month's sheet says that its figures can no longer change
    const bool closed = monthClosed(desktop.dm().connection, year(), month());
    return QStringLiteral("Ведомость за %1 %2 г.%3").arg(monthBox->currentText()).arg(year()).arg(closed ? QStringLiteral(" (месяц закрыт)") : QString());
}

void PaySheetWindow::readMonth()
{
    ui::Hourglass wait;
    const QDate first(year(), month(), 1);
    payRows.close();
    setPayPeriod(payRows, first, first.addMonths(1));
    payRows.open();
    double total = 0, net = 0;
    for (int r = 0; r < payRows.recordCount(); ++r) {
        total += payRows.value(r, payRows.fieldIndex(QStringLiteral("total"))).toDouble();
        net += payRows.value(r, payRows.fieldIndex(QStringLiteral("net"))).toDouble();
    }
    summaryLabel->setText(QStringLiteral("Работников: %1, начислено: %2 (без р/к %3).")
                        .arg(payRows.recordCount())
                        .arg(db::formatMask(total, QStringLiteral("#0.00")), db::formatMask(net, QStringLiteral("#0.00"))));
}

void PaySheetWindow::prepareSheet()
{
    ui::Hourglass wait;
    shownTitle_ = title();
    report.title = shownTitle_;
    report.prepare();
}

void PaySheetWindow::preview()
{
    readMonth();
    prepareSheet();
    report.preview(this);
}

void PaySheetWindow::exportToExcel()
{
    readMonth();
    excel.setName(title());
    if (ExcelOpen(QString(), excel) == -1) return;
    ExcelSetVisible(false, excel);
    {
        ui::Hourglass wait;
        writePaySheet(*excel.workbook(), payRows, title());
    }
    ExcelSetVisible(true, excel);
}

} // namespace app
