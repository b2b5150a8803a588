/*
 * Shows a report's pages while the rest of the report may still be laid out. The PageView scroll
 * area draws each visible page from the document into an image at a whole number of dots per inch,
 * and keeps recent images in a most-recent-first list. The PreviewWindow dialog wraps the view
 * with paging and zoom actions, a page spin box and a status line. A zero-interval timer runs
 * layOutSome in slices of about 15 ms until the report is whole or waiting for rows, and the
 * query's rowsArrived starts it again. Each change to the page count goes through pagesChanged;
 * view movements reach updateControls through onMoved; printing, saving and the last page first
 * call completeLayout.
 */
#include "Preview.h"

#include "Report.h"
#include "platform/db/Query.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Handlers.h"
#include "platform/ui/Modal.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPrintDialog>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace report {

// The pages one under another on grey, drawn when they come into view. A drawn page is kept as a
// picture at the zoom it was drawn at, a few of them, for scrolling back and forth.
class PageView : public QAbstractScrollArea {
public:
    PageView(const Document& doc, QWidget* parent) : QAbstractScrollArea(parent), doc_(doc)
    {
        setObjectName(QStringLiteral("pageView"));
        setAccessibleName(QStringLiteral("Страницы"));
        setFocusPolicy(Qt::StrongFocus);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        viewport()->setAutoFillBackground(false);
        // The current page is taken a third of the way down the viewport, but only on the user's
        // own scrolling: while showPage sets the scroll bar, a clamped value near the end would
        // otherwise name an earlier page than the one asked for.
        connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
            if (!navigating_) current_ = pageAt(verticalScrollBar()->value() + viewport()->height() / 3);
            if (onMoved) onMoved();
        });
    }

    std::function<void()> onMoved; // scrolled, paged or zoomed
    int painted = 0, lastPainted = -1;

    int count() const { return count_; }
    void setCount(int n)
    {
        if (n == count_) return;
        count_ = n;
        // With no pages left, current_ becomes 0; otherwise it is pulled back onto the last page
        // that exists.
        current_ = std::clamp(current_, 0, std::max(0, count_ - 1));
        updateScrollBars();
        viewport()->update();
    }

    int current() const { return current_; }
    void showPage(int index)
    {
        if (count_ == 0) return;
        current_ = std::clamp(index, 0, count_ - 1);
        navigating_ = true;
        // The page's top lands half a gap below the viewport's top: for page 0 that is 12 - 6 = 6.
        // QScrollBar clamps the value, so the last pages may stop short of the top.
        verticalScrollBar()->setValue(int(std::lround(pageTop(current_))) - gap / 2);
        navigating_ = false;
        if (onMoved) onMoved();
    }

    PreviewWindow::ZoomMode mode() const { return mode_; }
    void setMode(PreviewWindow::ZoomMode m, double custom = 0)
    {
        // Changing the zoom moves every page's top, so the page shown is kept and scrolled to
        // again after the ranges change.
        const int keep = current_;
        mode_ = m;
        // Other modes leave custom_ as it was; repeated zooming stops between 10 % and 800 %.
        if (m == PreviewWindow::ZoomMode::Custom) custom_ = std::clamp(custom, 0.1, 8.0);
        updateScrollBars();
        showPage(keep);
        viewport()->update();
    }

    // 1: the paper's own size at the screen's resolution.
    double factor() const
    {
        // Fit width divides the room inside the two margins by the paper's width at 100 %: A4 is
        // 210 mm, 793.7 px at 96 dpi, so a 1000 px viewport gives (1000 - 24) / 793.7 ≈ 1.23. The
        // floor of 0.05 keeps a tiny viewport from giving zero or a negative zoom.
        const QSizeF paper = paperPx(1);
        const double w = (viewport()->width() - 2.0 * margin) / paper.width();
        const double h = (viewport()->height() - 2.0 * margin) / paper.height();
        switch (mode_) {
        case PreviewWindow::ZoomMode::FitWidth:
            return std::max(0.05, w);
        case PreviewWindow::ZoomMode::FitPage:
            return std::max(0.05, std::min(w, h));
        default:
            return custom_;
        }
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(viewport());
        p.fillRect(e->rect(), QColor(0x80, 0x80, 0x80));
        if (count_ == 0) return;
        const QSizeF page = pageSize();
        const double x = pageLeft();
        const double top = verticalScrollBar()->value();
        // The exposed rectangle is in viewport coordinates, so the scroll offset is added to find
        // the first page that reaches it; the loop then stops at the first page starting below it.
        const int firstShown = std::max(0, pageAt(top + e->rect().top()));
        for (int i = firstShown; i < count_; ++i) {
            const QRectF r(x, pageTop(i) - top, page.width(), page.height());
            if (r.top() > e->rect().bottom()) break;
            if (!r.intersects(e->rect())) continue;
            // Positions are rounded so the image sits on whole pixels and is not resampled.
            p.fillRect(QRectF(std::round(r.left()) + 3, std::round(r.top()) + 3, r.width(), r.height()),
                       QColor(0x50, 0x50, 0x50)); // a shadow under the sheet
            p.drawImage(QPointF(std::round(r.left()), std::round(r.top())), picture(i));
        }
    }

    void resizeEvent(QResizeEvent* e) override
    {
        // In the fit modes the zoom follows the viewport's size, so the pages change size and the
        // current page is scrolled back to the top; a custom zoom keeps its scroll position.
        QAbstractScrollArea::resizeEvent(e);
        const int keep = current_;
        updateScrollBars();
        if (mode_ != PreviewWindow::ZoomMode::Custom) showPage(keep);
    }

    // Nothing is scrolled pixel by pixel: paintEvent works every position out from the scroll
    // bars, so the whole viewport is drawn again.
    void scrollContentsBy(int, int) override { viewport()->update(); }

private:
    static constexpr int margin = 12, gap = 12;

    // The paper in pixels at a zoom, from a whole number of dots per inch, as the pictures are
    // drawn (a page drawn at a fraction of a dot per inch would not fill its picture exactly).
    int dpiAt(double f) const { return std::max(4, int(std::lround(logicalDpiX() * f * devicePixelRatioF()))); }
    QSizeF paperPx(double f) const
    {
        // At 100 % the exact logical dpi is used; at other zooms the rounded dpi of the pictures,
        // back in logical pixels.
        const double dpi = f == 1 ? logicalDpiX() : dpiAt(f) / devicePixelRatioF();
        return QSizeF(doc_.paper.width() / 25.4 * dpi, doc_.paper.height() / 25.4 * dpi);
    }
    QSizeF pageSize() const
    {
        // The same rounding as picture() uses, so the space given to a page matches its image: A4
        // at 118 dpi is 210 / 25.4 × 118 = 975.6, so 976 px.
        const int dpi = dpiAt(factor());
        const QSize px(int(std::lround(doc_.paper.width() / 25.4 * dpi)), int(std::lround(doc_.paper.height() / 25.4 * dpi)));
        return QSizeF(px) / devicePixelRatioF();
    }
    double pageTop(int i) const { return margin + i * (pageSize().height() + gap); }
    double pageLeft() const
    {
        const double w = pageSize().width() + 2.0 * margin;
        // Narrower than the viewport, the page is centred; wider, it follows the horizontal scroll
        // bar.
        return (viewport()->width() > w ? (viewport()->width() - w) / 2 : -horizontalScrollBar()->value()) + margin;
    }
    int pageAt(double y) const
    {
        if (count_ == 0) return -1;
        // Half a gap is added so that the boundary between two pages falls in the middle of the
        // gap: y = pageTop(i) - gap / 2 gives exactly i.
        return std::clamp(int((y - margin + gap / 2.0) / (pageSize().height() + gap)), 0, count_ - 1);
    }

    void updateScrollBars()
    {
        const QSizeF page = pageSize();
        // Three pages 976 px high give 24 + 2928 + 24 = 2976 px of content; the range is that less
        // the viewport's height.
        const int h = int(std::ceil(2.0 * margin + count_ * page.height() + std::max(0, count_ - 1) * gap));
        const int w = int(std::ceil(2.0 * margin + page.width()));
        verticalScrollBar()->setRange(0, std::max(0, h - viewport()->height()));
        verticalScrollBar()->setPageStep(viewport()->height());
        verticalScrollBar()->setSingleStep(20);
        horizontalScrollBar()->setRange(0, std::max(0, w - viewport()->width()));
        horizontalScrollBar()->setPageStep(viewport()->width());
        horizontalScrollBar()->setSingleStep(20);
    }

    // The page drawn at the current zoom: from the kept pictures, or drawn from the model now.
    const QImage& picture(int index)
    {
        // Kept pictures are matched on page and dpi together; a hit is spliced to the front
        // without copying the image, which keeps the list in the order the pictures were last
        // used.
        const int dpi = dpiAt(factor());
        for (auto it = kept_.begin(); it != kept_.end(); ++it) {
            if (it->index == index && it->dpi == dpi) {
                kept_.splice(kept_.begin(), kept_, it);
                return kept_.front().image;
            }
        }
        // The picture's size uses the same rounding as pageSize(), so the painted page and the
        // space left for it agree.
        const QSize px(int(std::lround(doc_.paper.width() / 25.4 * dpi)), int(std::lround(doc_.paper.height() / 25.4 * dpi)));
        QImage img(px, QImage::Format_RGB32);
        img.fill(Qt::white);
        img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
        img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
        {
            // The painter lives only inside this block, so painting has ended before the image is
            // changed and moved into the list.
            QPainter p(&img);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            painter_.paint(p, doc_.pages[size_t(index)], doc_.lineWidth);
        }
        // The picture is drawn in device pixels, since dpiAt includes the ratio; with the ratio
        // set, drawImage shows it at pageSize() logical pixels.
        img.setDevicePixelRatio(devicePixelRatioF());
        // Counts every drawing, including a page drawn again after its picture was dropped.
        ++painted;
        lastPainted = index;
        // what is kept: the pictures last seen, within about 100 MB
        qsizetype bytes = img.sizeInBytes();
        // Sizes are added from the newest picture down, the new one included; once the sum passes
        // 100 MiB (104,857,600 bytes) every older one goes, as the sum only grows. Pictures of
        // another dpi are of no use after a zoom change and go too. An A4 page at 118 dpi is 976 ×
        // 1380 × 4 = 5,387,520 bytes, so about 19 pages are kept.
        for (auto it = kept_.begin(); it != kept_.end();) {
            bytes += it->image.sizeInBytes();
            it = (bytes > (qsizetype(100) << 20) || it->dpi != dpi) ? kept_.erase(it) : std::next(it);
        }
        // A reference into a std::list stays valid while other entries are erased, so the caller
        // may draw from it.
        kept_.push_front({index, dpi, std::move(img)});
        return kept_.front().image;
    }

    struct Kept {
        int index;
        int dpi;
        QImage image;
    };
    const Document& doc_;
    PagePainter painter_;
    std::list<Kept> kept_;
    int count_ = 0;
    int current_ = 0;
    // True only while showPage moves the scroll bar; see the constructor's valueChanged handler.
    bool navigating_ = false;
    PreviewWindow::ZoomMode mode_ = PreviewWindow::ZoomMode::FitWidth;
    double custom_ = 1;
};

namespace {

QString pagesText(int n) { return QStringLiteral("из %1").arg(n); }

} // namespace

// doc_ points at the report's document, which the layout fills while the window is open.
PreviewWindow::PreviewWindow(Report& report, PreviewZoom zoom, QWidget* parent)
    : QDialog(parent), doc_(&report.document()), report_(&report)
{
    build(zoom);
}

PreviewWindow::~PreviewWindow() = default;

// Only pages that nothing more will be put on count, so the page still being filled is not shown.
int PreviewWindow::pageCount() const { return report_->pagesReady(); }
bool PreviewWindow::complete() const { return report_->prepared(); }
int PreviewWindow::currentPage() const { return view_->current(); }
void PreviewWindow::showPage(int index)
{
    // A page not laid out yet is laid out to, one page at a time, waiting for rows; prepareMore
    // answers true once the report is whole, which ends the loop even when the index is past the
    // end. pagesChanged then gives the view the new count before it scrolls, since the view clamps
    // to the pages it knows.
    if (index >= pageCount() && report_->preparing()) {
        // a page not laid out yet: as far as it, at once
        ui::Hourglass busy;
        ui::runHandler([&] {
            while (index >= report_->pagesReady() && !report_->prepareMore(1)) {}
        });
        pagesChanged();
    }
    view_->showPage(index);
}
double PreviewWindow::zoomFactor() const { return view_->factor(); }
PreviewWindow::ZoomMode PreviewWindow::zoomMode() const { return view_->mode(); }
// The current factor goes along so that a later switch to Custom starts from the zoom that is
// shown.
void PreviewWindow::setZoomMode(ZoomMode mode) { view_->setMode(mode, view_->factor()); }
// Each step is a quarter larger: 100 % becomes 125 %, then 156 %.
void PreviewWindow::zoomIn() { view_->setMode(ZoomMode::Custom, view_->factor() * 1.25); }
void PreviewWindow::zoomOut() { view_->setMode(ZoomMode::Custom, view_->factor() / 1.25); }
int PreviewWindow::pagesPainted() const { return view_->painted; }
int PreviewWindow::lastPainted() const { return view_->lastPainted; }

void PreviewWindow::build(PreviewZoom zoom)
{
    setObjectName(QStringLiteral("ReportPreview"));
    setWindowTitle(QStringLiteral("Предварительный просмотр"));
    setSizeGripEnabled(true);
    // maximised when shown; where the window manager cannot maximise, nearly the screen's size
    if (const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen())
        resize(screen->availableGeometry().size() * 0.9);
    setUpPrinter(printer_, *doc_);

    view_ = new PageView(*doc_, this);
    bar_ = new QToolBar(this);
    bar_->setObjectName(QStringLiteral("previewToolBar"));
    bar_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar_->setAccessibleName(QStringLiteral("Просмотр"));

    // An action with its caption, the name screen readers say, keys and hint.
    auto action = [this](const char* name, const QString& text, QStyle::StandardPixmap icon, QList<QKeySequence> keys,
                         std::function<void()> run) {
        QAction* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        // SP_CustomBase stands for no icon here.
        if (icon != QStyle::SP_CustomBase) a->setIcon(style()->standardIcon(icon));
        a->setShortcuts(keys);
        // The keys work whichever child of the window has the focus.
        a->setShortcutContext(Qt::WindowShortcut);
        QString hint = text;
        // The hint is the caption with the first key sequence in the platform's own spelling after
        // it, in parentheses.
        if (!keys.isEmpty()) hint += QStringLiteral(" (%1)").arg(keys.first().toString(QKeySequence::NativeText));
        a->setToolTip(hint);
        connect(a, &QAction::triggered, this, std::move(run));
        // Added to the dialog as well, so the shortcuts work without the bar.
        addAction(a);
        return a;
    };
    // On the bar a short caption, or the icon alone for paging (the bar fits an 800-pixel
    // screen); screen readers and the hint say the whole name.
    auto put = [this](QAction* a, const QString& caption) {
        a->setIconText(caption);
        bar_->addAction(a);
        if (auto* b = qobject_cast<QToolButton*>(bar_->widgetForAction(a))) {
            // The bar shows a shortened caption, so the button is given the action's full text for
            // screen readers.
            b->setAccessibleName(a->text());
            if (caption.isEmpty()) b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        }
    };

    first_ = action("firstPageAction", QStringLiteral("Первая страница"), QStyle::SP_MediaSkipBackward,
                    {QKeySequence(Qt::Key_Home), QKeySequence(Qt::CTRL | Qt::Key_Home)}, [this] { showPage(0); });
    prev_ = action("prevPageAction", QStringLiteral("Предыдущая страница"), QStyle::SP_ArrowBack, {QKeySequence(Qt::Key_PageUp)},
                   [this] { showPage(currentPage() - 1); });
    next_ = action("nextPageAction", QStringLiteral("Следующая страница"), QStyle::SP_ArrowForward, {QKeySequence(Qt::Key_PageDown)},
                   [this] { showPage(currentPage() + 1); });
    last_ = action("lastPageAction", QStringLiteral("Последняя страница"), QStyle::SP_MediaSkipForward,
                   {QKeySequence(Qt::Key_End), QKeySequence(Qt::CTRL | Qt::Key_End)}, [this] {
                       // The last page is only known once every page is laid out.
                       completeLayout();
                       showPage(pageCount() - 1);
                   });
    fitWidth_ = action("fitWidthAction", QStringLiteral("По ширине страницы"), QStyle::SP_CustomBase, {},
                       [this] { setZoomMode(ZoomMode::FitWidth); });
    fitPage_ =
        action("fitPageAction", QStringLiteral("Страница целиком"), QStyle::SP_CustomBase, {}, [this] { setZoomMode(ZoomMode::FitPage); });
    // The checks are set in updateControls, so they also clear when zoomIn or zoomOut switch to
    // Custom.
    fitWidth_->setCheckable(true);
    fitPage_->setCheckable(true);
    // (Ctrl+- is ZoomOut itself: the same keys twice would make the shortcut ambiguous and dead)
    QAction* zoomOutAction = action("zoomOutAction", QStringLiteral("Уменьшить"), QStyle::SP_CustomBase,
                                    {QKeySequence(QKeySequence::ZoomOut)}, [this] { zoomOut(); });
    QAction* zoomInAction = action("zoomInAction", QStringLiteral("Увеличить"), QStyle::SP_CustomBase,
                                   {QKeySequence(QKeySequence::ZoomIn), QKeySequence(Qt::CTRL | Qt::Key_Equal)}, [this] { zoomIn(); });
    QAction* printAction = action("printAction", QStringLiteral("Печать"), QStyle::SP_CustomBase, {QKeySequence(QKeySequence::Print)},
                                  [this] { printClicked(); });
    QAction* save = action("savePdfAction", QStringLiteral("Сохранить в PDF"), QStyle::SP_DialogSaveButton,
                           {QKeySequence(QKeySequence::Save)}, [this] { savePdfClicked(); });

    put(first_, QString());
    put(prev_, QString());
    auto* pageLabel = new QLabel(QStringLiteral(" Страница "), bar_);
    pageBox_ = new QSpinBox(bar_);
    pageBox_->setObjectName(QStringLiteral("pageBox"));
    pageBox_->setAccessibleName(QStringLiteral("Номер страницы"));
    // The value is taken on Enter or on leaving the box, not at each digit, so typing 12 does not
    // first jump to page 1.
    pageBox_->setKeyboardTracking(false);
    pageBox_->setRange(1, 1);
    // Room for five digits and the arrows.
    pageBox_->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 30);
    pageLabel->setBuddy(pageBox_);
    pageCountLabel_ = new QLabel(bar_);
    pageCountLabel_->setObjectName(QStringLiteral("pageCountLabel"));
    bar_->addWidget(pageLabel);
    bar_->addWidget(pageBox_);
    bar_->addWidget(pageCountLabel_);
    put(next_, QString());
    put(last_, QString());
    bar_->addSeparator();
    put(fitWidth_, QStringLiteral("По ширине"));
    put(fitPage_, QStringLiteral("Целиком"));
    put(zoomOutAction, QStringLiteral("−"));
    zoomLabel_ = new QLabel(bar_);
    zoomLabel_->setObjectName(QStringLiteral("zoomLabel"));
    zoomLabel_->setAccessibleName(QStringLiteral("Масштаб"));
    zoomLabel_->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral(" 800 % ")));
    zoomLabel_->setAlignment(Qt::AlignCenter);
    bar_->addWidget(zoomLabel_);
    put(zoomInAction, QStringLiteral("+"));
    bar_->addSeparator();
    put(printAction, QStringLiteral("Печать"));
    put(save, QStringLiteral("Сохранить в PDF"));
    connect(pageBox_, &QSpinBox::valueChanged, this, [this](int n) {
        // Entering the current page's number again leaves the view where it is.
        if (n - 1 != currentPage()) showPage(n - 1);
    });

    // the status line, and "Закрыть" at its right (Esc closes too)
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("statusLine"));
    status_->setAccessibleName(QStringLiteral("Состояние"));
    auto* close = new QPushButton(QStringLiteral("Закрыть"), this);
    close->setObjectName(QStringLiteral("closeButton"));
    // Not made the default button by the focus, so Enter in the page box does not close the
    // window.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    auto* foot = new QHBoxLayout;
    foot->setContentsMargins(6, 2, 6, 4);
    foot->addWidget(status_, 1);
    foot->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar_);
    layout->addWidget(view_, 1);
    layout->addLayout(foot);
    setTabOrder(view_, pageBox_);

    // Every scroll, page change or zoom refreshes the bar and the status line.
    view_->onMoved = [this] { updateControls(); };
    view_->setMode(zoom == PreviewZoom::WholePage ? ZoomMode::FitPage : ZoomMode::FitWidth);
    view_->setFocus();

    // A timer with zero interval fires once the pending events are handled, so layout slices
    // alternate with painting and input.
    if (!complete()) {
        layoutTimer_ = new QTimer(this);
        layoutTimer_->setInterval(0);
        connect(layoutTimer_, &QTimer::timeout, this, [this] { layOutSome(); });
        layoutTimer_->start();
        // rows that come while the layout waits for them set it going again
        if (report_->query())
            connect(report_->query(), &db::Query::rowsArrived, this, [this] {
                // The timer is stopped while the layout waits for rows; new rows start it again
                // unless the report is already whole.
                if (report_->preparing() && !layoutTimer_->isActive()) layoutTimer_->start();
            });
    }
    // Gives the view its first count and fills the controls.
    pagesChanged();
}

// A slice of the layout between the user's actions: short enough to leave scrolling smooth. Rows
// that have not arrived yet are not waited for: the slices go on when they come.
void PreviewWindow::layOutSome()
{
    // The report may have been finished by completeLayout or a page jump in the meantime.
    if (!report_->preparing()) {
        layoutTimer_->stop();
        pagesChanged();
        return;
    }
    QElapsedTimer t;
    t.start();
    ui::runHandler([&] {
        // prepareArrived(2) lays out up to two pages without waiting; the loop ends when the
        // report is whole, when it stops for rows, or after 15 ms.
        while (!report_->prepareArrived(2) && !report_->waitingForRows() && t.elapsed() < 15) {}
    });
    // While waiting for rows the timer would only spin; rowsArrived starts it again.
    if (!report_->preparing() || report_->waitingForRows()) layoutTimer_->stop();
    pagesChanged();
}

void PreviewWindow::completeLayout()
{
    if (!report_->preparing()) return;
    {
        ui::Hourglass busy;
        ui::runHandler([&] {
            // prepareMore(0) lays out everything left, waiting for rows; it answers true once the
            // report is whole.
            while (report_->preparing() && !report_->prepareMore(0)) {}
        });
    }
    // There is no timer when the window opened over a report already whole.
    if (layoutTimer_) layoutTimer_->stop();
    pagesChanged();
}

void PreviewWindow::pagesChanged()
{
    view_->setCount(pageCount());
    updateControls();
}

void PreviewWindow::updateControls()
{
    const int n = pageCount(), at = currentPage();
    // Setting the box's value must not fire valueChanged, which would scroll back to the top of
    // the page.
    const QSignalBlocker quiet(pageBox_);
    pageBox_->setRange(1, std::max(1, n));
    pageBox_->setValue(at + 1);
    // An ellipsis after the count while pages are still being laid out.
    pageCountLabel_->setText(complete() ? pagesText(n) + u' ' : pagesText(n) + QStringLiteral("… "));
    first_->setEnabled(at > 0);
    prev_->setEnabled(at > 0);
    // Next and last stay enabled on the last ready page while laying out goes on, since showPage
    // and completeLayout make more pages.
    next_->setEnabled(at + 1 < n || !complete());
    last_->setEnabled(at + 1 < n || !complete());
    fitWidth_->setChecked(zoomMode() == ZoomMode::FitWidth);
    fitPage_->setChecked(zoomMode() == ZoomMode::FitPage);
    // The factor in whole percent: 1.23 shows as 123 %.
    zoomLabel_->setText(QStringLiteral("%1 %").arg(std::lround(zoomFactor() * 100)));
    const QString where = QStringLiteral("Страница %1 из %2").arg(at + 1).arg(n);
    status_->setText(complete() ? where : where + QStringLiteral(" (остальные страницы готовятся)"));
    view_->setAccessibleDescription(where);
}

bool PreviewWindow::print(QPrinter& printer)
{
    completeLayout();
    int first = 0, last = doc_->pageCount() - 1;
    // The dialog's pages are 1-based: a range 3 to 5 prints pages 2 to 4 here; a to-page of 0
    // means to the end, and both ends are kept within the document.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::clamp(printer.fromPage() - 1, 0, last);
        last = std::clamp(printer.toPage() > 0 ? printer.toPage() - 1 : last, first, last);
    }
    QProgressDialog progress(QStringLiteral("Печать страниц…"), QStringLiteral("Отмена"), 0, last - first + 1, this);
    progress.setWindowTitle(QStringLiteral("Печать"));
    progress.setWindowModality(Qt::WindowModal);
    // The progress only appears when printing takes longer than 300 ms.
    progress.setMinimumDuration(300);
    const bool done = paintDocument(
        printer, *doc_,
        [&](int n) {
            progress.setValue(n);
            // Answering false stops paintDocument after the page it is on.
            return !progress.wasCanceled();
        },
        first, last);
    // A cancelled job is aborted so the printer drops what was sent.
    if (!done && progress.wasCanceled()) printer.abort();
    status_->setText(done ? QStringLiteral("Отправлено на печать страниц: %1").arg(last - first + 1) : QStringLiteral("Печать прервана"));
    // Only a failure the user did not cause gets the error box.
    if (!done && !progress.wasCanceled()) ui::Dialogs::error(QStringLiteral("Не удалось начать печать на этом принтере."));
    return done;
}

bool PreviewWindow::savePdf(const QString& path, QString* error)
{
    completeLayout();
    QProgressDialog progress(QStringLiteral("Сохранение в PDF…"), QStringLiteral("Отмена"), 0, doc_->pageCount(), this);
    progress.setWindowTitle(QStringLiteral("Сохранить в PDF"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(300);
    // writePdf is given the whole document, so completeLayout must come first.
    const bool done = writePdf(*doc_, path, error, [&](int n) {
        progress.setValue(n);
        return !progress.wasCanceled();
    });
    status_->setText(done ? QStringLiteral("Сохранено: %1").arg(path) : QStringLiteral("Файл не сохранён"));
    return done;
}

void PreviewWindow::printClicked()
{
    // The layout is finished before the dialog so its page range covers every page.
    completeLayout();
    QPrintDialog dialog(&printer_, this);
    dialog.setWindowTitle(QStringLiteral("Печать"));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.setMinMax(1, std::max(1, doc_->pageCount()));
    if (ui::showModal(&dialog) == QDialog::Accepted) print(printer_);
}

void PreviewWindow::savePdfClicked()
{
    QFileDialog dialog(this, QStringLiteral("Сохранить в PDF"), QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation),
                       QStringLiteral("PDF (*.pdf)"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    QString name = windowTitle().trimmed();
    // A slash in the title would be taken for a folder in the file's name.
    name.replace(u'/', u'-');
    dialog.selectFile(name + QStringLiteral(".pdf"));
    if (ui::showModal(&dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
    QString error;
    // The reason is shown only when one is given.
    if (!savePdf(dialog.selectedFiles().first(), &error) && !error.isEmpty()) ui::Dialogs::error(error);
}

// ---- the report's own shortcuts ----------------------------------------------------------------

void Report::preview(QWidget* parent)
{
    // Opening lays out the first page at once, starting a layout when stale() dropped it or none
    // was made; the window lays out the rest.
    if (!prepared_) {
        // the first page at once; the window lays out the rest while it is read
        ui::Hourglass busy;
        if (!layout_) startPreparing();
        prepareMore(1);
    }
    PreviewWindow w(*this, zoom == Zoom::WholePage ? PreviewZoom::WholePage : PreviewZoom::PageWidth, parent);
    if (!title.isEmpty()) w.setWindowTitle(title);
    // Maximised before it is shown; build's resize is the size where maximising does not happen.
    w.setWindowState(w.windowState() | Qt::WindowMaximized);
    ui::showModal(&w);
}

bool Report::savePdf(const QString& path, QString* error)
{
    // Saving without a window lays the whole report out first, without progress.
    if (!prepared_) prepare();
    return writePdf(doc_, path, error);
}

} // namespace report
