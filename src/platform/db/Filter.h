#pragma once
// Client-side filter texts of the lists: "fio like 'Ив%'", "marka like '%12%'", "naimen=0",
// "o_id=15", "b_excluded=0", "id_level=2 and b_excluded=0". Conditions are joined with
// "and" / "or" (and binds tighter), may be grouped in parentheses; operators = <> != < > <= >= like.
// Text comparisons ignore letter case and trailing blanks, as a search box should;
// '' inside a quoted value is one apostrophe.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace db {

struct FilterNode;

class Filter {
public:
    // What the filter needs to know of the rows it tests.
    struct Source {
        std::function<int(const QString&)> columnIndex; // -1 when there is no such column
        std::function<bool(int col)> isNumeric;
        std::function<const char*(int row, int col)> cell; // UTF-8 text, nullptr for null
    };

    Filter();
    ~Filter();
    Filter(Filter&&) noexcept;
    Filter& operator=(Filter&&) noexcept;

    // Throws DbError on a text it cannot read or on an unknown field.
    static Filter parse(const QString& text, const Source& source);

    bool matches(int row) const;
    bool empty() const { return !root_; }

private:
    std::unique_ptr<FilterNode> root_;
    const Source* source_ = nullptr;
};

// SQL-style LIKE on already case-folded texts: % any run, _ one character (* and ? too).
bool likeMatch(const QString& text, const QString& pattern);

} // namespace db
