/*
 * Records pages as pictures, shows one of them on a scrollable sheet of paper, and replays them
 * all on a printer. A build runs BeginDoc, drawing on the canvas, NewPage as needed, then EndDoc;
 * openPage and storePage move each picture from the open canvas into m_pages. The view derives its
 * zoom, scroll ranges and paper rectangle from the paper size and the viewport, so changes to
 * these go through updateView. m_state keeps builds and jobs apart, since both start only from
 * Idle. A job for a system queue is checked beforehand and followed afterwards, and its failures
 * leave as exceptions.
 */
#include "printpreview.h"

#include "failure.h"
#include "printsystem.h"
#include "showntext.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace print {

namespace {

// The look of the paper on screen.
const QColor BackgroundColor(0xA9, 0xC5, 0xCD);
const QColor BorderColor(0x00, 0x00, 0x80); // navy
const QColor ShadowColor(0xA0, 0xA0, 0xA0); // the button-shadow colour
constexpr int BorderWidth = 2;
constexpr int ShadowWidth = 4;
constexpr int ViewMargin = 10;

// The resolution that pictures record in (the default device resolution).
double pictureDpi() {
    // Asked of a throwaway picture once; page recording and text layout must use this same figure
    // for their scales to cancel out.
    static const double dpi = QPicture().logicalDpiY();
    return dpi;
}

PrinterList systemPrinters() {
    return {QPrinterInfo::availablePrinterNames(), QPrinterInfo::defaultPrinterName()};
}

// How long a job handed to the print system is followed while it waits or prints; a job still
// under way then is left to the print system.
constexpr int JobFollowMs = 15000;
constexpr int JobPollMs = 100;

QString withReason(const QString& what, const QString& reason) {
    return reason.isEmpty() ? what : what + QStringLiteral(": ") + reason;
}

// Words the refusal for a queue state. Accepting gives an empty text, so callers rule that state
// out first.
QString queueRefusal(const QString& queue, const printsystem::Queue& state) {
    switch (state.status) {
    case printsystem::Queue::Missing:
        return withReason(QStringLiteral("Printing failed: the printer \"%1\" does not exist").arg(queue),
                          state.reason);
    case printsystem::Queue::NotAccepting:
        return withReason(
            QStringLiteral("Printing failed: the printer \"%1\" does not accept jobs").arg(queue),
            state.reason);
    case printsystem::Queue::Unreachable:
        return withReason(
            QStringLiteral("Printing failed: the print system does not answer for the printer \"%1\"")
                .arg(queue),
            state.reason);
    case printsystem::Queue::Accepting:
        break;
    }
    return {};
}

// A queue that cannot take the job ends it before a page is sent.
void checkQueue(const QString& queue) {
    const printsystem::Queue state = printsystem::queue(queue);
    if (state.status != printsystem::Queue::Accepting)
        throw zorlant::Failure(queueRefusal(queue, state));
}

// Finds the job the print system made of the pages just handed over and follows it while it
// waits or prints; a job that was refused, or that ended aborted, cancelled or stopped, is an error.
void followJob(const QString& queue, const QString& title, int lastJob) {
    // Read first: the answer to the hand-over, before the questions below replace it.
    const QString handedOver = printsystem::lastFailure();
    std::optional<printsystem::Job> job = printsystem::jobAfter(queue, title, lastJob);
    // With no job to be found, the queue is asked again, because its state may have changed since
    // checkQueue. A refusal found there is reported in preference to the answer kept from the
    // hand-over.
    if (!job) {
        const printsystem::Queue state = printsystem::queue(queue);
        if (state.status != printsystem::Queue::Accepting)
            throw zorlant::Failure(queueRefusal(queue, state));
        throw zorlant::Failure(
            withReason(QStringLiteral("Printing failed: the printer \"%1\" did not take the job").arg(queue),
                       handedOver));
    }
    QElapsedTimer clock;
    clock.start();
    // A held job is not waited for: it leaves the loop at once and ends in the default case below.
    while ((job->state == printsystem::Job::Pending || job->state == printsystem::Job::Processing) &&
           clock.elapsed() < JobFollowMs) {
        // The window goes on working while the job is followed.
        QEventLoop wait;
        // The timer ends the nested event loop after 100 ms, which makes at most about 150
        // questions within the 15 seconds.
        QTimer::singleShot(JobPollMs, &wait, &QEventLoop::quit);
        wait.exec();
        // jobAfter looks above the number it is given, so job 42 is asked for with 41. Should 42
        // have vanished, a later job of the same title could come back, hence the comparison of
        // numbers.
        const std::optional<printsystem::Job> now = printsystem::jobAfter(queue, title, job->id - 1);
        if (!now || now->id != job->id)
            return; // no longer listed: the print system keeps no history of it
        job = now;
    }
    QString fate;
    switch (job->state) {
    case printsystem::Job::Aborted:
        fate = QStringLiteral("aborted");
        break;
    case printsystem::Job::Cancelled:
        fate = QStringLiteral("cancelled");
        break;
    case printsystem::Job::Stopped:
        fate = QStringLiteral("stopped");
        break;
    // Completed, held, and still pending or printing when the time ran out: none of these is an
    // error.
    default:
        return;
    }
    // The two texts go in with one arg call, so a percent sign and digit inside a queue name is
    // not taken for a placeholder.
    throw zorlant::Failure(withReason(
        QStringLiteral("Printing failed: job %1 on the printer \"%2\" was %3").arg(job->id).arg(queue, fate),
        job->reason));
}

} // namespace

PrintPreview::PrintPreview(QWidget* parent) : QAbstractScrollArea(parent) {
    setFont(QFont(QStringLiteral("Arial")));
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    horizontalScrollBar()->setTracking(true);
    verticalScrollBar()->setTracking(true);
    viewport()->setAutoFillBackground(false);
}

// A build that was never finished leaves the painter active; it is ended while the picture it
// records into still exists.
PrintPreview::~PrintPreview() {
    if (m_canvas)
        m_canvas->end();
}

double PrintPreview::screenPixelsPerInch() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->logicalDotsPerInchY() : 96.0;
}

void PrintPreview::setUnits(Units units) {
    if (units == m_units)
        return;
    // Both lengths are converted while m_units still names the old unit. From pixels at 96 per
    // inch, 794 x 1123 becomes 21008 x 29713. Stored pages need no conversion, as they are
    // recorded in the picture's own resolution.
    const double ppi = screenPixelsPerInch();
    m_paperWidth = convertLength(m_paperWidth, m_units, units, ppi);
    m_paperHeight = convertLength(m_paperHeight, m_units, units, ppi);
    m_units = units;
    updateView();
}

// --- building pages

void PrintPreview::BeginDoc() {
    if (m_state != State::Idle)
        return;
    clearPages();
    m_state = State::Building;
    emit beginDoc();
    // The page is opened before newPage() is emitted, so that handlers can already draw on
    // PageCanvas().
    openPage();
    emit newPage();
}

// Replaces the canvas: a painter taken from PageCanvas() before this call is destroyed by it and
// must be fetched again.
void PrintPreview::NewPage() {
    if (m_state != State::Building)
        return;
    storePage();
    openPage();
    emit newPage();
}

void PrintPreview::EndDoc() {
    if (m_state != State::Building)
        return;
    storePage();
    // Emitted while the state is still Building, so a handler that calls BeginDoc or PrintAllPages
    // here gets no effect.
    emit endDoc();
    m_state = State::Idle;
}

void PrintPreview::openPage() {
    // Both objects stay local until begin() succeeds, so a failure leaves the members untouched.
    // Moving the pointers later does not move the picture, and the painter's device stays valid.
    auto picture = std::make_unique<QPicture>();
    auto canvas = std::make_unique<QPainter>();
    if (!canvas->begin(picture.get()))
        throw zorlant::Failure(QStringLiteral("Not enough memory to create a new page"));
    // The canvas speaks the preview's unit; the picture records in its own resolution.
    const double scale = pictureDpi() / unitsPerInch(m_units, screenPixelsPerInch());
    canvas->scale(scale, scale);
    canvas->setFont(font());
    // Width 0 makes a cosmetic pen, one pixel thick whatever the canvas scale is.
    canvas->setPen(QPen(palette().color(QPalette::WindowText), 0));
    canvas->setBrush(Qt::white);
    m_openPage = std::move(picture);
    m_canvas = std::move(canvas);
}

void PrintPreview::storePage() {
    if (!m_canvas)
        return;
    // Recording is complete only once the painter has ended, so this comes before the picture is
    // moved into the list.
    m_canvas->end();
    m_canvas.reset();
    m_pages.append(std::move(*m_openPage));
    m_openPage.reset();
    // The first page of a build comes on view.
    if (m_pages.size() == 1) {
        m_shownPage = 1;
        updateView();
    }
    emit changed();
}

void PrintPreview::clearPages() {
    m_pages.clear();
    // Page 0 stands for no page; paintEvent then shows blank paper.
    m_shownPage = 0;
    updateView();
    emit changed();
}

// Paginates a copy of the whole document with `rect` as the page size, then draws the wanted pages
// as horizontal bands of that layout. The first band goes on the page already open, and NewPage is
// called only between bands. Without an open canvas, an editor or a rectangle of positive size it
// draws nothing and reports the text as done.
int PrintPreview::RenderRichEditPages(const UnitRect& rect, const QTextEdit* editor, int pageLimit,
                                      int& offset) {
    if (!m_canvas || !editor || rect.width() <= 0 || rect.height() <= 0) {
        offset = -1;
        return 0;
    }
    // Lay a copy out, so the editor's own view and undo history stay untouched.
    std::unique_ptr<QTextDocument> doc(editor->document()->clone());
    if (doc->isEmpty()) {
        offset = -1;
        return 0;
    }
    // The document lays out in device pixels of the default resolution, the same as the pictures.
    const double docDpi = pictureDpi();
    // Document pixels per preview unit, the same factor openPage gives the canvas. In hundredths
    // of a millimetre and at 96 dpi, a width of 17000 becomes about 642.5 document pixels.
    const double toDoc = docDpi / unitsPerInch(m_units, screenPixelsPerInch());
    const QSizeF pageSize(rect.width() * toDoc, rect.height() * toDoc);
    // `rect` is the text area itself; the document's default margin would shrink it further.
    doc->setDocumentMargin(0);
    doc->setPageSize(pageSize);
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    const int total = doc->pageCount();

    int first = 0;
    if (offset > 0) {
        const QTextBlock block = doc->findBlock(offset);
        if (block.isValid()) {
            const QRectF box = layout->blockBoundingRect(block);
            const QTextLine line = block.layout()->lineForTextPosition(offset - block.position());
            // The middle of the line: a line pushed past a page break starts right on the break.
            const double y = box.top() + (line.isValid() ? line.y() + line.height() / 2 : 0.0);
            // With pages 1000 high, a line at 2000 with height 20 has its middle at 2010 and falls
            // on index 2, the third page. The clamp keeps the index within the pages that exist.
            first = std::clamp(int(y / pageSize.height()), 0, total - 1);
        }
    }
    // One past the last page to draw: of 5 pages, starting at index 2 with a limit of 2 gives 4,
    // so indexes 2 and 3 are drawn.
    const int last = pageLimit > 0 ? std::min(total, first + pageLimit) : total;

    QAbstractTextDocumentLayout::PaintContext context;
    // Text without a colour of its own takes the palette's, which could be light under a dark
    // desktop theme.
    context.palette.setColor(QPalette::Text, Qt::black);
    int drawn = 0;
    for (int i = first; i < last; ++i) {
        if (drawn > 0)
            NewPage(); // the next page's footer is drawn before its text
        // Fetched anew in each round, because NewPage has just replaced the painter.
        QPainter* canvas = m_canvas.get();
        canvas->save();
        canvas->translate(rect.left, rect.top);
        // Cancels the canvas's own unit scale, so that one document pixel is one picture pixel.
        // The shift after it lifts band i to the top of `rect`.
        canvas->scale(1.0 / toDoc, 1.0 / toDoc);
        canvas->translate(0, -i * pageSize.height());
        const QRectF band(0, i * pageSize.height(), pageSize.width(), pageSize.height());
        {
            // The page records only the text it shows (see ShownTextOnly).
            ShownTextOnly shown(canvas, canvas->worldTransform().mapRect(band));
            // Declared after `shown` so that it is destroyed first: a painter must end before its
            // device goes. The inner block closes both before the canvas is restored. A new
            // painter starts with default settings, so transform, pen, brush and font are copied
            // over.
            QPainter painter(&shown);
            painter.setWorldTransform(canvas->worldTransform());
            painter.setPen(canvas->pen());
            painter.setBrush(canvas->brush());
            painter.setFont(canvas->font());
            painter.setClipRect(band);
            // Lines of the neighbouring pages touch the band's edges; a band a little narrower
            // than the clip keeps the layout from drawing them.
            context.clip = band.adjusted(0, 0.5, 0, -0.5);
            layout->draw(&painter, context);
        }
        canvas->restore();
        ++drawn;
    }
    if (last >= total) {
        offset = -1;
    } else {
        // The character at the top of the first page not drawn is where the next call resumes. The
        // fuzzy hit accepts the nearest position when no text lies exactly at that point.
        const int next = layout->hitTest(QPointF(0, last * pageSize.height()), Qt::FuzzyHit);
        offset = next < 0 ? -1 : next;
    }
    return drawn;
}

// --- stored pages and the view

void PrintPreview::SetShownPage(int number) {
    if (m_pages.isEmpty())
        return;
    // Callers may pass a number one too far: Page Up on page 1 asks for 0, gets 1 and ends at the
    // comparison below. The empty list is ruled out first, since clamp needs an upper bound no
    // smaller than the lower one.
    number = std::clamp(number, 1, PageCount());
    if (number == m_shownPage)
        return;
    m_shownPage = number;
    viewport()->update();
    emit changed();
}

void PrintPreview::setZoomState(ZoomState state) {
    if (state == m_zoomState)
        return;
    m_zoomState = state;
    updateView();
}

QSizeF PrintPreview::paperOnScreen() const {
    const double perUnit = logicalDpiX() / unitsPerInch(m_units, screenPixelsPerInch());
    return {m_paperWidth * perUnit, m_paperHeight * perUnit};
}

void PrintPreview::updateView() {
    const QSizeF paper = paperOnScreen();
    // Margins, frame and shadow take 2 * 10 + 2 * 2 + 4 = 28 pixels in each direction.
    const QSize room = viewport()->size() - QSize(2 * ViewMargin + 2 * BorderWidth + ShadowWidth,
                                                  2 * ViewMargin + 2 * BorderWidth + ShadowWidth);
    // The lower limit of 1 keeps the zoom positive when the view is smaller than its margins.
    const double byWidth = std::max(1.0, double(room.width())) / paper.width();
    const double byHeight = std::max(1.0, double(room.height())) / paper.height();
    switch (m_zoomState) {
    case zsZoomToWidth:
        m_zoom = byWidth;
        break;
    case zsZoomToHeight:
        m_zoom = byHeight;
        break;
    case zsZoomToFit:
        m_zoom = std::min(byWidth, byHeight);
        break;
    // Keeps the last factor, so going from a fitting mode to this one freezes the zoom as it was.
    case zsCustom:
        break;
    }
    const int extra = 2 * ViewMargin + 2 * BorderWidth + ShadowWidth;
    const QSize content(qRound(paper.width() * m_zoom) + extra, qRound(paper.height() * m_zoom) + extra);
    // Paper 794 pixels wide at zoom 1 needs 822 with its surroundings; in a viewport of 500 the
    // bar runs from 0 to 322. Paper that fits gives an empty range.
    horizontalScrollBar()->setRange(0, std::max(0, content.width() - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setRange(0, std::max(0, content.height() - viewport()->height()));
    verticalScrollBar()->setPageStep(viewport()->height());
    verticalScrollBar()->setSingleStep(20);
    viewport()->update();
}

QRect PrintPreview::paperRectOnView() const {
    const QSizeF paper = paperOnScreen() * m_zoom;
    const int w = qRound(paper.width());
    const int h = qRound(paper.height());
    const int extra = 2 * ViewMargin + 2 * BorderWidth + ShadowWidth;
    // A page narrower than the view is centred; a wider one scrolls.
    int x = ViewMargin + BorderWidth - horizontalScrollBar()->value();
    // In a viewport 1000 wide, paper of 794 starts at (1000 - 794 - 4 - 4) / 2 + 2 = 101, which
    // centres frame and shadow together with it.
    if (w + extra < viewport()->width())
        x = (viewport()->width() - w - 2 * BorderWidth - ShadowWidth) / 2 + BorderWidth;
    int y = ViewMargin + BorderWidth - verticalScrollBar()->value();
    if (h + extra < viewport()->height())
        y = (viewport()->height() - h - 2 * BorderWidth - ShadowWidth) / 2 + BorderWidth;
    return {x, y, w, h};
}

void PrintPreview::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), BackgroundColor);
    const QRect paper = paperRectOnView();
    const QRect framed = paper.adjusted(-BorderWidth, -BorderWidth, BorderWidth, BorderWidth);
    // Painted from back to front: the frame covers most of the shadow, leaving strips at the right
    // and bottom, and the paper covers all of the frame but its border.
    painter.fillRect(framed.translated(ShadowWidth, ShadowWidth), ShadowColor);
    painter.fillRect(framed, BorderColor);
    painter.fillRect(paper, Qt::white);
    if (m_shownPage < 1)
        return;
    // Whatever was drawn beyond the paper's edges must not spill over the frame and background.
    painter.setClipRect(paper);
    painter.translate(paper.topLeft());
    painter.scale(m_zoom, m_zoom);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.drawPicture(0, 0, m_pages.at(m_shownPage - 1));
}

void PrintPreview::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // The fitting zooms and the scroll ranges both depend on the viewport's size.
    updateView();
}

void PrintPreview::scrollContentsBy(int, int) {
    // The distances are not needed, as painting reads the scroll bars afresh through
    // paperRectOnView.
    viewport()->update();
}

// Own paging: Page Up/Down and Ctrl+Home/End turn pages, the arrows scroll; the wheel scrolls and
// turns the page at either end; a drag with the left button moves the paper.
void PrintPreview::keyPressEvent(QKeyEvent* event) {
    QScrollBar* v = verticalScrollBar();
    QScrollBar* h = horizontalScrollBar();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_PageDown:
        SetShownPage(m_shownPage + 1);
        break;
    case Qt::Key_PageUp:
        SetShownPage(m_shownPage - 1);
        break;
    case Qt::Key_Home:
        ctrl ? SetShownPage(1) : v->setValue(v->minimum());
        break;
    case Qt::Key_End:
        ctrl ? SetShownPage(PageCount()) : v->setValue(v->maximum());
        break;
    case Qt::Key_Down:
        v->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        break;
    case Qt::Key_Up:
        v->triggerAction(QAbstractSlider::SliderSingleStepSub);
        break;
    case Qt::Key_Right:
        h->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        break;
    case Qt::Key_Left:
        h->triggerAction(QAbstractSlider::SliderSingleStepSub);
        break;
    default:
        // Keys not used here go to the base class and skip the accept() below.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    event->accept();
}

void PrintPreview::wheelEvent(QWheelEvent* event) {
    QScrollBar* v = verticalScrollBar();
    const int delta = event->angleDelta().y();
    if (delta == 0) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // When the paper fits, the bar's minimum and maximum coincide, so each turn of the wheel
    // changes the page. After turning forward the view starts at the top; after turning back, at
    // the bottom.
    if (delta < 0 && v->value() >= v->maximum() && m_shownPage < PageCount()) {
        SetShownPage(m_shownPage + 1);
        v->setValue(v->minimum());
    } else if (delta > 0 && v->value() <= v->minimum() && m_shownPage > 1) {
        SetShownPage(m_shownPage - 1);
        v->setValue(v->maximum());
    } else {
        // One notch is 120: turning down by one gives delta -120 and adds 1 * 3 * 20 = 60 pixels.
        v->setValue(v->value() - delta / 120 * 3 * v->singleStep());
    }
    event->accept();
}

void PrintPreview::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    m_dragging = true;
    m_dragFrom = event->position().toPoint();
    viewport()->setCursor(Qt::ClosedHandCursor);
}

void PrintPreview::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging)
        return;
    const QPoint at = event->position().toPoint();
    const QPoint moved = at - m_dragFrom;
    // Moved along with the pointer, so each event scrolls by the distance since the previous one.
    // Subtracting it makes the paper follow the hand.
    m_dragFrom = at;
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() - moved.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() - moved.y());
}

void PrintPreview::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && m_dragging) {
        m_dragging = false;
        viewport()->unsetCursor();
    }
}

// --- printing

void PrintPreview::setPrinterSource(std::function<PrinterList()> source) {
    m_printerSource = std::move(source);
    // Dropping the list makes the next printers() call use the new source. References handed out
    // by printers() before this are no longer valid.
    m_printers.reset();
}

const PrinterList& PrintPreview::printers() {
    if (!m_printers)
        m_printers = std::make_unique<PrinterList>(m_printerSource ? m_printerSource() : systemPrinters());
    return *m_printers;
}

QPrinter* PrintPreview::printer() {
    if (!m_printer)
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    // One printer object is kept for the component's lifetime, so choices made on it in the dialog
    // still hold when a job starts.
    return m_printer.get();
}

void PrintPreview::notePrinterChosen() {
    const QString name = printer()->printerName();
    // Called for its side effect: it fills m_printers, which is dereferenced next.
    printers();
    if (!name.isEmpty() && !m_printers->names.contains(name))
        m_printers->names.append(name);
}

void PrintPreview::PrintAllPages() {
    if (m_state != State::Idle || !HasPrinter() || PageCount() < 1)
        return;
    // Events are handled while the job runs, so user actions can arrive in the middle of it. This
    // state turns away BeginDoc and a second job, and so m_pages cannot be cleared during the
    // loop.
    m_state = State::Printing;
    QPainter painter;
    QPrinter* target = printer();
    // Shared ending for success, abort and failure. An unfinished job is aborted before the
    // painter ends, since ending would otherwise submit the pages. Once the painter has ended,
    // just the signal and the state change remain.
    auto cleanUp = [&](bool completed) {
        if (painter.isActive()) {
            if (!completed)
                target->abort();
            painter.end();
        }
        emit afterPrint();
        m_state = State::Idle;
    };
    try {
        emit beforePrint();
        // The preview's own paper, portrait, edge to edge: the pages carry their margins.
        const double toMm = 25.4 / unitsPerInch(m_units, screenPixelsPerInch());
        const QSizeF mm(m_paperWidth * toMm, m_paperHeight * toMm);
        const QString name = QStringLiteral("%1mm x %2mm").arg(qRound(mm.width())).arg(qRound(mm.height()));
        target->setFullPage(true);
        target->setPageLayout(QPageLayout(QPageSize(mm, QPageSize::Millimeter, name, QPageSize::FuzzyMatch),
                                          QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        target->setDocName(PrintJobTitle);
        // Pages for a queue of the print system: only the system can say whether it takes them.
        const bool queued =
            target->outputFormat() == QPrinter::NativeFormat && target->outputFileName().isEmpty();
        const QString queue = target->printerName();
        int lastJob = 0;
        if (queued) {
            checkQueue(queue);
            // Read before the job exists: if the highest number is 41 now, followJob searches from
            // 42 on.
            lastJob = printsystem::lastJobId(queue);
        }
        if (!painter.begin(target))
            throw zorlant::Failure(QStringLiteral("Printing failed: the print job could not be started"));
        const int count = PageCount();
        bool abortIt = false;
        for (int i = 1; i <= count && !abortIt; ++i) {
            // Percent done before the page, then after it: with 4 pages, page 2 reports 25 and
            // then 50. A handler stops the job by setting the flag through the pointer.
            emit printProgress(i, (i - 1) * 100 / count, &abortIt);
            if (abortIt)
                break;
            // A picture replays scaled by the printer's resolution over its own: true size.
            painter.resetTransform();
            painter.drawPicture(0, 0, m_pages.at(i - 1));
            emit printProgress(i, i * 100 / count, &abortIt);
            // The job lets the window work while it runs.
            QCoreApplication::processEvents();
            // Asked for only between pages, so no blank sheet follows the last one.
            if (i < count && !abortIt && !target->newPage())
                throw zorlant::Failure(QStringLiteral("Printing failed: the printer refused a new page"));
        }
        if (abortIt) {
            cleanUp(false);
            return;
        }
        // Ending the painter hands the job over, so errors at that point show up in its result or
        // the printer's state.
        const bool ended = painter.end();
        if (!ended || target->printerState() == QPrinter::Error)
            throw zorlant::Failure(QStringLiteral("Printing failed: the print job could not be finished"));
        if (queued)
            followJob(queue, PrintJobTitle, lastJob);
    } catch (...) {
        // After a failure in followJob the painter has already ended, so this aborts nothing and
        // merely signals and returns to Idle.
        cleanUp(false);
        throw;
    }
    cleanUp(true);
}

} // namespace print
