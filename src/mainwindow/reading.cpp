// Reading a document into the editor.
#include "dialogs.h"
#include "failure.h"
#include "form3.h"
#include "rtf.h"
#include "settings.h"
#include "typeahead.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>
#include <QThread>

namespace zorlant {

namespace {

const QString StartDocument = QStringLiteral("00-Program Hakları");

// The component's boxes go through the window's dialog seam; its progress steps run the event loop.
class WindowZipPrompter final : public archive::ZipPrompter {
public:
    explicit WindowZipPrompter(int& messages) : m_messages(messages) {}
    void showMessage(const QString& text) override {
        ++m_messages;
        Dialogs::message(text);
    }
    std::optional<QString> askPassword(const QString& title, const QString& prompt) override {
        return Dialogs::askPassword(title, prompt);
    }
    // A directory read takes a step per entry, and a run of the event loop costs more than a step:
    // pending events wait a few milliseconds at most, which nobody sees.
    void processEvents() override {
        if (m_sinceEvents.isValid() && m_sinceEvents.elapsed() < 5)
            return;
        QCoreApplication::processEvents();
        m_sinceEvents.start();
    }
    void waitingForArchive(bool waiting) override {
        if (waiting)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QGuiApplication::restoreOverrideCursor();
    }

private:
    int& m_messages;
    QElapsedTimer m_sinceEvents;
};

// The list's keys: those that move the current item reach the list first and then run the entry
// click when they moved it; letters and Backspace are the list's own type-ahead search.
class ListKeys final : public QObject {
public:
    explicit ListKeys(TForm3* form) : QObject(form), m_form(form) { m_clock.start(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (m_resending || watched != m_form->ListBox1 || event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Backspace) {
            typeAhead(m_typeAhead.backspace(m_clock.elapsed()));
            return true;
        }
        if (isLetter(key)) {
            typeAhead(m_typeAhead.letter(key->text(), m_clock.elapsed()));
            return true;
        }
        if (isMove(key->key())) {
            // A key that leaves the current entry where it was (Up on the first, Right in the one
            // column, any key in an empty list) is no click: the editor keeps what the user typed.
            const QListWidgetItem* before = m_form->ListBox1->currentItem();
            m_resending = true;
            QCoreApplication::sendEvent(watched, event);
            m_resending = false;
            if (m_form->ListBox1->currentItem() != before)
                click();
            return true;
        }
        return false;
    }

private:
    static bool isLetter(const QKeyEvent* key) {
        const QString text = key->text();
        return !text.isEmpty() && text.at(0).isPrint() &&
               !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
    }
    static bool isMove(int key) {
        switch (key) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            return true;
        default:
            return false;
        }
    }

    void typeAhead(const QString& prefix) {
        QListWidget* list = m_form->ListBox1;
        if (prefix.isEmpty()) {
            // No letter left: the first entry becomes current, its selection untouched.
            if (list->count() > 0)
                list->setCurrentRow(0, QItemSelectionModel::NoUpdate);
        } else {
            const int match = TypeAhead::find(
                list->count(), [list](int row) { return list->item(row)->text(); }, prefix);
            if (match >= 0)
                list->setCurrentRow(match, QItemSelectionModel::ClearAndSelect);
        }
        click();
    }

    void click() {
        runGuarded([this] { m_form->ListBox1Click(m_form->ListBox1); });
    }

    TForm3* m_form;
    TypeAhead m_typeAhead;
    QElapsedTimer m_clock;
    bool m_resending = false;
};

// Only the left button clicks an entry. The view would move its selection and report a press for
// any button, and an entry click empties the editor; the context menu comes by its own event.
class OtherButtons final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            return static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton;
        default:
            return false;
        }
    }
};

} // namespace

void TForm3::bindReading() {
    m_zipPrompter = std::make_unique<WindowZipPrompter>(m_zipMessages);
    ZipMaster1->setPrompter(m_zipPrompter.get());

    // A press on an entry, alone or with Shift or Ctrl, after the list has moved its selection.
    bind(ListBox1, &QAbstractItemView::pressed, &TForm3::ListBox1Click);
    ListBox1->installEventFilter(new ListKeys(this));
    ListBox1->viewport()->installEventFilter(new OtherButtons(this));
    bind(Button8, &QAbstractButton::clicked, &TForm3::Button8Click);
}

void TForm3::ListBox1Click(QObject*) {
    ZipCommand command(*this);
    RichEdit1->clear();
    // The current item is the one with the focus, selected or (after a Ctrl+click) not.
    const QListWidgetItem* current = ListBox1->currentItem();
    if (!current)
        return;
    UnzipToRichEdit(current->text());
    Button8->click();
    FontSizeChange(this);
    FontNameChange(this);
}

void TForm3::UnzipToRichEdit(const QString& Name) {
    if (ZipMaster1->unzipBusy())
        return;
    ZipCommand command(*this);
    ZipMaster1->setZipFileName(Edit2->text());
    ZipMaster1->setPassword(Settings::archivePassword());
    archive::ZipStream* stream = ZipMaster1->extractEntryToStream(Name);
    // The pause lets nothing run: the thread sleeps.
    QThread::msleep(100);
    if (!stream)
        return;
    ExtractedStream = stream;
    LoadEditorFromStream(stream);
}

void TForm3::Button8Click(QObject*) {
    if (const QListWidgetItem* current = ListBox1->currentItem())
        Edit3->setText(current->text());
}

void TForm3::ShowStartDocument() {
    ZipCommand command(*this);
    ZipMaster1->setZipFileName(HelpArchive);
    ZipMaster1->setPassword(Settings::archivePassword());
    archive::ZipStream* stream = ZipMaster1->extractEntryToStream(StartDocument);
    if (!stream)
        return;
    ExtractedStream = stream;
    LoadEditorFromStream(stream);
}

void TForm3::LoadEditorFromStream(archive::ZipStream* stream) {
    // Read into a document of its own, so a refused stream leaves the editor as it was.
    const qint64 start = stream->pos();
    const QByteArray bytes = stream->data().mid(start);
    const QFont defaultFont = RichEdit1->document()->defaultFont();
    auto* document = new QTextDocument(RichEdit1);
    document->setDefaultFont(defaultFont);
    if (richtext::loadDocument(bytes, *document).kind == richtext::LoadKind::Failed) {
        delete document;
        stream->seek(start);
        throw Failure(QStringLiteral("Failed to Load Stream"));
    }
    QTextDocument* previous = m_loadedDocument;
    RichEdit1->setDocument(document);
    // Text without a font of its own keeps the editor's default attributes.
    document->setDefaultFont(defaultFont);
    document->setModified(false); // a freshly loaded document holds no edits
    m_loadedDocument = document;
    if (previous)
        previous->deleteLater();
}

} // namespace zorlant
