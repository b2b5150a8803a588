#include "Filter.h"

#include "DbError.h"

#include <cstdlib>

namespace db {

struct FilterNode {
    enum Kind { And, Or, Compare } kind = Compare;
    std::unique_ptr<FilterNode> left, right;
    // Compare
    int col = -1;
    QString op; // "=", "<>", "<", ">", "<=", ">=", "like"
    QString text; // folded literal
    double number = 0;
    bool numericCompare = false;
};

namespace {

QString rtrimFolded(const char* utf8)
{
    QString s = QString::fromUtf8(utf8);
    qsizetype n = s.size();
    while (n > 0 && s[n - 1] == u' ') --n;
    s.truncate(n);
    return s.toCaseFolded();
}

class Parser {
public:
    Parser(const QString& t, const Filter::Source& s) : t_(t), s_(s) {}

    std::unique_ptr<FilterNode> parseAll()
    {
        auto n = parseOr();
        skipWs();
        if (i_ < t_.size()) fail();
        return n;
    }

private:
    [[noreturn]] void fail() const { throw DbError(QStringLiteral("Неверный фильтр: %1").arg(t_)); }
    void skipWs()
    {
        while (i_ < t_.size() && t_[i_].isSpace()) ++i_;
    }
    bool keyword(const char* kw)
    {
        skipWs();
        const QString k = QString::fromLatin1(kw);
        if (t_.mid(i_, k.size()).compare(k, Qt::CaseInsensitive) != 0) return false;
        const qsizetype end = i_ + k.size();
        if (end < t_.size() && (t_[end].isLetterOrNumber() || t_[end] == u'_')) return false;
        i_ = end;
        return true;
    }
    std::unique_ptr<FilterNode> join(FilterNode::Kind k, std::unique_ptr<FilterNode> l, std::unique_ptr<FilterNode> r)
    {
        auto n = std::make_unique<FilterNode>();
        n->kind = k;
        n->left = std::move(l);
        n->right = std::move(r);
        return n;
    }
    std::unique_ptr<FilterNode> parseOr()
    {
        auto l = parseAnd();
        while (keyword("or")) l = join(FilterNode::Or, std::move(l), parseAnd());
        return l;
    }
    std::unique_ptr<FilterNode> parseAnd()
    {
        auto l = parsePrimary();
        while (keyword("and")) l = join(FilterNode::And, std::move(l), parsePrimary());
        return l;
    }
    std::unique_ptr<FilterNode> parsePrimary()
    {
        skipWs();
        if (i_ < t_.size() && t_[i_] == u'(') {
            ++i_;
            auto n = parseOr();
            skipWs();
            if (i_ >= t_.size() || t_[i_] != u')') fail();
            ++i_;
            return n;
        }
        auto n = std::make_unique<FilterNode>();
        // field name, possibly [bracketed]
        qsizetype start = i_;
        QString name;
        if (i_ < t_.size() && t_[i_] == u'[') {
            const qsizetype close = t_.indexOf(u']', i_);
            if (close < 0) fail();
            name = t_.mid(i_ + 1, close - i_ - 1);
            i_ = close + 1;
        } else {
            while (i_ < t_.size() && (t_[i_].isLetterOrNumber() || t_[i_] == u'_' || t_[i_] == u'.')) ++i_;
            name = t_.mid(start, i_ - start);
        }
        if (name.isEmpty()) fail();
        n->col = s_.columnIndex(name);
        if (n->col < 0) throw DbError(QStringLiteral("Поле \"%1\" не найдено").arg(name));
        skipWs();
        if (keyword("like")) n->op = QStringLiteral("like");
        else {
            static const char* ops[] = {"<>", "!=", "<=", ">=", "=", "<", ">"};
            for (const char* op : ops) {
                const QString o = QString::fromLatin1(op);
                if (t_.mid(i_, o.size()) == o) {
                    n->op = o == u"!=" ? QStringLiteral("<>") : o;
                    i_ += o.size();
                    break;
                }
            }
        }
        if (n->op.isEmpty()) fail();
        skipWs();
        if (i_ < t_.size() && t_[i_] == u'\'') {
            QString v;
            ++i_;
            for (;;) {
                if (i_ >= t_.size()) fail();
                if (t_[i_] == u'\'') {
                    if (i_ + 1 < t_.size() && t_[i_ + 1] == u'\'') {
                        v += u'\'';
                        i_ += 2;
                        continue;
                    }
                    ++i_;
                    break;
                }
                v += t_[i_++];
            }
            n->text = v.toCaseFolded();
            bool ok = false;
            n->number = v.trimmed().toDouble(&ok);
            n->numericCompare = ok && n->op != u"like" && s_.isNumeric(n->col);
        } else {
            start = i_;
            while (i_ < t_.size() && !t_[i_].isSpace() && t_[i_] != u')') ++i_;
            const QString v = t_.mid(start, i_ - start);
            if (v.isEmpty()) fail();
            bool ok = false;
            n->number = v.toDouble(&ok);
            n->text = v.toCaseFolded();
            n->numericCompare = ok && n->op != u"like";
        }
        return n;
    }

    const QString& t_;
    const Filter::Source& s_;
    qsizetype i_ = 0;
};

bool likeAt(const QString& s, qsizetype si, const QString& p, qsizetype pi)
{
    while (pi < p.size()) {
        const QChar c = p[pi];
        if (c == u'%' || c == u'*') {
            while (pi < p.size() && (p[pi] == u'%' || p[pi] == u'*')) ++pi;
            if (pi == p.size()) return true;
            for (qsizetype k = si; k <= s.size(); ++k)
                if (likeAt(s, k, p, pi)) return true;
            return false;
        }
        if (si >= s.size()) return false;
        if (c == u'\\' && pi + 1 < p.size()) { // an escaped character stands for itself
            if (p[pi + 1] != s[si]) return false;
            ++si;
            pi += 2;
            continue;
        }
        if (c != u'_' && c != u'?' && c != s[si]) return false;
        ++si;
        ++pi;
    }
    return si == s.size();
}

bool evaluate(const FilterNode& n, const Filter::Source& s, int row)
{
    switch (n.kind) {
    case FilterNode::And:
        return evaluate(*n.left, s, row) && evaluate(*n.right, s, row);
    case FilterNode::Or:
        return evaluate(*n.left, s, row) || evaluate(*n.right, s, row);
    case FilterNode::Compare:
        break;
    }
    const char* cell = s.cell(row, n.col);
    if (!cell) return false; // a null never matches
    int cmp;
    if (n.numericCompare) {
        char* end = nullptr;
        const double v = std::strtod(cell, &end);
        if (end == cell) return false;
        cmp = v < n.number ? -1 : (v > n.number ? 1 : 0);
    } else {
        const QString v = rtrimFolded(cell);
        if (n.op == u"like") return likeMatch(v, n.text);
        cmp = v.compare(n.text);
    }
    if (n.op == u"=") return cmp == 0;
    if (n.op == u"<>") return cmp != 0;
    if (n.op == u"<") return cmp < 0;
    if (n.op == u">") return cmp > 0;
    if (n.op == u"<=") return cmp <= 0;
    return cmp >= 0;
}

} // namespace

bool likeMatch(const QString& text, const QString& pattern) { return likeAt(text, 0, pattern, 0); }

Filter::Filter() = default;
Filter::~Filter() = default;
Filter::Filter(Filter&&) noexcept = default;
Filter& Filter::operator=(Filter&&) noexcept = default;

Filter Filter::parse(const QString& text, const Source& source)
{
    Filter f;
    f.source_ = &source;
    if (!text.trimmed().isEmpty()) f.root_ = Parser(text, source).parseAll();
    return f;
}

bool Filter::matches(int row) const { return !root_ || evaluate(*root_, *source_, row); }

} // namespace db
