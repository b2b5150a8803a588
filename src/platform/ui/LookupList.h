#pragma once
// LookupList: the old lookup combo box. Its rows come from a query (a key field and a shown field);
// it holds a key value of its own, which stays when the rows are refilled and may name no row at
// all (then nothing is shown). Choosing a row, by mouse, keys or wheel, sets the key.
#include "platform/db/Query.h"

#include <QComboBox>
#include <QVariant>

namespace ui {

class LookupList : public QComboBox {
    Q_OBJECT
public:
    explicit LookupList(QWidget* parent = nullptr);

    // Takes the rows of the query (its filtered view, in its order); the key stays and is shown again
    // when one of the new rows carries it.
    void fill(db::Query& q, const QString& keyField, const QString& listField);
    void clearRows();

    QVariant keyValue() const { return key_; } // invalid: no key at all
    void setKeyValue(const QVariant& key); // shows the row with this key, or nothing
    QString shownText() const { return currentIndex() < 0 ? QString() : currentText(); }
    // Selects the row whose shown text, trimmed, equals the text; nothing when none does. True when found.
    bool showText(const QString& text);
    // One row down (+1) or up (-1), as the arrow keys do.
    void step(int delta);

private:
    void showKey();
    QVariant key_;
    bool filling_ = false;
};

} // namespace ui
