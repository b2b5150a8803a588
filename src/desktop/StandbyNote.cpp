#include "desktop/StandbyNote.h"

#include "core/DataModule.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QWidget>

namespace app {

namespace {

const QString kSeparator = QStringLiteral(" — ");

// The note a window carries: after its caption or in its label; taken off as the window closes.
class StandbyNote : public QObject {
public:
    explicit StandbyNote(QWidget* window) : QObject(window), window_(window)
    {
        setObjectName(QStringLiteral("standbyNote"));
        window->installEventFilter(this);
    }

    static StandbyNote* of(QWidget* window)
    {
        auto* note = window->findChild<StandbyNote*>(QStringLiteral("standbyNote"), Qt::FindDirectChildrenOnly);
        return note ? note : new StandbyNote(window);
    }

    void setLabel(QLabel* label)
    {
        label_ = label;
        label->hide(); // shown while it has something to say
    }

    void show(const QString& note)
    {
        if (label_) {
            label_->setText(note);
            label_->setVisible(!note.isEmpty());
            return;
        }
        const QString caption = captionWithNote(window_->windowTitle(), shown_, note);
        if (caption != window_->windowTitle()) window_->setWindowTitle(caption);
        shown_ = note;
    }

    bool eventFilter(QObject* o, QEvent* e) override
    {
        // what the caption said about the readings no longer holds once the window closes
        if (o == window_ && e->type() == QEvent::Hide) show(QString());
        return false;
    }

private:
    QWidget* window_;
    QPointer<QLabel> label_;
    QString shown_; // the note the caption carries now
};

} // namespace

void readOnStandby(DataModule& dm, QWidget* window, std::initializer_list<db::Query*> queries)
{
    QPointer<StandbyNote> note = StandbyNote::of(window);
    dm.reportServer.readOnStandby(queries, [note](const QString& text) {
        if (note) note->show(text);
    });
}

void showStandbyStatusIn(QWidget* window, QLabel* label) { StandbyNote::of(window)->setLabel(label); }

QString captionWithNote(const QString& caption, const QString& oldNote, const QString& note)
{
    QString own = caption;
    if (!oldNote.isEmpty() && own.endsWith(kSeparator + oldNote)) own.chop(kSeparator.size() + oldNote.size());
    return note.isEmpty() ? own : own + kSeparator + note;
}

} // namespace app
