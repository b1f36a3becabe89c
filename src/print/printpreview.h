#pragma once

#include "pageunits.h"

#include <QAbstractScrollArea>
#include <QColor>
#include <QList>
#include <QPicture>
#include <QStringList>

#include <functional>
#include <memory>

class QPainter;
class QPrinter;
class QTextEdit;

namespace print {

// The printers the preview can print on, as the system reports them.
struct PrinterList {
    QStringList names;
    QString defaultName; // empty when none of them is the default
};

// The print preview component: holds pages as pictures, lays rich text out over as many pages as
// needed, shows one page at a time and prints all pages.
//
// Pages are recorded once and kept: the view and the printer both replay the stored pictures, so
// what prints is exactly what was previewed. A picture replays scaled by the target's resolution
// over its own, so pages are recorded in the picture's native units and drawn at any resolution.
//
// Events, in order: a build fires changed() (pages cleared, still idle), beginDoc(), newPage() for
// page 1, then for every further page changed() (previous page stored) and newPage(), and at the
// end changed() (last page stored) and endDoc(). A job fires beforePrint(), printProgress() before
// and after each page, and afterPrint() while the state still says printing.
class PrintPreview : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum ZoomState { zsCustom, zsZoomToWidth, zsZoomToHeight, zsZoomToFit };
    enum class State { Idle, Building, Printing };

    explicit PrintPreview(QWidget* parent = nullptr);
    ~PrintPreview() override;

    // --- paper and units
    Units units() const { return m_units; }
    // Converts the paper size to the new unit with the screen's pixels per inch; nothing happens
    // when the unit is already set.
    void setUnits(Units units);
    int paperWidth() const { return m_paperWidth; }
    int paperHeight() const { return m_paperHeight; }
    // The screen's logical pixels per inch that unit conversions use.
    static double screenPixelsPerInch();

    // --- building pages
    State previewState() const { return m_state; }
    void BeginDoc();
    void NewPage();
    void EndDoc();
    // The open page's painter, in the current unit with its origin at the paper's top-left corner;
    // null when no page is open. Its font starts as a copy of the preview's font().
    QPainter* PageCanvas() const { return m_canvas.get(); }
    // Lays the editor's document out page by page in `rect` (current unit, from the paper's corner),
    // opening a new page whenever text remains. A pageLimit <= 0 means no limit. `offset` is the
    // index of the first character to lay out; on return -1 when the text is done, else the first
    // character not laid out. Returns the number of pages drawn.
    int RenderRichEditPages(const UnitRect& rect, const QTextEdit* editor, int pageLimit, int& offset);

    // --- stored pages
    int PageCount() const { return int(m_pages.size()); }
    const QPicture& page(int number) const { return m_pages.at(number - 1); } // from 1
    int ShownPage() const { return m_shownPage; }
    void SetShownPage(int number);

    // --- view
    ZoomState zoomState() const { return m_zoomState; }
    void setZoomState(ZoomState state);
    double zoom() const { return m_zoom; } // view pixels per screen pixel of paper
    QRect paperRectOnView() const;         // the shown page's paper in viewport coordinates

    // --- printing
    QString PrintJobTitle = QStringLiteral("TPrintPreview Sample Print");
    // The printer list is read at its first use and kept; tests inject their own reader.
    void setPrinterSource(std::function<PrinterList()> source);
    const PrinterList& printers();
    bool HasPrinter() { return !printers().names.isEmpty(); }
    // The printer that jobs go to; the set-up dialog works on it.
    QPrinter* printer();
    // A printer chosen in the set-up dialog joins the list when it is not in it yet.
    void notePrinterChosen();
    // Prints every stored page in portrait on the preview's paper; does nothing unless idle with a
    // printer and at least one page. A failure of the job is thrown after the clean-up; on a queue
    // of the print system that includes a queue that is gone or refuses jobs and a job that the
    // system refused, aborted, cancelled or stopped, which the job waits to hear of for a while.
    void PrintAllPages();

signals:
    void changed();
    void beginDoc();
    void endDoc();
    void newPage();
    void beforePrint();
    void afterPrint();
    void printProgress(int pageNo, int progress, bool* abortIt);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void openPage();
    void storePage();
    void clearPages();
    void updateView();
    QSizeF paperOnScreen() const; // the paper at zoom 1, in view pixels

    Units m_units = Units::mmPixel;
    int m_paperWidth = 794;
    int m_paperHeight = 1123;
    State m_state = State::Idle;
    QList<QPicture> m_pages;
    std::unique_ptr<QPicture> m_openPage;
    std::unique_ptr<QPainter> m_canvas;
    int m_shownPage = 0;
    ZoomState m_zoomState = zsCustom;
    double m_zoom = 1.0;
    std::function<PrinterList()> m_printerSource;
    std::unique_ptr<PrinterList> m_printers;
    std::unique_ptr<QPrinter> m_printer;
    QPoint m_dragFrom;
    bool m_dragging = false;
};

} // namespace print
