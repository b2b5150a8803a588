#include "ShiftClockWindow.h"

#include "core/DataModule.h"
#include "desktop/Desktop.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"

#include <QCheckBox>

namespace app {

// Made when first asked for (desktop/Desktop.h).
static const WindowRegistration<ShiftClockWindow> registration;

namespace {

struct ShiftEdits {
    QLineEdit *start, *end;
    QLabel* night;
    const char* name;
};

std::array<ShiftEdits, 4> edits(const Ui::ShiftClockWindow& w)
{
    return {{{w.shift1StartEdit, w.shift1EndEdit, w.shift1NightLabel, "смены 1"},
             {w.shift2StartEdit, w.shift2EndEdit, w.shift2NightLabel, "смены 2"},
             {w.shift3StartEdit, w.shift3EndEdit, w.shift3NightLabel, "смены 3"},
             {w.overtimeStartEdit, w.overtimeEndEdit, w.overtimeNightLabel, "переработки"}}};
}

// "2 ч", "1 ч 30 мин"
QString hoursText(int minutes)
{
    return minutes % 60 ? QStringLiteral("%1 ч %2 мин").arg(minutes / 60).arg(minutes % 60) : QStringLiteral("%1 ч").arg(minutes / 60);
}

// Minutes from start to end, across midnight when the end comes earlier.
int length(const ShiftTimes& t) { return t.end > t.start ? t.end - t.start : t.end + 24 * 60 - t.start; }

} // namespace

ShiftClockWindow::ShiftClockWindow(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    for (const ShiftEdits& e : edits(*this)) {
        ui::on(e.start, &QLineEdit::textEdited, this, [this] { clockEdited(); });
        ui::on(e.end, &QLineEdit::textEdited, this, [this] { clockEdited(); });
    }
    ui::on(overtimeClockBox, &QCheckBox::toggled, this, [this] { clockEdited(); });
    ui::on(saveButton, &QPushButton::clicked, this, [this] { save(); });
    ui::on(cancelButton, &QPushButton::clicked, this, [this] { reject(); });
}

void ShiftClockWindow::openClock()
{
    showClock(readShiftClock(desktop.dm().connection));
    shift1StartEdit->setFocus();
    ui::showModal(this);
}

void ShiftClockWindow::showClock(const ShiftClock& c)
{
    const auto e = edits(*this);
    for (int s = 1; s <= 4; ++s) {
        e[size_t(s - 1)].start->setText(clockText(c.of(s).start));
        e[size_t(s - 1)].end->setText(clockText(c.of(s).end));
    }
    overtimeClockBox->setChecked(c.of(4).set());
    clockEdited();
}

std::optional<ShiftClock> ShiftClockWindow::typedClock(QString* why) const
{
    ShiftClock c;
    const auto e = edits(*this);
    for (int s = 1; s <= 4; ++s) {
        const ShiftEdits& x = e[size_t(s - 1)];
        if (s == 4 && !overtimeClockBox->isChecked()) break;
        const std::optional<int> start = parseClock(x.start->text()), end = parseClock(x.end->text());
        if (!start || !end || *start == 24 * 60) {
            if (why)
                *why = QStringLiteral("Время %1 не похоже на часы и минуты (ЧЧ:ММ, от 00:00 до 24:00).").arg(QString::fromUtf8(x.name));
            return std::nullopt;
        }
        if (*start == *end) {
            if (why) *why = QStringLiteral("У %1 начало совпадает с концом.").arg(QString::fromUtf8(x.name));
            return std::nullopt;
        }
        c.of(s) = {*start, *end};
    }
    return c;
}

void ShiftClockWindow::clockEdited()
{
    const auto e = edits(*this);
    const bool overtime = overtimeClockBox->isChecked();
    overtimeStartEdit->setEnabled(overtime);
    overtimeEndEdit->setEnabled(overtime);
    for (int s = 1; s <= 4; ++s) {
        const ShiftEdits& x = e[size_t(s - 1)];
        const std::optional<int> start = parseClock(x.start->text()), end = parseClock(x.end->text());
        if (s == 4 && !overtime) {
            x.night->setText(QStringLiteral("без часов: не ночная"));
            continue;
        }
        if (!start || !end || *start == *end) {
            x.night->clear();
            continue;
        }
        const ShiftTimes t{*start, *end};
        const int night = nightMinutes(t.start, length(t));
        x.night->setText(QStringLiteral("%1 из %2").arg(hoursText(night), hoursText(length(t))));
    }
}

void ShiftClockWindow::save()
{
    QString why;
    const std::optional<ShiftClock> c = typedClock(&why);
    if (!c) {
        ui::Dialogs::error(why);
        return;
    }
    writeShiftClock(desktop.dm().connection, *c);
    accept();
}

} // namespace app
