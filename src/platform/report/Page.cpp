/*
 * Answers questions about what stands where on a prepared page by scanning its items in painting
 * order: by exact text, as the list of non-empty texts, or as one line of texts chosen by vertical
 * middle and sorted left to right.
 */
#include "Page.h"

#include <algorithm>

namespace report {

const PlacedItem* Page::find(const QString& text) const
{
    for (const PlacedItem& it : items)
        if (it.text == text) return &it;
    return nullptr;
}

std::vector<const PlacedItem*> Page::findAll(const QString& text) const
{
    std::vector<const PlacedItem*> out;
    for (const PlacedItem& it : items)
        if (it.text == text) out.push_back(&it);
    return out;
}

QStringList Page::texts() const
{
    QStringList out;
    for (const PlacedItem& it : items)
        if (!it.text.isEmpty()) out << it.text;
    return out;
}

QStringList Page::line(double top, double bottom) const
{
    std::vector<const PlacedItem*> on;
    for (const PlacedItem& it : items) {
        const double mid = it.rect.center().y();
        // Empty texts are band boxes and are skipped; the half-open range puts a middle lying on a
        // shared boundary in one line only.
        if (!it.text.isEmpty() && mid >= top && mid < bottom) on.push_back(&it);
    }
    // The sort is stable, so items with equal x keep their painting order.
    std::stable_sort(on.begin(), on.end(), [](auto* a, auto* b) { return a->rect.x() < b->rect.x(); });
    QStringList out;
    for (auto* it : on) out << it->text;
    return out;
}

} // namespace report
