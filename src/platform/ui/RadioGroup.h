#pragma once
// A radio group: a framed caption over a column of radio buttons, one of which is chosen, read
// and set by its index (ItemIndex). The items come from the design (.ui: the "items" property).
#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;
class QVBoxLayout;

namespace ui {

class RadioGroup : public QGroupBox {
    Q_OBJECT
    Q_PROPERTY(QStringList items READ items WRITE setItems)
    Q_PROPERTY(int itemIndex READ itemIndex WRITE setItemIndex)
public:
    explicit RadioGroup(QWidget* parent = nullptr);

    QStringList items() const { return items_; }
    // Replaces the buttons; nothing is chosen afterwards (itemIndex -1).
    void setItems(const QStringList& items);

    int itemIndex() const; // -1 when none is chosen
    void setItemIndex(int index); // out of range: none is chosen
    QRadioButton* button(int index) const;

signals:
    void clicked(int index); // the user chose an item

private:
    QStringList items_;
    QButtonGroup* group_;
    QVBoxLayout* layout_;
};

} // namespace ui
