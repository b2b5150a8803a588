#pragma once
// A text with a hash of its own, FNV-1a over its characters, for the tables of shaped texts the
// preview, the printer and the PDF writer keep: QString's own hash took longer than drawing the
// short texts of a report.
#include <QString>

#include <cstddef>

namespace report {

struct TextKey {
    QString text;
    size_t hash = 14695981039346656037ull;
    explicit TextKey(const QString& t) : text(t)
    {
        for (QChar c : t) hash = (hash ^ c.unicode()) * 1099511628211ull;
    }
    bool operator==(const TextKey& other) const { return hash == other.hash && text == other.text; }
};
inline size_t qHash(const TextKey& key, size_t seed) { return key.hash ^ seed; }

} // namespace report
