#include "ImportCommand.h"

#include "LegacyImport.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Modal.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <vector>

namespace maintenance {

namespace {

// Swallows the user's input (clicks, keys, the wheel, closing a window) and the windows' coming
// back to the front for the life of a scope, so the window can repaint while no command and no
// reload on activation (activated) starts on the connection the import holds in its COPY.
// Input made meanwhile is dropped, not delivered afterwards.
class InputBlocker : public QObject {
public:
    InputBlocker() { QCoreApplication::instance()->installEventFilter(this); }
    ~InputBlocker() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::Close:
        case QEvent::WindowActivate:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
            e->ignore();
            return true;
        default:
            return false;
        }
    }
};

} // namespace

bool importMenuShown() { return qEnvironmentVariable("ORBIS_SHOW_IMPORT").trimmed() == QLatin1String("1"); }

bool runImport(db::Connection& target, QLabel* label, std::initializer_list<QTimer*> paused)
{
    std::vector<QTimer*> resume;
    for (QTimer* t : paused)
        if (t && t->isActive()) {
            t->stop();
            resume.push_back(t);
        }
    bool done = false;
    QString failure;
    {
        ui::Hourglass wait;
        InputBlocker blocker;
        if (label) {
            label->clear();
            label->setVisible(true);
        }
        LegacyImport import(target);
        import.setProgress([label](const QString& text) {
            if (label) label->setText(text);
        QCoreApplication::processEvents(); // paint the label and the window
    });
    try {
        import.run();
        done = true;
    } catch (const ImportError& e) {
        failure = e.failure.text();
    } catch (const std::exception& e) {
        failure = QStringLiteral("Импорт прерван, данные не изменены.\n") + QString::fromUtf8(e.what());
    }
    if (label) label->setVisible(false);
}
for (QTimer* t : resume) t->start();
if (!done) ui::Dialogs::error(failure);
return done;
} // namespace maintenance

} // namespace maintenance
