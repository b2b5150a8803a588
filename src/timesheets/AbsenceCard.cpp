#include "AbsenceCard.h"

#include "core/DataModule.h"
#include "desktop/Desktop.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"
#include "reference/Pickers.h"

namespace app {

// Made when first asked for (desktop/Desktop.h).
static const WindowRegistration<AbsenceCard> registration;

AbsenceCard::AbsenceCard(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ui::on(workerPickButton, &QPushButton::clicked, this, [this] { pickWorker(); });
    ui::on(fromPicker, &QDateEdit::dateChanged, this, [this] { datesChanged(); });
    ui::on(toPicker, &QDateEdit::dateChanged, this, [this] { datesChanged(); });
    ui::on(saveButton, &QPushButton::clicked, this, [this] { save(); });
    ui::on(cancelButton, &QPushButton::clicked, this, [this] { reject(); });
}

bool AbsenceCard::openFor(const Absence& a)
{
    absence = a;
    setWindowTitle(a.id ? QStringLiteral("Неявка: изменение") : QStringLiteral("Неявка: новая"));
    kindBox->clear();
    for (const AbsenceKind& k : absenceKinds(desktop.dm().connection)) kindBox->addItem(k.caption(), k.code);
    kindBox->setCurrentIndex(std::max(0, kindBox->findData(a.kind)));
    workerEdit->setText(a.workerName);
    fromPicker->setDate(a.from);
    toPicker->setDate(a.to);
    noteEdit->setText(a.note);
    datesChanged();
    return ui::showModal(this) == QDialog::Accepted;
}

void AbsenceCard::activated()
{
    if (!returningFromChild()) (absence.worker ? static_cast<QWidget*>(kindBox) : workerPickButton)->setFocus();
}

void AbsenceCard::pickWorker()
{
    bool picked = false;
    app::pickWorker(desktop, [this, &picked](const QString& name, qint64 id) {
        workerEdit->setText(name);
        absence.worker = id;
        absence.workerName = name;
        picked = true;
    });
    if (picked) kindBox->setFocus();
}

void AbsenceCard::datesChanged()
{
    const qint64 days = fromPicker->date().daysTo(toPicker->date()) + 1;
    daysLabel->setText(days > 0 ? QStringLiteral("%1 дн.").arg(days) : QString());
}

void AbsenceCard::save()
{
    Absence a = absence;
    a.kind = kindBox->currentData().toInt();
    a.from = fromPicker->date();
    a.to = toPicker->date();
    a.note = noteEdit->text().trimmed();
    if (const std::optional<QString> refused = saveAbsence(desktop.dm().connection, a)) {
        ui::Dialogs::error(*refused);
        return;
    }
    absence = a;
    accept();
}

} // namespace app
