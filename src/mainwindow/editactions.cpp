// The edit and find actions of the window, their enabled states, and the context menu whose items
// stand for them.
#include "form3.h"

#include "finddialog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QTextDocument>
#include <QTextEdit>
#include <QVariantAnimation>

#include <type_traits>

namespace zorlant {

namespace {

bool clipboardHasText() {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText();
}

// Where the platform animates menus by sliding them, the context menu slides open from the left:
// what shows of it grows from its left edge to its full width. Qt's own slide would go right and
// down at once; where the platform fades menus instead, Qt's fade stays.
void popUpSlidingFromLeft(QMenu* menu, const QPoint& globalPos) {
    if (!QApplication::isEffectEnabled(Qt::UI_AnimateMenu) ||
        QApplication::isEffectEnabled(Qt::UI_FadeMenu)) {
        menu->popup(globalPos);
        return;
    }
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, false);
    menu->popup(globalPos);
    QApplication::setEffectEnabled(Qt::UI_AnimateMenu, true);
    auto* slide = new QVariantAnimation(menu);
    slide->setStartValue(1);
    slide->setEndValue(menu->width());
    slide->setDuration(150);
    QObject::connect(slide, &QVariantAnimation::valueChanged, menu, [menu](const QVariant& width) {
        menu->setMask(QRect(0, 0, width.toInt(), menu->height()));
    });
    const auto done = [menu, slide] {
        slide->stop();
        menu->clearMask();
    };
    QObject::connect(slide, &QVariantAnimation::finished, menu, done);
    QObject::connect(menu, &QMenu::aboutToHide, slide, done);
    menu->setMask(QRect(0, 0, 1, menu->height()));
    slide->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

QWidget* TForm3::ActionTarget() const {
    // The control that has (or, while another window is active, will get back) the window's focus.
    QWidget* w = focusWidget();
    if (w == RichEdit1 || qobject_cast<QLineEdit*>(w))
        return w;
    return nullptr;
}

void TForm3::RefreshActions() {
    QWidget* target = ActionTarget();
    auto* editor = qobject_cast<QTextEdit*>(target);
    auto* line = qobject_cast<QLineEdit*>(target);
    bool canUndo = false;
    bool hasSelection = false;
    bool hasText = false;
    if (editor) {
        canUndo = editor->document()->isUndoAvailable();
        hasSelection = editor->textCursor().hasSelection();
        hasText = !editor->document()->isEmpty();
    } else if (line) {
        canUndo = line->isUndoAvailable();
        hasSelection = line->hasSelectedText();
        hasText = !line->text().isEmpty();
    }
    EditUndo1->setEnabled(canUndo);
    EditCut1->setEnabled(hasSelection);
    EditCopy1->setEnabled(hasSelection);
    EditDelete1->setEnabled(hasSelection);
    EditPaste1->setEnabled(target && clipboardHasText());
    EditSelectAll1->setEnabled(hasText);
    SearchFind1->setEnabled(hasText);
    UpdateFormattingActions(target);
}

void TForm3::PopupMenu1Popup(const QPoint& globalPos) {
    RefreshActions();
    popUpSlidingFromLeft(PopupMenu1, globalPos);
}

void TForm3::bindEditActions() {
    auto onTarget = [this](QAction* action, auto run) {
        connect(action, &QAction::triggered, this, [this, run] {
            runGuarded([&] {
                QWidget* target = ActionTarget();
                if (auto* editor = qobject_cast<QTextEdit*>(target))
                    run(editor);
                else if (auto* line = qobject_cast<QLineEdit*>(target))
                    run(line);
                RefreshActions();
            });
        });
    };
    onTarget(EditUndo1, [](auto* w) { w->undo(); });
    onTarget(EditCut1, [](auto* w) { w->cut(); });
    onTarget(EditCopy1, [](auto* w) { w->copy(); });
    onTarget(EditPaste1, [](auto* w) { w->paste(); });
    onTarget(EditSelectAll1, [](auto* w) { w->selectAll(); });
    onTarget(EditDelete1, [](auto* w) {
        if constexpr (std::is_same_v<decltype(w), QTextEdit*>)
            w->textCursor().removeSelectedText();
        else
            w->del();
    });

    // The find action opens the find dialog over the focused edit control.
    connect(SearchFind1, &QAction::triggered, this, [this] {
        runGuarded([this] {
            QWidget* target = ActionTarget();
            if (!target)
                return;
            if (!FindDialog1)
                FindDialog1 = new FindDialog(this);
            FindDialog1->setTarget(target);
            FindDialog1->show();
            FindDialog1->raise();
            FindDialog1->activateWindow();
            // On its text, selected, as a find dialog opens: typing replaces the last search.
            FindDialog1->findText()->setFocus(Qt::ActiveWindowFocusReason);
            FindDialog1->findText()->selectAll();
        });
    });

    // The states follow the focused control: on every focus change, and as its selection, text, undo
    // history and the clipboard change.
    connect(qApp, &QApplication::focusChanged, this, [this] { RefreshActions(); });
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { RefreshActions(); });
    for (auto signal :
         {&QTextEdit::selectionChanged, &QTextEdit::cursorPositionChanged, &QTextEdit::textChanged})
        connect(RichEdit1, signal, this, [this] { RefreshActions(); });
    connect(RichEdit1, &QTextEdit::undoAvailable, this, [this] { RefreshActions(); });
    connect(RichEdit1, &QTextEdit::currentCharFormatChanged, this, [this] { RefreshActions(); });
    for (QLineEdit* line : {Edit1, FontSize}) {
        connect(line, &QLineEdit::selectionChanged, this, [this] { RefreshActions(); });
        connect(line, &QLineEdit::textChanged, this, [this] { RefreshActions(); });
    }
    connect(PopupMenu1, &QMenu::aboutToShow, this, [this] { RefreshActions(); });

    // Each context-menu item keeps its own caption and picture and takes its shortcut, enabled state
    // and command from its action; "Kalın Yazı" also its checked state, while "Ara" keeps one of its
    // own (its action has none), flipped at each click before the action runs.
    struct ItemLink {
        QAction* item;
        QAction* action;
        bool followsChecked;
    };
    const ItemLink items[] = {
        {Undo1, EditUndo1, false},        {Cut1, EditCut1, false},        {Copy1, EditCopy1, false},
        {Paste1, EditPaste1, false},      {Font1, EditSelectAll1, false}, {Bold1, RichEditBold1, true},
        {FindFirst1, SearchFind1, false},
    };
    for (const ItemLink& link : items) {
        QAction* item = link.item;
        QAction* action = link.action;
        item->setShortcut(action->shortcut());
        item->setShortcutContext(Qt::WidgetShortcut); // shown in the menu; the action's own key acts
        auto sync = [item, action, follows = link.followsChecked] {
            item->setEnabled(action->isEnabled());
            if (follows)
                item->setChecked(action->isChecked());
        };
        sync();
        connect(action, &QAction::changed, item, sync);
        connect(item, &QAction::triggered, action, [action, sync] {
            action->trigger();
            sync();
        });
    }

    // A context-menu request over the editor or over the window opens the context menu.
    connect(RichEdit1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1Popup(RichEdit1->viewport()->mapToGlobal(pos)); });
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1Popup(mapToGlobal(pos)); });

    RefreshActions();
}

void TForm3::unbindEditActions() {
    // Destroying the controls moves the focus; no refresh may run on half-destroyed controls.
    disconnect(qApp, nullptr, this, nullptr);
    disconnect(QGuiApplication::clipboard(), nullptr, this, nullptr);
    for (QObject* sender : std::initializer_list<QObject*>{RichEdit1, Edit1, FontSize, PopupMenu1})
        disconnect(sender, nullptr, this, nullptr);
}

} // namespace zorlant
