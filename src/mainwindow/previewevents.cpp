// Preview events, page tabs and printing.
#include "failure.h"
#include "form3.h"
#include "pagetabset.h"
#include "printpreview.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabBar>
#include <QWheelEvent>

#include <functional>

namespace zorlant {

namespace {

// The tab strip must announce the tab about to be selected before the selection changes, which
// QTabBar cannot: its currentChanged comes after the fact. So the user's input on the strip (a
// left click on a tab, the wheel, the arrow keys) is taken away from QTabBar here and turned into
// a request for the new index; the handler runs first and the selection follows.
class PageTabInput : public QObject {
public:
    PageTabInput(PageTabSet* tabs, std::function<void(int)> request)
        : QObject(tabs), m_tabs(tabs), m_request(std::move(request)) {
        tabs->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != m_tabs)
            return false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() != Qt::LeftButton)
                return false;
            const int index = m_tabs->tabAtShape(e->position().toPoint());
            if (index >= 0)
                m_request(index);
            return true;
        }
        case QEvent::Wheel: {
            const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
            step(delta < 0 ? 1 : delta > 0 ? -1 : 0);
            return true;
        }
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key != Qt::Key_Left && key != Qt::Key_Right)
                return false;
            step(key == Qt::Key_Right ? 1 : -1);
            return true;
        }
        default:
            return false;
        }
    }

private:
    void step(int by) {
        const int index = m_tabs->currentIndex() + by;
        if (by != 0 && index >= 0 && index < m_tabs->count())
            m_request(index);
    }

    PageTabSet* m_tabs;
    std::function<void(int)> m_request;
};

} // namespace

void TForm3::bindPreviewEvents() {
    bind(PrintPreview, &print::PrintPreview::changed, &TForm3::PrintPreviewChange);
    bind(PrintPreview, &print::PrintPreview::beginDoc, &TForm3::PrintPreviewBeginDoc);
    bind(PrintPreview, &print::PrintPreview::endDoc, &TForm3::PrintPreviewEndDoc);
    bind(PrintPreview, &print::PrintPreview::beforePrint, &TForm3::PrintPreviewBeforePrint);
    bind(PrintPreview, &print::PrintPreview::afterPrint, &TForm3::PrintPreviewAfterPrint);
    connect(PrintPreview, &print::PrintPreview::printProgress, this,
            [this](int pageNo, int progress, bool* abortIt) {
                runGuarded([&] {
                    bool abort = *abortIt;
                    PrintPreviewPrintProgress(PrintPreview, pageNo, progress, abort);
                    *abortIt = abort;
                });
            });
    bind(Button1, &QAbstractButton::clicked, &TForm3::Button1Click);
    // The form makes the strip a PageTabSet.
    m_pageTabInput = new PageTabInput(static_cast<PageTabSet*>(PageNavigator),
                                      [this](int index) { runGuarded([&] { selectPageTab(index); }); });
    // Any other change of the selection (none the program knows of) is announced after the fact.
    connect(PageNavigator, &QTabBar::currentChanged, this, [this](int index) {
        if (m_pageTabQuiet || index < 0)
            return;
        runGuarded([&] {
            bool allow = true;
            PageNavigatorChange(PageNavigator, index, allow);
        });
    });
}

// Selecting a tab: the change handler hears of the new index first and may refuse it.
void TForm3::selectPageTab(int index) {
    if (index == PageNavigator->currentIndex())
        return;
    if (index < -1 || index >= PageNavigator->count())
        throw Failure(QStringLiteral("Tab index out of bounds"));
    bool allow = true;
    PageNavigatorChange(PageNavigator, index, allow);
    if (!allow || index == PageNavigator->currentIndex())
        return;
    const QScopedValueRollback quiet(m_pageTabQuiet, true);
    PageNavigator->setCurrentIndex(index);
}

namespace {

bool printCondition(print::PrintPreview& preview) {
    return preview.HasPrinter() && preview.PageCount() > 0;
}

} // namespace

void TForm3::PrintPreviewChange(QObject*) {
    {
        // QTabBar selects the first tab added to an empty strip and moves the selection off a
        // removed one by itself; those moves are the program's own and are not announced.
        const QScopedValueRollback quiet(m_pageTabQuiet, true);
        while (PageNavigator->count() < PrintPreview->PageCount())
            PageNavigator->addTab(QString::number(PageNavigator->count() + 1));
        while (PageNavigator->count() > PrintPreview->PageCount())
            PageNavigator->removeTab(PageNavigator->count() - 1);
    }
    selectPageTab(PrintPreview->ShownPage() - 1);
    if (PrintPreview->previewState() == print::PrintPreview::State::Idle)
        Button1->setEnabled(printCondition(*PrintPreview));
}

void TForm3::PrintPreviewBeginDoc(QObject*) {
    Button1->setEnabled(false);
}

void TForm3::PrintPreviewEndDoc(QObject*) {
    Button1->setEnabled(printCondition(*PrintPreview));
}

void TForm3::PrintPreviewBeforePrint(QObject*) {
    if (!m_printCursor) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        m_printCursor = true;
    }
    Button1->setEnabled(false);
}

void TForm3::PrintPreviewAfterPrint(QObject*) {
    if (m_printCursor) {
        QApplication::restoreOverrideCursor();
        m_printCursor = false;
    }
    Button1->setEnabled(printCondition(*PrintPreview));
}

void TForm3::PrintPreviewPrintProgress(QObject*, int, int, bool&) {
    // Paint what is waiting to be painted now, not when the job lets the event loop run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

void TForm3::PageNavigatorChange(QObject*, int NewTab, bool&) {
    PrintPreview->SetShownPage(NewTab + 1);
}

void TForm3::Button1Click(QObject*) {
    if (PrintPreview->previewState() != print::PrintPreview::State::Idle)
        return;
    if (PrintPreview->printers().defaultName.isEmpty())
        throw Failure(QStringLiteral("There is no default printer currently selected"));
    QPrintDialog dialog(PrintPreview->printer(), this);
    // A set-up dialog: printer and paper. Every page prints, so no page range is offered.
    dialog.setOptions(QAbstractPrintDialog::PrintShowPageSize);
    if (Dialogs::exec(&dialog, QStringLiteral("PrinterSetupDialog")) != QDialog::Accepted)
        return;
    PrintPreview->notePrinterChosen();
    PrintPreview->PrintAllPages();
}

} // namespace zorlant
