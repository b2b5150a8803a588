#pragma once
// Small stand-ins for the old window library's controls.
#include <QDate>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

namespace ui {

// An edit box that takes only the digits 0–9 and Backspace (typed or pasted).
class DigitsEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DigitsEdit(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// An edit box for a decimal number: digits, Backspace and one decimal point. Both "." and ","
// type a point; a second point is dropped; pasted text obeys the same rule.
class DecimalEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit DecimalEdit(QWidget* parent = nullptr);
    // How many digits the column holds before and after the point (the default takes any number).
    void setDigits(int whole, int fraction);

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

// A year list: filled anew when `years` differ from what it holds (a program left running over the
// new year), then `year` selected, or the nearest end of the list for a year outside it.
void chooseYear(QComboBox* box, const QStringList& years, int year);

// A check box drawn bold in the colour while it is ticked, in the standard look otherwise.
void emphasiseWhenChecked(QCheckBox* box, const QColor& colour);

// A date picker with a drop-down calendar. Typing changes the shown date only; the choice takes
// effect (closeUp) when the calendar closes, however it is closed. Every typed key is reported first (keyPress),
// so a window can make Enter take effect as well.
class DatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit DatePicker(QWidget* parent = nullptr);

    bool eventFilter(QObject* watched, QEvent* e) override;

signals:
    void closeUp(); // the calendar closed (on a day, by Esc or by a click outside)
    void keyPress(int key); // a key typed in the picker

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

} // namespace ui
