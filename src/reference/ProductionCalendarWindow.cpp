#include "ProductionCalendarWindow.h"

#include "core/CalendarFile.h"
#include "desktop/Desktop.h"
#include "core/Period.h"
#include "core/DataModule.h"
#include "platform/db/Format.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Widgets.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QStandardPaths>
#include <QHeaderView>
#include <QKeyEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace app {

// Made when first asked for (desktop/Desktop.h).
static const WindowRegistration<ProductionCalendarWindow> registration;

namespace {

// A day's column in the month grids: "30*" fits, and the year fits a screen 1366 pixels wide.
constexpr int kDayWidth = 28;

const char* const kMonths[] = {"Январь", "Февраль", "Март",     "Апрель",  "Май",    "Июнь",
                               "Июль",   "Август",  "Сентябрь", "Октябрь", "Ноябрь", "Декабрь"};
const char* const kWeekDays[] = {"Пн", "Вт", "Ср", "Чт", "Пт", "Сб", "Вс"};
const char* const kWeekDayNames[] = {"понедельник", "вторник", "среда", "четверг", "пятница", "суббота", "воскресенье"};

const QColor kRed(255, 0, 0);
const QColor kDayOffBackground(255, 232, 232);

// "4 ноября 2026, среда — праздничный день: День народного единства"
QString dayDescription(const CalendarYear& y, const QDate& d)
{
    QString what;
    switch (y.kind(d)) {
    case DayKind::Holiday:
        what = QStringLiteral("нерабочий праздничный день");
        break;
    case DayKind::MovedDayOff:
        what = QStringLiteral("выходной день");
        break;
    case DayKind::MovedWorkday:
        what = QStringLiteral("рабочий день");
        break;
    case DayKind::Shortened:
        what = QStringLiteral("сокращённый рабочий день (на час короче)");
        break;
    case DayKind::Plain:
        what = isSaturdayOrSunday(d) ? QStringLiteral("выходной день") : QStringLiteral("рабочий день");
        break;
    }
    const QString note = y.note(d);
    return QStringLiteral("%1 %2, %3 — %4%5")
        .arg(dayAndMonth(d))
        .arg(d.year())
        .arg(QString::fromUtf8(kWeekDayNames[d.dayOfWeek() - 1]), what, note.isEmpty() ? QString() : QStringLiteral(": ") + note);
}

QString hoursText(double h) { return db::formatGeneral(db::roundHalfEven(h, 1)); }

} // namespace

ProductionCalendarWindow::ProductionCalendarWindow(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setupUi(this);
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    yearBox->addItems(timesheetYears(QDate::currentDate()));

    QWidget* previous = yearBox;
    for (int m = 1; m <= 12; ++m) {
        auto* box = new QGroupBox(QString::fromUtf8(kMonths[m - 1]), monthsArea);
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(4, 2, 4, 4);
        auto* grid = new QTableWidget(6, 7, box);
        grid->setObjectName(QStringLiteral("Month%1").arg(m));
        grid->setAccessibleName(QString::fromUtf8(kMonths[m - 1]));
        QStringList heads;
        for (const char* d : kWeekDays) heads << QString::fromUtf8(d);
        grid->setHorizontalHeaderLabels(heads);
        grid->verticalHeader()->hide();
        grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        grid->horizontalHeader()->setDefaultSectionSize(kDayWidth);
        grid->horizontalHeader()->setMinimumSectionSize(20);
        grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        grid->verticalHeader()->setDefaultSectionSize(21);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->setTextElideMode(Qt::ElideNone);
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        grid->setFixedSize(7 * kDayWidth + 2 * grid->frameWidth(),
                           grid->horizontalHeader()->sizeHint().height() + 6 * 21 + 2 * grid->frameWidth());
        grid->installEventFilter(this);
        layout->addWidget(grid);
        monthsLayout->addWidget(box, (m - 1) / 4, (m - 1) % 4);
        months_[size_t(m - 1)] = grid;
        setTabOrder(previous, grid);
        previous = grid;
        ui::on(grid, &QTableWidget::cellClicked, this, [this, m](int row, int column) {
            const QDate d = dateAt(m, row, column);
            if (d.isValid()) dayClicked(d);
        });
    }
    setTabOrder(previous, saveButton);

    // the norms as the official production calendar prints them
    totalsTable->setColumnCount(6);
    totalsTable->setHorizontalHeaderLabels({QStringLiteral("Календ.\nдней"), QStringLiteral("Рабочих\nдней"),
                                            QStringLiteral("Вых. и\nпразд."), QStringLiteral("40 ч\nв нед."),
                                            QStringLiteral("36 ч\nв нед."), QStringLiteral("24 ч\nв нед.")});
    for (int c = 3; c < 6; ++c)
        totalsTable->horizontalHeaderItem(c)->setToolTip(QStringLiteral("Норма часов при %1-часовой рабочей неделе")
                                                             .arg(c == 3   ? 40
                                                                  : c == 4 ? 36
                                                                           : 24));
    QStringList rows;
    for (const char* m : kMonths) rows << QString::fromUtf8(m);
    rows << QStringLiteral("I квартал") << QStringLiteral("II квартал") << QStringLiteral("III квартал") << QStringLiteral("IV квартал")
         << QStringLiteral("Год");
    totalsTable->setRowCount(int(rows.size()));
    totalsTable->setVerticalHeaderLabels(rows);
    totalsTable->verticalHeader()->setDefaultSectionSize(21);
    totalsTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);

    ui::on(yearBox, &QComboBox::activated, this, [this] { yearChosen(); });
    ui::on(saveButton, &QPushButton::clicked, this, [this] { save(); });
    ui::on(cancelButton, &QPushButton::clicked, this, [this] { cancel(); });
    ui::on(loadButton, &QPushButton::clicked, this, [this] { loadFromFile(); });
}

int ProductionCalendarWindow::rowOf(const QDate& d) { return (d.day() - 1 + QDate(d.year(), d.month(), 1).dayOfWeek() - 1) / 7; }

QDate ProductionCalendarWindow::dateAt(int month, int row, int column) const
{
    const QDate first(shownYear_, month, 1);
    const int day = row * 7 + column - (first.dayOfWeek() - 1) + 1;
    return day >= 1 && day <= first.daysInMonth() ? QDate(shownYear_, month, day) : QDate();
}

void ProductionCalendarWindow::listYears(int shown)
{
    QStringList years = timesheetYears(QDate::currentDate());
    const db::Result later = desktop.dm().connection.exec(
        QStringLiteral("select year from accounts_dep.calendar_year where year > $1 order by year"), {years.last().toInt()});
    for (int i = 0; i < later.rows(); ++i) years << later.text(i, 0);
    if (!years.contains(QString::number(shown))) {
        years << QString::number(shown);
        std::sort(years.begin(), years.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    }
    yearBox->clear();
    yearBox->addItems(years);
    yearBox->setCurrentIndex(years.indexOf(QString::number(shown)));
}

void ProductionCalendarWindow::openFor(const QDate& date)
{
    listYears(date.year());
    load(year());
    ui::showModal(this);
    edited_ = false;
}

void ProductionCalendarWindow::load(int y)
{
    ProductionCalendar& calendar = desktop.dm().calendar;
    calendar.forget(); // what another workstation may have saved meanwhile
    loaded_ = calendar.year(y);
    year_ = loaded_;
    shownYear_ = y;
    edited_ = false;
    showYear();
}

void ProductionCalendarWindow::showYear()
{
    for (int m = 1; m <= 12; ++m) {
        QTableWidget* grid = monthGrid(m);
        grid->clearContents();
        for (int row = 0; row < 6; ++row)
            for (int column = 0; column < 7; ++column) {
                const QDate d = dateAt(m, row, column);
                auto* item = new QTableWidgetItem;
                item->setTextAlignment(Qt::AlignCenter);
                if (!d.isValid()) {
                    item->setFlags(Qt::NoItemFlags);
                } else {
                    const bool off = year_.isDayOff(d);
                    item->setText(QString::number(d.day()) + (year_.isShortened(d) ? QStringLiteral("*") : QString()));
                    if (off) {
                        item->setForeground(kRed);
                        item->setBackground(kDayOffBackground);
                    }
                    QFont font = item->font();
                    font.setBold(year_.kind(d) == DayKind::Holiday);
                    item->setFont(font);
                    const QString description = dayDescription(year_, d);
                    item->setToolTip(description);
                    item->setData(Qt::AccessibleTextRole, description);
                }
                grid->setItem(row, column, item);
            }
    }
    const QString y = QString::number(shownYear_);
    if (year_.confirmed()) sourceLabel->setText(y + QStringLiteral(": ") + year_.source);
    else if (year_.stored)
        sourceLabel->setText(y + QStringLiteral(": дни заданы в программе; постановлением о переносе выходных год не подтверждён"));
    else
        sourceLabel->setText(
            y
            + QStringLiteral(": постановления о переносе выходных в данных нет — дни по Трудовому кодексу (ст. 112); год не подтверждён"));
    saveButton->setEnabled(edited_);
    showTotals();
}

void ProductionCalendarWindow::showTotals()
{
    auto put = [&](int row, const Norm& n) {
        const QString cells[] = {QString::number(n.calendarDays), QString::number(n.workingDays), QString::number(n.daysOff),
                                 hoursText(n.hours(40)),          hoursText(n.hours(36)),         hoursText(n.hours(24))};
        for (int c = 0; c < 6; ++c) {
            auto* item = new QTableWidgetItem(cells[c]);
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (row >= 12) {
                QFont font = item->font();
                font.setBold(true);
                item->setFont(font);
            }
            totalsTable->setItem(row, c, item);
        }
    };
    Norm quarter;
    for (int m = 1; m <= 12; ++m) {
        const Norm n = monthNorm(year_, m);
        put(m - 1, n);
        quarter += n;
        if (m % 3 == 0) {
            put(12 + m / 3 - 1, quarter);
            quarter = Norm{};
        }
    }
    put(16, yearNorm(year_));
}

void ProductionCalendarWindow::dayClicked(const QDate& d)
{
    const auto holidays = laborCodeHolidays(d.year());
    const auto holiday = holidays.find(d);
    // the note a state had as read, or a plain one
    auto noteFor = [&](DayKind kind, const char* plain) { return loaded_.kind(d) == kind ? loaded_.note(d) : QString::fromUtf8(plain); };
    enum class State { Working, DayOff, Shortened };
    const State now = year_.isShortened(d) ? State::Shortened : year_.isDayOff(d) ? State::DayOff : State::Working;
    // a weekday: working → day off → shortened → working; a Saturday or Sunday: day off → working → shortened → day off
    const State next = isSaturdayOrSunday(d) ? (now == State::DayOff    ? State::Working
                                                : now == State::Working ? State::Shortened
                                                                        : State::DayOff)
                                             : (now == State::Working  ? State::DayOff
                                                : now == State::DayOff ? State::Shortened
                                                                       : State::Working);
    switch (next) {
    case State::DayOff:
        if (holiday != holidays.end()) year_.days[d] = {DayKind::Holiday, holiday->second};
        else if (isSaturdayOrSunday(d)) year_.days.erase(d);
        else year_.days[d] = {DayKind::MovedDayOff, noteFor(DayKind::MovedDayOff, "выходной день")};
        break;
    case State::Working:
        if (isSaturdayOrSunday(d)) year_.days[d] = {DayKind::MovedWorkday, noteFor(DayKind::MovedWorkday, "рабочий день")};
        else year_.days.erase(d);
        break;
    case State::Shortened:
        year_.days[d] = {DayKind::Shortened, noteFor(DayKind::Shortened, "сокращённый день")};
        break;
    }
    edited_ = true;
    QTableWidget* grid = monthGrid(d.month());
    const int row = rowOf(d), column = columnOf(d);
    showYear();
    grid->setCurrentCell(row, column);
}

bool ProductionCalendarWindow::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space) {
        for (int m = 1; m <= 12; ++m)
            if (watched == monthGrid(m)) {
                const QDate d = dateAt(m, monthGrid(m)->currentRow(), monthGrid(m)->currentColumn());
                if (d.isValid()) ui::runHandler([this, d] { dayClicked(d); });
                return true;
            }
    }
    return ui::Window::eventFilter(watched, e);
}

void ProductionCalendarWindow::keepEdits()
{
    if (edited_
        && ui::Dialogs::ask(QStringLiteral("Записать изменения календаря за %1 год?").arg(shownYear_),
                            QStringLiteral("Производственный календарь"))) {
        const int wanted = year();
        yearBox->setCurrentIndex(yearBox->findText(QString::number(shownYear_)));
        save(); // a failing save keeps the edited year shown
        yearBox->setCurrentIndex(yearBox->findText(QString::number(wanted)));
    }
}

void ProductionCalendarWindow::yearChosen()
{
    if (year() == shownYear_) return;
    keepEdits();
    load(year());
}

void ProductionCalendarWindow::loadFromFile()
{
    QFileDialog dialog(this, QStringLiteral("Загрузить производственный календарь"),
                       QStandardPaths::writableLocation(QStandardPaths::DownloadLocation),
                       QStringLiteral("Производственный календарь (*.xml);;Все файлы (*)"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (ui::showModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    loadFile(dialog.selectedFiles().first());
}

bool ProductionCalendarWindow::loadFile(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ui::Dialogs::error(QStringLiteral("Файл «%1» не открывается: %2").arg(name, file.errorString()));
        return false;
    }
    QString error;
    const std::optional<CalendarYear> read = readCalendarFile(file.readAll(), path, &error);
    if (!read) {
        ui::Dialogs::error(QStringLiteral("Файл «%1» не загружен, календарь не изменён.\n%2").arg(name, error));
        return false;
    }
    keepEdits();
    ProductionCalendar& calendar = desktop.dm().calendar;
    calendar.forget();
    const QStringList changes = calendarChanges(calendar.year(read->year), *read);
    constexpr int kShown = 25; // a longer list would not fit the box
    QString text = QStringLiteral("Загрузить %1 год из файла «%2»?\n").arg(read->year).arg(name);
    if (changes.isEmpty()) text += QStringLiteral("Дни года не изменятся; источником года станет файл.");
    else
        text += QStringLiteral("Изменится дней: %1.\n\n").arg(changes.size()) + QStringList(changes.mid(0, kShown)).join(u'\n')
                + (changes.size() > kShown ? QStringLiteral("\n… и ещё %1").arg(changes.size() - kShown) : QString());
    if (!ui::Dialogs::ask(text, QStringLiteral("Производственный календарь"))) return false;
    {
        ui::Hourglass wait;
        calendar.saveYear(*read);
    }
    listYears(read->year);
    load(read->year);
    return true;
}

void ProductionCalendarWindow::save()
{
    ui::Hourglass wait;
    year_.year = shownYear_;
    desktop.dm().calendar.saveYear(year_);
    load(shownYear_);
}

void ProductionCalendarWindow::cancel()
{
    load(shownYear_);
    reject();
}

} // namespace app
