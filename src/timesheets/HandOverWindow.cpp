#include "HandOverWindow.h"

#include "core/DataModule.h"
#include "core/Period.h"
#include "core/T13.h"
#include "desktop/Desktop.h"
#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Format.h"
#include "platform/sheet/Desktop.h"
#include "platform/sheet/Workbook.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Widgets.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QSaveFile>

namespace app {

// Made when first asked for (desktop/Desktop.h).
static const WindowRegistration<HandOverWindow> registration;

namespace {

// A new file "<stem>.csv" in the folder, or "<stem> (2).csv", …; written whole or not at all.
QString saveNewFile(const QString& folder, const QString& stem, const QByteArray& bytes, QString* error)
{
    for (int n = 1; n < 1000; ++n) {
        const QString path = QDir(folder).filePath(n == 1 ? stem + QStringLiteral(".csv") : QStringLiteral("%1 (%2).csv").arg(stem).arg(n));
        if (QFileInfo::exists(path)) continue;
        QSaveFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
            *error = f.errorString();
            return QString();
        }
        return path;
    }
    *error = QStringLiteral("в папке слишком много файлов с этим именем");
    return QString();
}

QString kindCaption(const QString& kind, int correction)
{
    HandOverRecord r;
    r.kind = kind;
    r.correction = correction;
    return r.kindText();
}

} // namespace

HandOverWindow::HandOverWindow(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    yearBox->addItems(timesheetYears(QDate::currentDate()));
    madeTable->setColumnCount(6);
    madeTable->setHorizontalHeaderLabels({QStringLiteral("Когда"), QStringLiteral("Кто"), QStringLiteral("Вид"), QStringLiteral("Строк"),
                                          QStringLiteral("Файл"), QStringLiteral("SHA-256")});
    madeTable->verticalHeader()->hide();
    madeTable->horizontalHeader()->setStretchLastSection(true);
    madeTable->setColumnWidth(0, 120);
    madeTable->setColumnWidth(1, 140);
    madeTable->setColumnWidth(2, 150);
    madeTable->setColumnWidth(3, 50);
    madeTable->setColumnWidth(4, 250);
    ui::on(monthBox, &QComboBox::activated, this, [this] { monthChosen(); });
    ui::on(yearBox, &QComboBox::activated, this, [this] { monthChosen(); });
    ui::on(writeButton, &QPushButton::clicked, this, [this] { writeFile(); });
    ui::on(exitButton, &QPushButton::clicked, this, [this] { reject(); });
}

void HandOverWindow::openFor(const QDate& today)
{
    const QDate last = today.addMonths(-1);
    monthBox->setCurrentIndex(last.month() - 1);
    ui::chooseYear(yearBox, timesheetYears(QDate::currentDate()), last.year());
    const HandOverCodes codes = readHandOverCodes(desktop.dm().connection);
    pieceCodeEdit->setText(codes.piece);
    auxDayCodeEdit->setText(codes.auxDay);
    auxNightCodeEdit->setText(codes.auxNight);
    avgDayCodeEdit->setText(codes.avgDay);
    avgNightCodeEdit->setText(codes.avgNight);
    desktop.dm().calendar.forget();
    monthChosen();
    ui::showModal(this);
}

HandOverCodes HandOverWindow::typedCodes() const
{
    HandOverCodes c;
    c.piece = pieceCodeEdit->text().trimmed();
    c.auxDay = auxDayCodeEdit->text().trimmed();
    c.auxNight = auxNightCodeEdit->text().trimmed();
    c.avgDay = avgDayCodeEdit->text().trimmed();
    c.avgNight = avgNightCodeEdit->text().trimmed();
    return c;
}

void HandOverWindow::monthChosen()
{
    db::Connection& c = desktop.dm().connection;
    const db::Result r =
        c.exec(QStringLiteral("select to_char(made_at, 'DD.MM.YYYY HH24:MI'), made_by, kind, correction, row_count, file_name, checksum"
                              "  from accounts_dep.payroll_handover where year = $1 and month = $2 order by made_at, id"),
               {year(), month()});
    madeTable->setRowCount(r.rows());
    for (int i = 0; i < r.rows(); ++i) {
        const QString cells[] = {r.text(i, 0), r.text(i, 1), kindCaption(r.text(i, 2), int(r.integer(i, 3))),
                                 r.text(i, 4), r.text(i, 5), r.text(i, 6)};
        for (int col = 0; col < 6; ++col) madeTable->setItem(i, col, new QTableWidgetItem(cells[col]));
    }
    // what stands in the way, and what the next one will be
    const HandOver h = readHandOver(c, desktop.dm().calendar, month(), year(), typedCodes(), readPayCoefficient(c));
    const QString lastText = h.lastMade ? h.lastMade->toString(QStringLiteral("dd.MM.yyyy HH:mm")) : QString();
    QString state;
    if (!h.refusals.isEmpty()) {
        // a month handed over and open again: a corrective one is due once it is closed
        if (h.lastMade && h.reopenedSince)
            state = QStringLiteral("Месяц открыт после передачи от %1: закройте его и сделайте корректирующую передачу. ").arg(lastText);
        state += QStringLiteral("Передать нельзя: ") + h.refusals.join(u' ');
    } else if (!h.lastMade) {
        state = QStringLiteral("Месяц закрыт, табели Т-13 выданы: можно передавать (первичная передача, строк: %1).").arg(h.rows.size());
    } else if (h.reopenedSince) {
        state = QStringLiteral("Месяц открывали после передачи от %1 и закрыли снова: нужна корректирующая передача (строк: %2).")
                    .arg(lastText)
                    .arg(h.rows.size());
    } else {
        state = QStringLiteral("Месяц уже передан %1 и с тех пор не открывался: новый файл будет повторной передачей.").arg(lastText);
    }
    stateLabel->setText(state);
}

void HandOverWindow::writeFile()
{
    db::Connection& c = desktop.dm().connection;
    writeHandOverCodes(c, typedCodes());
    HandOver h;
    {
        ui::Hourglass wait;
        h = readHandOver(c, desktop.dm().calendar, month(), year(), typedCodes(), readPayCoefficient(c));
    }
    if (!h.refusals.isEmpty()) {
        ui::Dialogs::error(h.refusals.join(u'\n'));
        monthChosen();
        return;
    }
    if (h.lastMade && !h.reopenedSince
        && !ui::Dialogs::ask(
            QStringLiteral("%1 %2 г. уже передан в расчёт %3 и с тех пор не открывался. Записать файл ещё раз (повторная передача)?")
                .arg(monthName(month()))
                .arg(year())
                .arg(h.lastMade->toString(QStringLiteral("dd.MM.yyyy HH:mm"))),
            QStringLiteral("Передача в расчёт")))
        return;
    QString error;
    const QString folder = sheet::exportsFolder(&error);
    if (folder.isEmpty()) {
        ui::Dialogs::error(QStringLiteral("Файл не записан: %1").arg(error));
        return;
    }
    QString path;
    QByteArray bytes;
    {
        ui::Hourglass wait;
        if (format() == HandOverFormat::Xlsx) {
            sheet::Workbook wb;
            writeHandOverSheet(wb, h);
            path = wb.saveNew(folder, handOverStem(h), &error);
            if (!path.isEmpty()) {
                QFile f(path);
                if (f.open(QIODevice::ReadOnly)) bytes = f.readAll();
            }
        } else {
            const std::optional<QByteArray> csv = handOverCsv(h, format(), &error);
            if (csv) {
                bytes = *csv;
                path = saveNewFile(folder, handOverStem(h), bytes, &error);
            }
        }
    }
    if (path.isEmpty() || bytes.isEmpty()) {
        ui::Dialogs::error(QStringLiteral("Файл не записан: %1").arg(error));
        return;
    }
    HandOverRecord rec;
    try {
        rec = recordHandOver(c, h, QFileInfo(path).fileName(), format(), bytes);
    } catch (const db::DbError&) {
        QFile::remove(path); // a file the server did not record is not a hand-over
        monthChosen();
        throw;
    }
    lastFile_ = path;
    monthChosen();
    ui::Dialogs::show(
        QStringLiteral("Передача в расчёт за %1 %2 г. (%3) записана:\n%4\nСтрок: %5; часов по табелям: %6; начислено: %7.\nSHA-256: %8")
            .arg(monthName(month()).toLower())
            .arg(year())
            .arg(rec.kindText(), path)
            .arg(h.rows.size())
            .arg(t13Hours(h.minutes).isEmpty() ? QStringLiteral("0") : t13Hours(h.minutes))
            .arg(db::formatMask(double(h.kopecks) / 100, QStringLiteral("#0.00")), sha256Hex(bytes)),
        QStringLiteral("Передача в расчёт"), ui::Icon::Information);
}

} // namespace app
