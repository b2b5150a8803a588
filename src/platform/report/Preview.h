#pragma once
// The preview window of a report: the pages of the page model drawn as they come into view, the
// first one as soon as it is laid out; paging, zoom, printing and saving a PDF of every page.
// Nothing is recorded twice: a page is drawn from the model when it is seen, and a few drawn
// pages are kept for scrolling back.
#include "Output.h"
#include "Page.h"

#include <QDialog>
#include <QImage>
#include <QPrinter>
#include <QString>
#include <list>
#include <memory>

class QAction;
class QLabel;
class QSpinBox;
class QTimer;
class QToolBar;

namespace report {

class PageView;
class Report;

class PreviewWindow : public QDialog {
    Q_OBJECT
public:
    // Over a report's pages, laid out whole or still being laid out: the rest are laid out while
    // the window is shown, a few at a time between the user's actions.
    PreviewWindow(Report& report, PreviewZoom zoom, QWidget* parent = nullptr);
    ~PreviewWindow() override;

    const Document& document() const { return *doc_; }
    // Pages that can be shown now, and whether that is all of them.
    int pageCount() const;
    bool complete() const;
    // Lays out what is left at once (printing, saving, the last page need every page).
    void completeLayout();

    int currentPage() const; // 0-based
    void showPage(int index); // scrolls it to the top of the view (laid out first)
    double zoomFactor() const; // 1: the paper's own size on the screen
    enum class ZoomMode { FitWidth, FitPage, Custom };
    ZoomMode zoomMode() const;
    void setZoomMode(ZoomMode mode);
    void zoomIn();
    void zoomOut();

    // Pages drawn so far (a page drawn again after it left the cache counts again), and the last
    // one drawn: tests and the benchmark see from it what the user has been shown.
    int pagesPainted() const;
    int lastPainted() const;

    // Every page onto the printer, showing progress; false when the user stopped it.
    bool print(QPrinter& printer);
    // Every page into a PDF file, showing progress; false with the reason when it failed or was
    // stopped (then no file is left).
    bool savePdf(const QString& path, QString* error = nullptr);
    // The printer the print dialog offers (tests point it at a file).
    QPrinter& printer() { return printer_; }

private:
    void build(PreviewZoom zoom);
    void layOutSome();
    void pagesChanged();
    void printClicked();
    void savePdfClicked();
    void updateControls();

    const Document* doc_;
    Report* report_;
    QPrinter printer_{QPrinter::HighResolution};
    PageView* view_ = nullptr;
    QToolBar* bar_ = nullptr;
    QSpinBox* pageBox_ = nullptr;
    QLabel* pageCountLabel_ = nullptr;
    QLabel* zoomLabel_ = nullptr;
    QLabel* status_ = nullptr;
    QAction* first_ = nullptr;
    QAction* prev_ = nullptr;
    QAction* next_ = nullptr;
    QAction* last_ = nullptr;
    QAction* fitWidth_ = nullptr;
    QAction* fitPage_ = nullptr;
    QTimer* layoutTimer_ = nullptr;
};

} // namespace report
