#include "Widgets.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QRegularExpressionValidator>

namespace ui {

void chooseYear(QComboBox* box, const QStringList& years, int year)
{
    QStringList shown;
    for (int i = 0; i < box->count(); ++i) shown << box->itemText(i);
    if (shown != years) {
        box->clear();
        box->addItems(years);
    }
    int at = box->findText(QString::number(year));
    if (at < 0 && !years.isEmpty()) at = year < years.first().toInt() ? 0 : box->count() - 1;
    box->setCurrentIndex(at);
}

DigitsEdit::DigitsEdit(QWidget* parent) : QLineEdit(parent)
{
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), this));
}

void DigitsEdit::keyPressEvent(QKeyEvent* e)
{
    const QString t = e->text();
    const bool digit = t.size() == 1 && t[0] >= u'0' && t[0] <= u'9';
    if (digit || e->key() == Qt::Key_Backspace) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    if (!t.isEmpty() && t[0].isPrint()) {
        e->accept();
        return;
    } // letters, signs, separators: dropped
    QLineEdit::keyPressEvent(e); // Tab, Enter, Esc go on to the window
}

DecimalEdit::DecimalEdit(QWidget* parent) : QLineEdit(parent)
{
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), this));
}

void DecimalEdit::setDigits(int whole, int fraction)
{
    // The fraction's digits only after the point: with an optional point alone, a number without one
    // could run to whole + fraction digits before it.
    const QString pattern =
        fraction > 0 ? QStringLiteral("[0-9]{0,%1}(\\.[0-9]{0,%2})?").arg(whole).arg(fraction) : QStringLiteral("[0-9]{0,%1}").arg(whole);
    setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), this));
}

void DecimalEdit::keyPressEvent(QKeyEvent* e)
{
    const QString t = e->text();
    if (t.isEmpty() || !t.at(0).isPrint()) { // Backspace, Enter, Tab and keys that type nothing
        QLineEdit::keyPressEvent(e);
        return;
    }
    const QChar c = t.at(0);
    if (c.isDigit() && c.unicode() < 128) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    if (c == u'.' || c == u',') {
        // both become a point, and only one point may stand in the field
        QString rest = text();
        if (hasSelectedText()) rest.remove(selectionStart(), selectedText().size());
        if (!rest.contains(u'.')) insert(QStringLiteral("."));
    }
    e->accept();
}

void emphasiseWhenChecked(QCheckBox* box, const QColor& colour)
{
    QPalette p = box->palette();
    p.setColor(QPalette::WindowText, box->isChecked() ? colour : box->window()->palette().color(QPalette::WindowText));
    box->setPalette(p);
    QFont f = box->font();
    f.setBold(box->isChecked());
    box->setFont(f);
}

DatePicker::DatePicker(QWidget* parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
    setDate(QDate::currentDate());
    // The choice takes effect whenever the calendar closes: on a picked day, on Esc and on a click
    // outside alike, so the window never shows another date than the picker.
    calendarWidget()->window()->installEventFilter(this);
}

bool DatePicker::eventFilter(QObject* watched, QEvent* e)
{
    if (e->type() == QEvent::Hide && watched == calendarWidget()->window()) emit closeUp();
    return QDateEdit::eventFilter(watched, e);
}

void DatePicker::keyPressEvent(QKeyEvent* e)
{
    emit keyPress(e->key());
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept(); // Enter belongs to the picker's window handler, not to a default button
        return;
    }
    QDateEdit::keyPressEvent(e);
}

} // namespace ui
