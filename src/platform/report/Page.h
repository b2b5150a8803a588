#pragma once
// The page model of a prepared report: every placed item with its page, its rectangle in
// millimetres from the paper's top-left corner, its text and its look. Painting (preview,
// printer, PDF) reads nothing else, and tests read what stands where from it.
#include <QColor>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <vector>

namespace report {

enum class Orientation { Portrait, Landscape };
enum class Align { Left, Center, Right };

// Lines drawn on the edges of an item or a band.
struct Frame {
    bool top = false, bottom = false, left = false, right = false;

    static Frame none() { return {}; }
    static Frame all() { return {true, true, true, true}; }
    static Frame topBottom() { return {true, true, false, false}; }
    static Frame leftRight() { return {false, false, true, true}; }
    static Frame below() { return {false, true, false, false}; }
    bool any() const { return top || bottom || left || right; }
    bool operator==(const Frame&) const = default;
};

// "Arial" is asked for by name; the system's font configuration maps it to a metric twin.
struct Font {
    QString family = QStringLiteral("Arial");
    double size = 10; // points
    bool bold = false;
    bool italic = false;
    bool operator==(const Font&) const = default;
};

// One rectangle on a page: a band's background and frame (empty text) or an item.
struct PlacedItem {
    QRectF rect; // mm from the paper's top-left corner
    QString text;
    Font font;
    Align align = Align::Left;
    QColor background; // invalid: transparent
    Frame frame;
    int record = -1; // the row a detail or group band was placed for; -1 for the others
};

struct Page {
    std::vector<PlacedItem> items; // in painting order: a band's box, then its items

    // The first item showing exactly this text; nullptr when none does.
    const PlacedItem* find(const QString& text) const;
    // Every item showing exactly this text.
    std::vector<const PlacedItem*> findAll(const QString& text) const;
    // The texts of the page's items, non-empty ones, in painting order.
    QStringList texts() const;
    // The texts standing on one line (items whose vertical middle lies in [top, bottom)),
    // ordered from left to right.
    QStringList line(double top, double bottom) const;
};

struct Document {
    QSizeF paper; // mm, already turned for landscape
    Orientation orientation = Orientation::Portrait;
    double lineWidth = 0.2; // mm, of every frame line
    std::vector<Page> pages;

    int pageCount() const { return int(pages.size()); }
};

} // namespace report
