#include "ListKit.h"

namespace ui {

namespace {
// What the user typed is looked for as typed: the filter's wildcards in it stand for themselves,
// and an apostrophe is doubled inside the filter's quoted value (db/Filter.h).
QString literal(const QString& typed)
{
    QString out;
    out.reserve(typed.size());
    for (const QChar c : typed) {
        if (c == u'\\' || c == u'%' || c == u'*' || c == u'_' || c == u'?') out += u'\\';
        out += c;
        if (c == u'\'') out += c;
    }
    return out;
}
} // namespace

QString startsWithFilter(const QString& field, const QString& typed)
{
    return field + QStringLiteral(" like '") + literal(typed) + QStringLiteral("%'");
}

QString containsFilter(const QString& field, const QString& typed)
{
    return field + QStringLiteral(" like '%") + literal(typed) + QStringLiteral("%'");
}

void applyFilter(db::Query& q, const QString& filter)
{
    if (filter.isEmpty()) {
        q.setFiltered(false);
        return;
    }
    q.setFilter(filter);
    q.setFiltered(true);
}

void applySearch(db::Query& q, const QString& field, const QString& typed)
{
    applyFilter(q, typed.isEmpty() ? QString() : startsWithFilter(field, typed));
}

bool searchBoxKeyDown(db::Query& q, const QKeyEvent* e, bool consumeAll)
{
    switch (e->key()) {
    case Qt::Key_Up:
        if (q.isActive()) q.prior();
        return true;
    case Qt::Key_Down:
        if (q.isActive()) q.next();
        return true;
    case Qt::Key_Backspace:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return false;
    default:
        break;
    }
    if (!consumeAll) return false;
    // What types nothing, and Delete, is swallowed; typed characters and the edit shortcuts
    // (Ctrl+V and the like, which come with a control character) reach the box.
    return e->text().isEmpty() || e->key() == Qt::Key_Delete;
}

void showMaintenanceButtons(QPushButton* add, QPushButton* change, QPushButton* remove)
{
    change->setDefault(false);
    add->setDefault(true);
    change->setText(QStringLiteral("Изменить"));
    add->setVisible(true);
    remove->setVisible(true);
}

void showPickingButtons(QPushButton* add, QPushButton* change, QPushButton* remove, QLineEdit* search)
{
    change->setText(QStringLiteral("Выбрать"));
    change->setDefault(true);
    change->setVisible(true);
    add->setVisible(false);
    remove->setVisible(false);
    search->setVisible(true);
    search->clear();
}

void endPicking(QPushButton* change, QLineEdit* search)
{
    change->setDefault(false);
    search->setVisible(false);
    search->clear();
}

} // namespace ui
