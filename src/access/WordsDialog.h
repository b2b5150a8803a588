#pragma once
// WordsDialog: the administrator's first login while the single-word logins still have the words
// shipped with the program (known to everyone who has the program): a new word for each, at least
// kMinWordLength long, or single-word login given up. Until then the work window does not open.
#include "ui_WordsDialog.h"

#include "platform/ui/Window.h"

#include <QLineEdit>
#include <QStringList>
#include <vector>

namespace app {

class Desktop;

class WordsDialog : public ui::Window, public Ui::WordsDialog {
    Q_OBJECT
public:
    explicit WordsDialog(Desktop& desktop, QWidget* parent = nullptr);

    // Asks for the words still as shipped; true when none is left (or single-word login was given
    // up), false when the administrator left ("Выход").
    bool askIfShipped();

    void save(); // "Записать"
    void giveUp(); // "Отказаться от входа по слову"

    std::vector<QLineEdit*> wordEdits; // one a word still as shipped, in the order of `logins`
    QStringList logins;

private:
    Desktop& desktop;
};

// The role a word's login is for, for people: "orbis_word_foreman" -> "Мастер".
QString wordCaption(const QString& login);

} // namespace app
