#pragma once
// Form: the old window. A dialog that carries its mode in Tag and runs FormActivate on every
// activation (its first showing and every return to it, e.g. when a dialog it opened closes).
#include "Handlers.h"

#include <QDialog>
#include <QEvent>

namespace ui {

class Form : public QDialog {
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr) : QDialog(parent) {}

    int Tag = 0;                   // the mode the opener chose

    virtual void FormActivate() {}

protected:
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::WindowActivate && !activating_) {
            activating_ = true;    // a message shown by the handler must not run it again
            runHandler([this] { FormActivate(); });
            activating_ = false;
        }
        return QDialog::event(e);
    }

private:
    bool activating_ = false;
};

} // namespace ui
