#include "LookupList.h"

#include <algorithm>

namespace ui {

LookupList::LookupList(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    setMaxVisibleItems(10);
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (filling_ || index < 0) return;
        key_ = itemData(index);
    });
}

void LookupList::fill(db::Query& q, const QString& keyField, const QString& listField)
{
    filling_ = true;
    clear();
    if (q.isActive()) {
        const int k = q.fieldIndex(keyField), t = q.fieldIndex(listField);
        const bool fixed = q.fieldKind(t) == db::FieldKind::FixedText;
        for (int r = 0; r < q.recordCount(); ++r) {
            QString shown = q.text(r, t);
            // fixed text comes padded with blanks, which would only widen the box
            if (fixed)
                while (shown.endsWith(u' ')) shown.chop(1);
            addItem(shown, q.value(r, k).isValid() ? QVariant(q.value(r, k).toLongLong()) : QVariant());
        }
    }
    filling_ = false;
    showKey();
}

void LookupList::clearRows()
{
    filling_ = true;
    clear();
    filling_ = false;
}

void LookupList::setKeyValue(const QVariant& key)
{
    key_ = key.isValid() ? QVariant(key.toLongLong()) : QVariant();
    showKey();
}

void LookupList::showKey()
{
    int found = -1;
    if (key_.isValid())
        for (int i = 0; i < count(); ++i)
            if (itemData(i).isValid() && itemData(i).toLongLong() == key_.toLongLong()) {
                found = i;
                break;
            }
    filling_ = true;
    setCurrentIndex(found);
    filling_ = false;
}

bool LookupList::showText(const QString& text)
{
    for (int i = 0; i < count(); ++i)
        if (itemText(i).trimmed() == text.trimmed()) {
            setCurrentIndex(i);
            key_ = itemData(i);
            return true;
        }
    key_ = QVariant();
    showKey();
    return false;
}

void LookupList::step(int delta)
{
    if (count() == 0) return;
    const int next = currentIndex() < 0 ? 0 : std::clamp(currentIndex() + delta, 0, count() - 1);
    setCurrentIndex(next);
    key_ = itemData(next);
}

} // namespace ui
