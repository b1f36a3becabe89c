// Indent ruler.
#include "form3.h"
#include "rulerarithmetic.h"
#include "rulerpanel.h"

#include <QLabel>
#include <QMouseEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include <cmath>
#include <functional>

namespace zorlant {

namespace {

// Hands the markers' mouse presses, moves and releases to the window's handlers.
class MarkerMouse : public QObject {
public:
    using Handler = std::function<void(QObject* marker, QEvent::Type, int x)>;
    MarkerMouse(Handler handler, QObject* parent) : QObject(parent), m_handler(std::move(handler)) {}

protected:
    // Consumes these events, so the label does not handle them itself. The x passed on is relative
    // to the marker and goes negative left of it; floor turns -0.5 into -1, where a plain cast
    // would give 0.
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
        case QEvent::MouseButtonRelease:
            m_handler(watched, event->type(),
                      int(std::floor(static_cast<QMouseEvent*>(event)->position().x())));
            return true;
        default:
            return false;
        }
    }

private:
    Handler m_handler;
};

// Writes one indent to every paragraph of the editor's selection; each keeps its other indents.
void writeToSelection(QTextEdit* editor, const std::function<void(const QTextBlock&)>& change) {
    QTextCursor selection = editor->textCursor();
    QTextDocument* doc = editor->document();
    // With no selection both ends lie in one block, and that paragraph alone is changed. A
    // selection ending at the very start of a paragraph still includes that paragraph.
    const QTextBlock last = doc->findBlock(selection.selectionEnd());
    QTextCursor edit(doc);
    // The edit block belongs to the document, so changes made through other cursors inside the
    // loop join it and undo as one step.
    edit.beginEditBlock();
    for (QTextBlock block = doc->findBlock(selection.selectionStart()); block.isValid();
         block = block.next()) {
        change(block);
        // Tested after the change, so the last paragraph is written too.
        if (block == last)
            break;
    }
    edit.endEditBlock();
}

// The paragraph whose attributes the selection reports: the one it starts in.
QTextBlock selectionBlock(QTextEdit* editor) {
    return editor->document()->findBlock(editor->textCursor().selectionStart());
}

} // namespace

void TForm3::bindRuler() {
    connect(Ruler, &RulerPanel::resized, this, [this] { runGuarded([this] { RulerResize(Ruler); }); });
    // A hidden panel is not laid out again, so the ruler keeps the width the window is made with.
    Ruler->resize(width(), Ruler->height());
    // One filter serves all three markers and tells them apart by the pointer it passes on; the
    // form owns it as parent.
    auto* mouse = new MarkerMouse(
        [this](QObject* marker, QEvent::Type type, int x) {
            runGuarded([&] {
                if (type == QEvent::MouseButtonPress)
                    RulerItemMouseDown(marker, x);
                else if (type == QEvent::MouseMove)
                    RulerItemMouseMove(marker, x);
                else if (marker == FirstInd)
                    FirstIndMouseUp(marker);
                else if (marker == LeftInd)
                    LeftIndMouseUp(marker);
                else
                    RightIndMouseUp(marker);
            });
        },
        this);
    for (QLabel* marker : {FirstInd, LeftInd, RightInd}) {
        // Tracking delivers moves with no button held as well; RulerItemMouseMove ignores them
        // through RulerDragging.
        marker->setMouseTracking(true);
        marker->installEventFilter(mouse);
    }
}

void TForm3::FillRulerTicks() {
    Ruler->setCaption(RulerArithmetic::tickCaption());
}

void TForm3::RulerResize(QObject*) {
    RulerLine->resize(RulerArithmetic::lineWidth(Ruler->contentsRect().width(), RulerLine->x()),
                      RulerLine->height());
}

// The press already moves the marker. The offset stored here is used again by every later move and
// by the release handlers, so it has to stay unchanged until the drag's result has been read.
void TForm3::RulerItemMouseDown(QObject* Sender, int X) {
    auto* marker = qobject_cast<QWidget*>(Sender);
    if (!marker)
        return;
    RulerDragOffset = RulerArithmetic::dragOffset(marker->width());
    marker->move(RulerArithmetic::dragged(marker->x(), X, RulerDragOffset), marker->y());
    RulerDragging = true;
}

void TForm3::RulerItemMouseMove(QObject* Sender, int X) {
    auto* marker = qobject_cast<QWidget*>(Sender);
    if (!marker || !RulerDragging)
        return;
    // X is measured inside the marker, which itself moves during the drag, so its current position
    // goes into the sum each time.
    marker->move(RulerArithmetic::dragged(marker->x(), X, RulerDragOffset), marker->y());
}

// Writing the first indent carries the other lines along. LeftIndMouseUp must therefore run
// afterwards: it reads the new first indent from the document and sets the left indent again from
// where LeftInd stands. It also makes the closing SelectionChange call for both.
void TForm3::FirstIndMouseUp(QObject* Sender) {
    RulerDragging = false;
    const int first = RulerArithmetic::readFirst(FirstInd->x(), RulerDragOffset);
    writeToSelection(RichEdit1, [first](const QTextBlock& b) { setFirstIndent(b, first); });
    LeftIndMouseUp(Sender);
}

void TForm3::LeftIndMouseUp(QObject* Sender) {
    RulerDragging = false;
    // The left indent is counted from the first line, so the marker's position means nothing
    // without F. F comes from the first selected paragraph, but the result goes to all of them:
    // with first lines at 0 and 20 points, a left indent of 36 puts the other lines at 36 and 56.
    const int F = indentsOf(selectionBlock(RichEdit1)).first;
    const int left = RulerArithmetic::readLeft(LeftInd->x(), RulerDragOffset, F);
    writeToSelection(RichEdit1, [left](const QTextBlock& b) { setLeftIndent(b, left); });
    SelectionChange(Sender);
}

void TForm3::RightIndMouseUp(QObject* Sender) {
    RulerDragging = false;
    // The right indent is counted from the ruler's right edge, so the width is needed;
    // PlaceRulerMarkers uses the same contents width.
    const int W = Ruler->contentsRect().width();
    const int right = RulerArithmetic::readRight(W, RightInd->x(), RulerDragOffset);
    writeToSelection(RichEdit1, [right](const QTextBlock& b) { setRightIndent(b, right); });
    SelectionChange(Sender);
}

// The way back from document to ruler: the markers show the paragraph in which the selection
// starts, even when others in it differ. LeftInd needs both indents because the left one is
// relative to the first. Heights stay as they are.
void TForm3::PlaceRulerMarkers() {
    const ParagraphIndents p = indentsOf(selectionBlock(RichEdit1));
    const int W = Ruler->contentsRect().width();
    FirstInd->move(RulerArithmetic::firstIndLeft(p.first), FirstInd->y());
    LeftInd->move(RulerArithmetic::leftIndLeft(p.first, p.left), LeftInd->y());
    RightInd->move(RulerArithmetic::rightIndLeft(p.right, W), RightInd->y());
}

} // namespace zorlant
