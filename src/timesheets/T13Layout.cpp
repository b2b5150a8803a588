#include "T13Layout.h"

#include "platform/report/Report.h"
#include "platform/sheet/Workbook.h"

#include <algorithm>
#include <functional>

namespace app {

namespace {

using report::Frame;

// Columns of the printed form, mm from the printable area's left edge.
constexpr double kNumberX = 0, kNumberW = 7;
constexpr double kNameX = 7, kNameW = 36;
constexpr double kTabX = 43, kTabW = 12;
constexpr double kDaysX = 55, kDayW = 6.3; // 16 cells
constexpr double kHalfX = kDaysX + 16 * kDayW, kHalfW = 13;
constexpr double kMonthX = kHalfX + kHalfW, kMonthW = 13;
constexpr double kPayX = kMonthX + kMonthW; // two blocks of code, account, hours
constexpr double kPayCodeW = 9, kPayAccountW = 9, kPayHoursW = 10, kPayBlockW = kPayCodeW + kPayAccountW + kPayHoursW;
constexpr double kAbsX = kPayX + 2 * kPayBlockW; // code, days (hours), twice
constexpr double kAbsCodeW = 9, kAbsDaysW = 13;
constexpr double kWidth = kAbsX + 2 * (kAbsCodeW + kAbsDaysW);
constexpr double kRowH = 4; // a worker's four rows

QString ru(const char* s) { return QString::fromUtf8(s); }

// A framed cell with one line of text.
report::Item& cell(report::Band& b, double x, double y, double w, double h, const QString& text, double pt = 6.5, bool bold = false)
{
    return b.label(QRectF(x, y, w, h), text).pt(pt).bold(bold).center().frame(Frame::all());
}

// A framed cell with lines of text stacked in it.
void cellLines(report::Band& b, double x, double y, double w, double h, const QStringList& lines, double pt = 6)
{
    b.label(QRectF(x, y, w, h), QString()).frame(Frame::all());
    const double lineH = pt * 0.42;
    double top = y + (h - lineH * double(lines.size())) / 2;
    for (const QString& l : lines) {
        b.label(QRectF(x, top, w, lineH), l).pt(pt).center();
        top += lineH;
    }
}

// A text of the header, read when the report is prepared (the header changes between previews).
report::Item& headText(report::Band& b, const QRectF& r, const QString& text)
{
    const QString* t = &text;
    return b.expr(r, [t](const report::Context&) -> report::Value { return *t; });
}

// A filled-in line of the header with its small caption under it: "(наименование организации)".
void underlined(report::Band& b, double x, double y, double w, const QString& text, const QString& caption)
{
    headText(b, QRectF(x, y, w, 5), text).pt(9).center().frame(Frame::below());
    report::Item& c = b.label(QRectF(x, y + 5, w, 3), caption).pt(5.5).center();
    c.font.italic = true;
}

// The day a cell of a half stands for (the 16th cell of the first half is the form's "X").
int dayOf(int half, int cellIndex) { return half == 0 ? (cellIndex < 15 ? cellIndex + 1 : 0) : 16 + cellIndex; }

} // namespace

void layOutT13(report::Report& rep, db::Query& query, const std::vector<T13Line>& lines, const T13Header& header)
{
    rep.setQuery(&query);
    rep.page.orientation = report::Orientation::Landscape;
    rep.page.left = rep.page.right = 7;
    rep.page.top = rep.page.bottom = 7;
    rep.printIfEmpty = true;
    rep.pageFooterOnLastPage = true;
    rep.zoom = report::Report::Zoom::PageWidth;
    const T13Header* h = &header;
    const std::vector<T13Line>* all = &lines;
    // the form a band's row stands in
    auto form = [h](const report::Context& c) -> const T13Form& { return h->formOf(size_t(std::max(0, c.row().record()))); };

    // a month without a worker to list: a line that says so
    report::Band& none = rep.addHeader(10);
    none.heightFor = [](const report::Row& r) { return r.valid() ? 0.0 : 10.0; };
    none.label(QRectF(0, 0, kWidth, 8), ru("За месяц нет ни одного работника для табеля.")).pt(9);

    // One form per department: it begins a page, its pages numbered from 1.
    report::Group& byForm = rep.addGroup([all](const report::Row& r) {
        const size_t i = size_t(r.record());
        return i < all->size() ? QString::number((*all)[i].departmentId) : QString();
    });
    byForm.ownPages = true;

    // the form's head
    report::Band& head = byForm.header.setHeight(56);
    head.label(QRectF(kWidth - 90, 0, 90, 3), ru("Унифицированная форма № Т-13")).pt(6).right();
    head.label(QRectF(kWidth - 90, 3, 90, 3), ru("Утверждена постановлением Госкомстата России от 05.01.2004 № 1")).pt(6).right();
    cell(head, kWidth - 22, 7, 22, 4, ru("Код"), 6.5);
    head.label(QRectF(kWidth - 52, 11, 29, 4), ru("Форма по ОКУД")).pt(6.5).right();
    cell(head, kWidth - 22, 11, 22, 4, ru("0301008"), 7, true);
    head.label(QRectF(kWidth - 52, 15, 29, 4), ru("по ОКПО")).pt(6.5).right();
    headText(head, QRectF(kWidth - 22, 15, 22, 4), header.okpo).pt(7).center().frame(Frame::all());
    underlined(head, 0, 10, kWidth - 60, header.organisation, ru("(наименование организации)"));
    head.expr(QRectF(0, 20, kWidth - 60, 5), [form](const report::Context& c) -> report::Value { return form(c).department; })
        .pt(9)
        .center()
        .frame(Frame::below());
    head.label(QRectF(0, 25, kWidth - 60, 3), ru("(структурное подразделение)")).pt(5.5).center().font.italic = true;
    const double bx = kWidth - 112;
    cellLines(head, bx, 31, 26, 8, {ru("Номер"), ru("документа")}, 6.5);
    cellLines(head, bx + 26, 31, 26, 8, {ru("Дата"), ru("составления")}, 6.5);
    cell(head, bx + 52, 31, 60, 4, ru("Отчетный период"), 6.5);
    cell(head, bx + 52, 35, 30, 4, ru("с"), 6.5);
    cell(head, bx + 82, 35, 30, 4, ru("по"), 6.5);
    head.expr(QRectF(bx, 39, 26, 5), [form](const report::Context& c) -> report::Value { return form(c).number; })
        .pt(8)
        .bold()
        .center()
        .frame(Frame::all());
    head.expr(QRectF(bx + 26, 39, 26, 5), [form](const report::Context& c) -> report::Value { return form(c).date; })
        .pt(8)
        .bold()
        .center()
        .frame(Frame::all());
    headText(head, QRectF(bx + 52, 39, 30, 5), header.periodFrom).pt(8).bold().center().frame(Frame::all());
    headText(head, QRectF(bx + 82, 39, 30, 5), header.periodTo).pt(8).bold().center().frame(Frame::all());
    head.label(QRectF(0, 40, bx - 10, 6), ru("ТАБЕЛЬ")).pt(11).bold().center();
    head.label(QRectF(0, 46, bx - 10, 5), ru("учета рабочего времени")).pt(9).bold().center();
    // a corrective one says which it corrects; a closed month says so
    head.expr(QRectF(0, 51, kWidth, 4.5),
              [form, h](const report::Context& c) -> report::Value {
                  QStringList said;
                  if (!form(c).kindText().isEmpty()) said << form(c).kindText();
                  if (!h->closedNote.isEmpty()) said << h->closedNote;
                  return said.join(QStringLiteral(". "));
              })
        .pt(8)
        .bold()
        .center();

    // the column heads, at the top of every page of the form
    const double h1 = 9, h2 = 4.5, h3 = 4.5, hn = 3.5, hTop = h1 + h2 + h3; // and the numbers' row under them
    report::Band& heads = byForm.pageHeader.setHeight(hTop + hn);
    cellLines(heads, kNumberX, 0, kNumberW, hTop, {ru("Номер"), ru("по по-"), ru("рядку")});
    cellLines(heads, kNameX, 0, kNameW, hTop, {ru("Фамилия, инициалы,"), ru("должность (специаль-"), ru("ность, профессия)")});
    cellLines(heads, kTabX, 0, kTabW, hTop, {ru("Табель-"), ru("ный"), ru("номер")});
    cellLines(heads, kDaysX, 0, 16 * kDayW, h1, {ru("Отметки о явках и неявках на работу по числам месяца")}, 6.5);
    for (int half = 0; half < 2; ++half)
        for (int i = 0; i < 16; ++i) {
            const int d = dayOf(half, i);
            cell(heads, kDaysX + i * kDayW, h1 + half * h2, kDayW, half ? h3 : h2, d ? QString::number(d) : ru("X"), 6);
        }
    cellLines(heads, kHalfX, 0, kHalfW + kMonthW, h1, {ru("Отработано за")});
    cellLines(heads, kHalfX, h1, kHalfW, h2 + h3, {ru("половину"), ru("месяца"), ru("(I, II)")}, 5.5);
    cellLines(heads, kMonthX, h1, kMonthW, h2 + h3, {ru("месяц"), ru("дни / часы")}, 5.5);
    cellLines(heads, kPayX, 0, 2 * kPayBlockW, h1, {ru("Данные для начисления заработной платы"), ru("по видам и направлениям затрат")},
              5.5);
    for (int block = 0; block < 2; ++block) {
        const double x = kPayX + block * kPayBlockW;
        cellLines(heads, x, h1, kPayCodeW, h2 + h3, {ru("код"), ru("вида"), ru("оплаты")}, 5.5);
        cellLines(heads, x + kPayCodeW, h1, kPayAccountW, h2 + h3, {ru("корре-"), ru("спондир."), ru("счет")}, 5.5);
        cellLines(heads, x + kPayCodeW + kPayAccountW, h1, kPayHoursW, h2 + h3, {ru("дни"), ru("(часы)")}, 5.5);
    }
    cellLines(heads, kAbsX, 0, 2 * (kAbsCodeW + kAbsDaysW), h1, {ru("Неявки по причинам")}, 6);
    for (int pair = 0; pair < 2; ++pair) {
        const double x = kAbsX + pair * (kAbsCodeW + kAbsDaysW);
        cellLines(heads, x, h1, kAbsCodeW, h2 + h3, {ru("код")}, 5.5);
        cellLines(heads, x + kAbsCodeW, h1, kAbsDaysW, h2 + h3, {ru("дни"), ru("(часы)")}, 5.5);
    }
    // the columns' numbers
    cell(heads, kNumberX, hTop, kNumberW, hn, ru("1"), 5.5);
    cell(heads, kNameX, hTop, kNameW, hn, ru("2"), 5.5);
    cell(heads, kTabX, hTop, kTabW, hn, ru("3"), 5.5);
    cell(heads, kDaysX, hTop, 16 * kDayW, hn, ru("4"), 5.5);
    cell(heads, kHalfX, hTop, kHalfW, hn, ru("5"), 5.5);
    cell(heads, kMonthX, hTop, kMonthW, hn, ru("6"), 5.5);
    for (int block = 0; block < 2; ++block) {
        const double x = kPayX + block * kPayBlockW;
        cell(heads, x, hTop, kPayCodeW, hn, ru("7"), 5.5);
        cell(heads, x + kPayCodeW, hTop, kPayAccountW, hn, ru("8"), 5.5);
        cell(heads, x + kPayCodeW + kPayAccountW, hTop, kPayHoursW, hn, ru("9"), 5.5);
    }
    for (int c = 0; c < 4; ++c)
        cell(heads, kAbsX + (c / 2) * (kAbsCodeW + kAbsDaysW) + (c % 2) * kAbsCodeW, hTop, c % 2 ? kAbsDaysW : kAbsCodeW, hn,
             QString::number(10 + c), 5.5);

    // a worker: four rows
    report::Band& d = rep.detail;
    d.setHeight(4 * kRowH);
    auto line = [all](const report::Context& c) -> const T13Line& { return (*all)[size_t(c.row().record())]; };
    // a framed cell showing what `f` makes of the row's worker
    auto text = [&d, line](double x, double y, double w, double ht, std::function<QString(const T13Line&)> f,
                           double pt = 6) -> report::Item& {
        return d.expr(QRectF(x, y, w, ht), [f, line](const report::Context& c) -> report::Value { return f(line(c)); })
            .pt(pt)
            .center()
            .frame(Frame::all());
    };
    // the number in order within the form
    d.expr(QRectF(kNumberX, 0, kNumberW, 4 * kRowH),
           [h](const report::Context& c) -> report::Value {
               const size_t i = size_t(c.row().record());
               return double(i - h->formOf(i).first + 1);
           })
        .pt(7)
        .center()
        .frame(Frame::all());
    d.label(QRectF(kNameX, 0, kNameW, 4 * kRowH), QString()).frame(Frame::all());
    d.expr(QRectF(kNameX, 0, kNameW, 2 * kRowH), [line](const report::Context& c) -> report::Value { return line(c).name; })
        .pt(7)
        .left()
        .wrap();
    report::Item& pos =
        d.expr(QRectF(kNameX, 2 * kRowH, kNameW, 2 * kRowH), [line](const report::Context& c) -> report::Value { return line(c).position; })
            .pt(6)
            .left()
            .wrap();
    pos.font.italic = true;
    text(
        kTabX, 0, kTabW, 4 * kRowH, [](const T13Line& l) { return l.personnelNumber; }, 7);
    for (int half = 0; half < 2; ++half)
        for (int i = 0; i < 16; ++i) {
            const int day = dayOf(half, i);
            const double x = kDaysX + i * kDayW, y = half * 2 * kRowH;
            if (!day) {
                cell(d, x, y, kDayW, kRowH, ru("X"), 6);
                cell(d, x, y + kRowH, kDayW, kRowH, ru("X"), 6);
                continue;
            }
            text(
                x, y, kDayW, kRowH, [day](const T13Line& l) { return l.days[size_t(day - 1)].codes; }, 5.5);
            text(
                x, y + kRowH, kDayW, kRowH, [day](const T13Line& l) { return l.days[size_t(day - 1)].hours; }, 5.5);
        }
    auto number = [](int v) { return v ? QString::number(v) : QString(); };
    for (int half = 0; half < 2; ++half) {
        text(kHalfX, half * 2 * kRowH, kHalfW, kRowH, [half, number](const T13Line& l) { return number(l.halfDays[half]); });
        text(kHalfX, (half * 2 + 1) * kRowH, kHalfW, kRowH, [half](const T13Line& l) { return t13Hours(l.halfMinutes[half]); });
    }
    text(
        kMonthX, 0, kMonthW, 2 * kRowH, [number](const T13Line& l) { return number(l.monthDays); }, 7)
        .bold();
    text(
        kMonthX, 2 * kRowH, kMonthW, 2 * kRowH, [](const T13Line& l) { return t13Hours(l.monthMinutes); }, 7)
        .bold();
    for (int r = 0; r < 4; ++r) {
        const double y = r * kRowH;
        // the pay data of the r-th kind of hours the worker has and the plant has a code for
        auto pay = [r, h](const T13Line& l) {
            const std::vector<T13PayRow> rows = t13PayRows(l, *h);
            return size_t(r) < rows.size() ? rows[size_t(r)] : T13PayRow{};
        };
        text(kPayX, y, kPayCodeW, kRowH, [pay](const T13Line& l) { return pay(l).code; });
        text(kPayX + kPayCodeW, y, kPayAccountW, kRowH, [pay](const T13Line& l) { return pay(l).account; });
        text(
            kPayX + kPayCodeW + kPayAccountW, y, kPayHoursW, kRowH, [pay](const T13Line& l) { return pay(l).daysHours; }, 5.5);
        const double x2 = kPayX + kPayBlockW;
        cell(d, x2, y, kPayCodeW, kRowH, QString());
        cell(d, x2 + kPayCodeW, y, kPayAccountW, kRowH, QString());
        cell(d, x2 + kPayCodeW + kPayAccountW, y, kPayHoursW, kRowH, QString());
        // absences: the first pair of columns down, then the second
        for (int pair = 0; pair < 2; ++pair) {
            const size_t slot = size_t(pair * 4 + r);
            const double x = kAbsX + pair * (kAbsCodeW + kAbsDaysW);
            text(x, y, kAbsCodeW, kRowH,
                 [slot](const T13Line& l) { return slot < l.absences.size() ? l.absences[slot].first : QString(); });
            text(x + kAbsCodeW, y, kAbsDaysW, kRowH,
                 [slot](const T13Line& l) { return slot < l.absences.size() ? QString::number(l.absences[slot].second) : QString(); });
        }
    }

    // signatures at the foot of each form (the department's head signs his), and under a corrective
    // one what it changes
    report::Band& foot = byForm.footer;
    constexpr double kSigned = 34, kChangeH = 3.4;
    foot.setHeight(kSigned);
    foot.heightFor = [h](const report::Row& r) {
        const T13Form& f = h->formOf(size_t(std::max(0, r.record())));
        return kSigned + (f.changes.isEmpty() ? 0 : 5 + kChangeH * double(std::min<qsizetype>(f.changes.size(), kT13ChangesShown + 1)));
    };
    const char* const signers[] = {"Ответственное лицо", "Руководитель структурного подразделения", "Работник кадровой службы"};
    for (int i = 0; i < 3; ++i) {
        const double y = 4 + i * 10;
        foot.label(QRectF(0, y, 62, 5), ru(signers[i])).pt(7.5);
        const double xs[] = {62, 112, 142};
        const double ws[] = {46, 26, 46};
        const char* const captions[] = {"(должность)", "(личная подпись)", "(расшифровка подписи)"};
        for (int k = 0; k < 3; ++k) {
            if (i == 1 && k != 1) {
                // the head's position and name, as the department keeps them
                foot.expr(QRectF(xs[k], y, ws[k], 5),
                          [form, k](const report::Context& c) -> report::Value { return k == 0 ? form(c).headPosition : form(c).headName; })
                    .pt(7)
                    .center()
                    .frame(Frame::below());
            } else {
                foot.label(QRectF(xs[k], y, ws[k], 5), QString()).frame(Frame::below());
            }
            report::Item& c = foot.label(QRectF(xs[k], y + 5, ws[k], 3), ru(captions[k])).pt(5.5).center();
            c.font.italic = true;
        }
        foot.label(QRectF(194, y, 60, 5), ru("«____» ______________ 20___ г.")).pt(7.5);
    }
    foot.expr(QRectF(0, kSigned, kWidth, 5),
              [form](const report::Context& c) -> report::Value {
                  return form(c).changes.isEmpty() ? QString() : ru("Изменения ") + form(c).corrects + u':';
              })
        .pt(8)
        .bold();
    for (int k = 0; k <= kT13ChangesShown; ++k)
        foot.expr(QRectF(0, kSigned + 5 + k * kChangeH, kWidth, kChangeH),
                  [form, k](const report::Context& c) -> report::Value {
                      const QStringList& changes = form(c).changes;
                      if (k < kT13ChangesShown) return k < changes.size() ? changes[k] : QString();
                      return changes.size() > kT13ChangesShown
                                 ? ru("и ещё изменений: %1 (весь список — в окне «Табель Т-13»)").arg(changes.size() - kT13ChangesShown)
                                 : QString();
                  })
            .pt(6.5);

    rep.pageFooter.setHeight(5);
    rep.pageFooter.pageNumber(kWidth - 30, 30).right().pt(7);
}

// ---- the workbook ----------------------------------------------------------------------------

int t13WorkbookDayColumn(int day) { return t13col::FirstDay + (day <= 15 ? day - 1 : day - 16); }

namespace {
constexpr int kHeadRows = 16; // the form's head and the column heads
constexpr double kWorkerRowPoints = 15, kDefaultRowPoints = 15;
constexpr double kMarginInches = 0.4;
constexpr double kFooterPoints = 18; // the page number's line, which some spreadsheets take from the page
} // namespace

int t13WorkbookRow(int worker) { return kHeadRows + 4 * worker; }

int writeT13Form(sheet::Workbook& wb, int sheetNo, const std::vector<T13Line>& all, const T13Form& form, const T13Header& header)
{
    const std::vector<T13Line> lines(all.begin() + std::ptrdiff_t(form.first), all.begin() + std::ptrdiff_t(form.first + form.count));
    using sheet::Style;
    Style framed;
    framed.border = true;
    framed.align = Style::Align::Center;
    framed.middle = true;
    framed.wrap = true;
    framed.size = 8;
    Style small = framed;
    small.size = 7;
    Style nameStyle = framed;
    nameStyle.align = Style::Align::Left;
    Style plain;
    plain.size = 8;
    Style caption = plain;
    caption.italic = true;
    caption.size = 7;
    caption.align = Style::Align::Center;
    Style right = plain;
    right.align = Style::Align::Right;
    Style title = plain;
    title.size = 12;
    title.align = Style::Align::Center;
    const int sFramed = wb.addStyle(framed), sSmall = wb.addStyle(small), sName = wb.addStyle(nameStyle), sPlain = wb.addStyle(plain),
              sCaption = wb.addStyle(caption), sRight = wb.addStyle(right), sTitle = wb.addStyle(title);
    Style underline = plain;
    underline.align = Style::Align::Center;
    underline.lineBelow = true;
    const int sLine = wb.addStyle(underline);
    Style boldCentre = plain;
    boldCentre.align = Style::Align::Center;
    const int sBoldCentre = wb.addStyle(boldCentre);
    Style changeStyle = plain;
    changeStyle.wrap = true;
    changeStyle.align = Style::Align::Left;
    const int sChange = wb.addStyle(changeStyle);

    auto put = [&](int col, int row, const QString& text, int style, bool bold = false, bool asText = false) {
        wb.write(sheetNo, col, row, text, asText, bold);
        wb.format(sheetNo, col, row, style);
    };
    // a merged rectangle; its text stays text unless it is a figure to add up
    auto box = [&](int c1, int r1, int c2, int r2, const QString& text, int style, bool bold = false, bool figure = false) {
        for (int r = r1; r <= r2; ++r)
            for (int c = c1; c <= c2; ++c) wb.format(sheetNo, c, r, style);
        wb.write(sheetNo, c1, r1, text, !figure, bold);
        wb.merge(sheetNo, c1, r1, c2, r2);
    };
    using namespace t13col;
    const int last = AbsenceDays2;

    // the head
    box(AbsenceCode, 1, last, 1, ru("Унифицированная форма № Т-13"), sRight);
    box(AbsenceCode - 6, 2, last, 2, ru("Утверждена постановлением Госкомстата России от 05.01.2004 № 1"), sRight);
    put(last, 3, ru("Код"), sFramed);
    box(AbsenceCode, 4, AbsenceCode2, 4, ru("Форма по ОКУД"), sRight);
    put(last, 4, ru("0301008"), sFramed, true, true);
    box(AbsenceCode, 5, AbsenceCode2, 5, ru("по ОКПО"), sRight);
    put(last, 5, header.okpo, sFramed, false, true);
    box(Number, 4, Month, 4, header.organisation, sLine, true);
    box(Number, 5, Month, 5, ru("(наименование организации)"), sCaption);
    box(Number, 6, Month, 6, form.department, sLine, true);
    box(Number, 7, Month, 7, ru("(структурное подразделение)"), sCaption);
    box(PayCode, 8, PayHours, 9, ru("Номер документа"), sSmall);
    box(PayCode2, 8, PayHours2, 9, ru("Дата составления"), sSmall);
    box(AbsenceCode, 8, last, 8, ru("Отчетный период"), sSmall);
    box(AbsenceCode, 9, AbsenceDays, 9, ru("с"), sSmall);
    box(AbsenceCode2, 9, last, 9, ru("по"), sSmall);
    box(PayCode, 10, PayHours, 10, form.number, sFramed, true);
    box(PayCode2, 10, PayHours2, 10, form.date, sFramed, true);
    box(AbsenceCode, 10, AbsenceDays, 10, header.periodFrom, sFramed, true);
    box(AbsenceCode2, 10, last, 10, header.periodTo, sFramed, true);
    box(Number, 11, Month, 11, ru("ТАБЕЛЬ учета рабочего времени"), sTitle, true);
    {
        // a corrective one says which it corrects; a closed month says so
        QStringList said;
        if (!form.kindText().isEmpty()) said << form.kindText();
        if (!header.closedNote.isEmpty()) said << header.closedNote;
        if (!said.isEmpty()) box(Number, 12, last, 12, said.join(QStringLiteral(". ")), sBoldCentre, true);
    }

    // the column heads
    const int h1 = 13, h2 = 14, h3 = 15, hn = 16;
    box(Number, h1, Number, h3, ru("Номер по порядку"), sSmall);
    box(Name, h1, Name, h3, ru("Фамилия, инициалы, должность (специальность, профессия)"), sSmall);
    box(PersonnelNo, h1, PersonnelNo, h3, ru("Табельный номер"), sSmall);
    box(FirstDay, h1, FirstDay + 15, h1, ru("Отметки о явках и неявках на работу по числам месяца"), sSmall);
    for (int i = 0; i < 16; ++i) {
        put(FirstDay + i, h2, i < 15 ? QString::number(i + 1) : ru("X"), sSmall, true);
        put(FirstDay + i, h3, QString::number(16 + i), sSmall, true);
    }
    box(Half, h1, Month, h1, ru("Отработано за"), sSmall);
    box(Half, h2, Half, h3, ru("половину месяца (I, II)"), sSmall);
    box(Month, h2, Month, h3, ru("месяц: дни, часы"), sSmall);
    box(PayCode, h1, PayHours2, h1, ru("Данные для начисления заработной платы по видам и направлениям затрат"), sSmall);
    for (int c : {PayCode, PayCode2}) {
        box(c, h2, c, h3, ru("код вида оплаты"), sSmall);
        box(c + 1, h2, c + 1, h3, ru("корреспондирующий счет"), sSmall);
        box(c + 2, h2, c + 2, h3, ru("дни (часы)"), sSmall);
    }
    box(AbsenceCode, h1, last, h1, ru("Неявки по причинам"), sSmall);
    for (int c : {AbsenceCode, AbsenceCode2}) {
        box(c, h2, c, h3, ru("код"), sSmall);
        box(c + 1, h2, c + 1, h3, ru("дни (часы)"), sSmall);
    }
    const int numbers[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 7, 8, 9, 10, 11, 12, 13};
    box(FirstDay, hn, FirstDay + 15, hn, ru("4"), sSmall);
    int at = 0;
    for (int c = Number; c <= last; ++c) {
        if (c > FirstDay && c <= FirstDay + 15) continue;
        if (c == FirstDay) {
            ++at;
            continue;
        }
        put(c, hn, QString::number(numbers[at++]), sSmall);
    }

    // the workers, four rows each
    int row = kHeadRows + 1;
    auto number = [](int v) { return v ? QString::number(v) : QString(); };
    for (size_t w = 0; w < lines.size(); ++w, row += 4) {
        const T13Line& l = lines[w];
        box(Number, row, Number, row + 3, QString::number(w + 1), sFramed, false, true);
        box(Name, row, Name, row + 3, l.position.isEmpty() ? l.name : l.name + u'\n' + l.position, sName);
        box(PersonnelNo, row, PersonnelNo, row + 3, l.personnelNumber, sFramed);
        for (int i = 0; i < 16; ++i) {
            const int c = FirstDay + i;
            if (i < 15) {
                put(c, row, l.days[size_t(i)].codes, sFramed, false, true);
                put(c, row + 1, l.days[size_t(i)].hours, sFramed, false, true);
            } else {
                put(c, row, ru("X"), sFramed);
                put(c, row + 1, ru("X"), sFramed);
            }
            put(c, row + 2, l.days[size_t(15 + i)].codes, sFramed, false, true);
            put(c, row + 3, l.days[size_t(15 + i)].hours, sFramed, false, true);
        }
        put(Half, row, number(l.halfDays[0]), sFramed);
        put(Half, row + 1, t13Hours(l.halfMinutes[0]), sFramed);
        put(Half, row + 2, number(l.halfDays[1]), sFramed);
        put(Half, row + 3, t13Hours(l.halfMinutes[1]), sFramed);
        box(Month, row, Month, row + 1, number(l.monthDays), sFramed, true, true);
        box(Month, row + 2, Month, row + 3, t13Hours(l.monthMinutes), sFramed, true, true);
        const std::vector<T13PayRow> pay = t13PayRows(l, header);
        for (int r = 0; r < 4; ++r) {
            const T13PayRow p = size_t(r) < pay.size() ? pay[size_t(r)] : T13PayRow{};
            put(PayCode, row + r, p.code, sFramed, false, true);
            put(PayAccount, row + r, p.account, sFramed, false, true);
            put(PayHours, row + r, p.daysHours, sFramed, false, true);
            for (int c : {PayCode2, PayAccount2, PayHours2}) put(c, row + r, QString(), sFramed);
            for (int pair = 0; pair < 2; ++pair) {
                const size_t slot = size_t(pair * 4 + r);
                const bool has = slot < l.absences.size();
                put(pair ? AbsenceCode2 : AbsenceCode, row + r, has ? l.absences[slot].first : QString(), sFramed, false, true);
                put(pair ? AbsenceDays2 : AbsenceDays, row + r, has ? QString::number(l.absences[slot].second) : QString(), sFramed);
            }
            wb.setRowHeight(sheetNo, row + r, kWorkerRowPoints);
        }
    }

    // signatures
    row += 1;
    const char* const signers[] = {"Ответственное лицо", "Руководитель структурного подразделения", "Работник кадровой службы"};
    for (const char* who : signers) {
        const bool head = who == signers[1]; // the department's head: his position and name as kept
        box(Number, row, PersonnelNo, row, ru(who), sPlain);
        box(FirstDay, row, FirstDay + 4, row, head ? form.headPosition : QString(), sLine);
        box(FirstDay + 6, row, FirstDay + 9, row, QString(), sLine);
        box(FirstDay + 11, row, Half, row, head ? form.headName : QString(), sLine);
        box(FirstDay, row + 1, FirstDay + 4, row + 1, ru("(должность)"), sCaption);
        box(FirstDay + 6, row + 1, FirstDay + 9, row + 1, ru("(личная подпись)"), sCaption);
        box(FirstDay + 11, row + 1, Half, row + 1, ru("(расшифровка подписи)"), sCaption);
        box(PayCode, row, PayHours2, row, ru("«____» ______________ 20___ г."), sPlain);
        row += 3;
    }
    // what a corrective one changes
    if (!form.changes.isEmpty()) {
        box(Number, row, last, row, ru("Изменения ") + form.corrects + u':', sPlain, true);
        ++row;
        for (const QString& change : form.changes) {
            box(Number, row, last, row, change, sChange);
            ++row;
        }
    }

    // sizes and printing: A4 landscape, one page wide
    wb.setColumnWidth(sheetNo, Number, 4);
    wb.setColumnWidth(sheetNo, Name, 26);
    wb.setColumnWidth(sheetNo, PersonnelNo, 8);
    for (int c = FirstDay; c < FirstDay + 16; ++c) wb.setColumnWidth(sheetNo, c, 4.6);
    wb.setColumnWidth(sheetNo, Half, 8);
    wb.setColumnWidth(sheetNo, Month, 8);
    for (int c = PayCode; c <= last; ++c) wb.setColumnWidth(sheetNo, c, 6.5);
    for (int r : {h1, h2, h3}) wb.setRowHeight(sheetNo, r, r == h1 ? 30 : 24);
    // A4 landscape fitted to one page wide by the spreadsheet itself (LibreOffice measures a column by
    // the font it has, DejaVu or Carlito, wider than Excel's Calibri: a scale of our own fitted Excel
    // and printed two pages wide there); the column heads on every page, the page numbers at the foot,
    // and a page break before the worker whose four rows would not fit: a spreadsheet keeps no rows
    // together by itself. The breaks are laid at the largest scale the fit can come to (Excel's
    // widths), so a spreadsheet that fits smaller only has room to spare.
    double widthPoints = 0;
    for (int c = Number; c <= last; ++c) widthPoints += (wb.columnWidth(sheetNo, c) * 7 + 5) * 0.75; // characters → pixels → points
    const double pageWidth = (297 / 25.4 - 2 * kMarginInches) * 72, pageHeight = (210 / 25.4 - 2 * kMarginInches) * 72;
    const double scale = std::min(1.0, pageWidth / widthPoints);
    sheet::PrintSetup print;
    print.landscape = true;
    print.margin = kMarginInches;
    print.fitToWidth = true;
    print.repeatFirst = h1;
    print.repeatLast = hn;
    print.footer = QStringLiteral("&R&P");
    const double usable = (pageHeight - kFooterPoints) / scale;
    double headPoints = 0;
    for (int r = 1; r <= hn; ++r) headPoints += r == h1 ? 30 : (r == h2 || r == h3) ? 24 : kDefaultRowPoints;
    const double repeatedPoints = 30 + 24 + 24 + kDefaultRowPoints;
    double used = headPoints;
    for (size_t w = 0; w < lines.size(); ++w) {
        if (used + 4 * kWorkerRowPoints > usable) {
            print.pageStarts.push_back(t13WorkbookRow(int(w)) + 1);
            used = repeatedPoints;
        }
        used += 4 * kWorkerRowPoints;
    }
    wb.setPrint(sheetNo, print);
    return row;
}

int writeT13(sheet::Workbook& wb, const std::vector<T13Line>& lines, const T13Header& header)
{
    // one sheet a form, named after its department; a month without a worker, the head alone
    std::vector<T13Form> forms = header.forms;
    if (forms.empty()) forms.push_back(T13Form{});
    int sheets = 0;
    for (const T13Form& f : forms) {
        const int sheetNo = sheets == 0 ? 1 : wb.addSheet();
        ++sheets;
        wb.setSheetName(sheetNo, f.department.isEmpty() ? (f.departmentId ? ru("Табель") : ru("Без подразделения")) : f.department);
        writeT13Form(wb, sheetNo, lines, f, header);
    }
    return sheets;
}

} // namespace app
