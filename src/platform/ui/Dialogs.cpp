/*
 * Routes every message box through show(). While a Recorder is alive, each box is stored in it and
 * answered from its script; otherwise a modal QMessageBox with Russian button texts opens over the
 * active window. Recorders form a stack: each constructor remembers the current one in outer_ and
 * takes its place, and the destructor puts it back.
 */
#include "Dialogs.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

namespace ui {

Dialogs::Recorder* Dialogs::recorder_ = nullptr;

// A recorder made inside another's life (a helper of a test) hands the boxes back to the outer one.
Dialogs::Recorder::Recorder() : outer_(recorder_) { recorder_ = this; }
Dialogs::Recorder::~Recorder()
{
    // The outer recorder is restored only when this one is still the current one.
    if (recorder_ == this) recorder_ = outer_;
}

QString Dialogs::Recorder::texts() const
{
    QStringList out;
    for (const Message& m : shown) out << m.text;
    return out.join(u'\n');
}

Answer Dialogs::show(const QString& text, const QString& caption, Icon icon, Buttons buttons)
{
    if (recorder_) {
        recorder_->shown.push_back({text, caption, icon, buttons});
        if (buttons == Buttons::Ok) {
            // OK boxes always answer Ok. A scripted Ok at the front is consumed, but any other
            // scripted answer is left for the next Yes/No box.
            if (!recorder_->answers.empty() && recorder_->answers.front() == Answer::Ok) recorder_->answers.pop_front();
            return Answer::Ok;
        }
        // A Yes/No box with an empty script answers No.
        if (recorder_->answers.empty()) return Answer::No;
        const Answer a = recorder_->answers.front();
        recorder_->answers.pop_front();
        return a;
    }
    // The box is parented to the active window, which may be null when no window is active.
    QMessageBox box(QApplication::activeWindow());
    box.setText(text);
    box.setWindowTitle(caption);
    switch (icon) {
    case Icon::Stop:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::None:
        break;
    }
    if (buttons == Buttons::YesNo) {
        QPushButton* yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
        box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
        box.setDefaultButton(yes);
        box.exec();
        // Any close other than clicking "Да", such as Escape, counts as No.
        return box.clickedButton() == static_cast<QAbstractButton*>(yes) ? Answer::Yes : Answer::No;
    }
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    box.exec();
    return Answer::Ok;
}

void Dialogs::error(const QString& text, const QString& caption) { show(text, caption, Icon::Stop, Buttons::Ok); }

bool Dialogs::ask(const QString& text, const QString& caption)
{
    return show(text, caption, Icon::Question, Buttons::YesNo) == Answer::Yes;
}

} // namespace ui
