#pragma once
// The one way the program speaks to the user in a message box. Windows never build a
// QMessageBox themselves: they call Dialogs, which tests replace by a recorder.
#include <QString>
#include <deque>
#include <vector>

namespace ui {

enum class Icon { None, Stop, Question, Information };
enum class Buttons { Ok, YesNo };
enum class Answer { Ok, Yes, No };

struct Message {
    QString text;
    QString caption;
    Icon icon;
    Buttons buttons;
};

class Dialogs {
public:
    static Answer show(const QString& text, const QString& caption, Icon icon, Buttons buttons = Buttons::Ok);

    // "Ошибка" with the stop icon and OK: every refusal of input.
    static void error(const QString& text, const QString& caption = QStringLiteral("Ошибка"));
    // A question with Yes and No and the question icon; true on Yes.
    static bool ask(const QString& text, const QString& caption = QStringLiteral("Удаление"));

    // In tests: keeps every box shown and answers from a script instead of showing it.
    // Yes/No boxes without a scripted answer get No; OK boxes get OK.
    class Recorder {
    public:
        Recorder();
        ~Recorder();
        Recorder(const Recorder&) = delete;
        Recorder& operator=(const Recorder&) = delete;
        std::vector<Message> shown;
        std::deque<Answer> answers;
        QString texts() const; // every shown text, one per line

    private:
        Recorder* outer_;
    };

private:
    static Recorder* recorder_;
};

} // namespace ui
