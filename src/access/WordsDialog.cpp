#include "access/WordsDialog.h"

#include "core/Accounts.h"
#include "core/DataModule.h"
#include "desktop/Desktop.h"
#include "platform/db/DbError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"

#include <QSet>

namespace app {

static const WindowRegistration<WordsDialog> registration;

QString wordCaption(const QString& login)
{
    if (login == u"orbis_word_admin1") return QStringLiteral("Администратор (первое слово)");
    if (login == u"orbis_word_admin2") return QStringLiteral("Администратор (второе слово)");
    if (login == u"orbis_word_analyst") return QStringLiteral("Экономист");
    if (login == u"orbis_word_foreman") return QStringLiteral("Мастер");
    if (login == u"orbis_word_warehouse") return QStringLiteral("Кладовщик");
    return login;
}

WordsDialog::WordsDialog(Desktop& d, QWidget* parent) : ui::Window(parent), desktop(d)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    ui::on(saveButton, &QPushButton::clicked, this, [this] { save(); });
    ui::on(giveUpButton, &QPushButton::clicked, this, [this] { giveUp(); });
    ui::on(exitButton, &QPushButton::clicked, this, [this] { reject(); });
}

bool WordsDialog::askIfShipped()
{
    logins = wordsAsShipped(desktop.dm().connection);
    if (logins.isEmpty() || !singleWordLogin(desktop.dm().connection)) return true;
    while (wordsForm->rowCount() > 0) wordsForm->removeRow(0);
    wordEdits.clear();
    for (const QString& login : logins) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(login);
        edit->setEchoMode(QLineEdit::Password);
        edit->setAccessibleName(QStringLiteral("Новое слово: ") + wordCaption(login));
        wordsForm->addRow(wordCaption(login) + u':', edit);
        wordEdits.push_back(edit);
    }
    if (!wordEdits.empty()) wordEdits.front()->setFocus();
    adjustSize(); // as tall as its rows, however many words are left
    return ui::showModal(this) == QDialog::Accepted;
}

void WordsDialog::save()
{
    QSet<QString> seen;
    for (size_t i = 0; i < wordEdits.size(); ++i) {
        const QString word = wordEdits[i]->text();
        if (word.size() < kMinWordLength) {
            ui::Dialogs::error(QStringLiteral("%1: слово не короче %2 знаков — короткое подберут за минуты.")
                                   .arg(wordCaption(logins[int(i)]))
                                   .arg(kMinWordLength));
            wordEdits[i]->setFocus();
            return;
        }
        if (seen.contains(word)) {
            ui::Dialogs::error(QStringLiteral("%1: у каждой роли своё слово.").arg(wordCaption(logins[int(i)])));
            wordEdits[i]->setFocus();
            return;
        }
        seen.insert(word);
    }
    for (size_t i = 0; i < wordEdits.size(); ++i) setWord(desktop.dm().connection, logins[int(i)], wordEdits[i]->text());
    for (QLineEdit* e : wordEdits) e->clear();
    accept();
}

void WordsDialog::giveUp()
{
    if (!ui::Dialogs::ask(QStringLiteral("Вход по одному слову будет закрыт на всех рабочих местах: входить смогут только по именам и "
                                         "паролям. Продолжить?")))
        return;
    // refused while no personal account could come in as the administrator (the server's message)
    setSingleWordLogin(desktop.dm().connection, false);
    accept();
}

} // namespace app
