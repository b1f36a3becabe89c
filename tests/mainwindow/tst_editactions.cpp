/*
 * Drives the main window's context menu and find dialog through Qt Test and compares what a user
 * would see: enabled states, editor text, clipboard, selections and messages. Most slots build a
 * started window of their own, put the focus on one control, trigger an action or send keys, and
 * read the result back from the form. The focus decides which control the edit actions and the
 * search work on, so its order relative to the other steps matters. The clipboard and the UI
 * effect settings outlive a window, which is why slots clear or restore them.
 */
#include "finddialog.h"
#include "form3.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTextCursor>
#include <QTextEdit>
#include <QtTest>

#include "startedwindow.h"

using namespace zorlant;
using zorlant::testing::answerEveryBox;
using zorlant::testing::Responses;

namespace {

// The base supplies the running form and select(); this adds a one-shot reading of the seven menu
// items, so a whole row of states can be compared at once.
struct Window : testing::StartedWindow {
    // Enabled states of the context menu's items, in menu order without the separators.
    QList<bool> enabled() const {
        // The expected lists in the tests are positional: a reordering here must be repeated in
        // each of them.
        return {form.Undo1->isEnabled(),     form.Cut1->isEnabled(),  form.Copy1->isEnabled(),
                form.Paste1->isEnabled(),    form.Font1->isEnabled(), form.Bold1->isEnabled(),
                form.FindFirst1->isEnabled()};
    }
};

} // namespace

// QtTest calls the private slots one by one; a slot named with a _data suffix fills the table for
// the slot of the same name, which then runs once per row.
class TestEditActions : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this before the other slots, so boxes are already being answered when the first
    // window could raise one and wait for a user.
    void initTestCase() { answerEveryBox(); }
    void itemsShowTheirActionsShortcuts_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("shortcut");
        QTest::newRow("Undo1") << "Undo1"
                               << "Geri Al"
                               << "Ctrl+Z";
        QTest::newRow("Cut1") << "Cut1"
                              << "Kes"
                              << "Ctrl+X";
        QTest::newRow("Copy1") << "Copy1"
                               << "Kopyala"
                               << "Ctrl+C";
        QTest::newRow("Paste1") << "Paste1"
                                << "Yapıştır"
                                << "Ctrl+V";
        // The object name does not tell what this item does: Font1 is the "select all" item, as
        // its caption and Ctrl+A show and as the tests below use it.
        QTest::newRow("Font1") << "Font1"
                               << "Tümünü Seç"
                               << "Ctrl+A";
        QTest::newRow("Bold1") << "Bold1"
                               << "Kalın Yazı"
                               << "Ctrl+B";
        QTest::newRow("FindFirst1") << "FindFirst1"
                                    << "Ara"
                                    << "Ctrl+F";
    }
    void itemsShowTheirActionsShortcuts() {
        QFETCH(QString, item);
        QFETCH(QString, caption);
        QFETCH(QString, shortcut);
        TForm3 form(TForm3::Options{false});
        QAction* a = nullptr;
        // The search goes through the menu's own actions, so an action that exists on the form but
        // was not put into the menu leaves the pointer null and fails the check below.
        for (QAction* candidate : form.PopupMenu1->actions())
            if (candidate->objectName() == item)
                a = candidate;
        QVERIFY(a);
        QCOMPARE(a->text(), caption);
        // PortableText spells the keys the same on each platform; the native form would differ,
        // for example by using symbols on macOS.
        QCOMPARE(a->shortcut().toString(QKeySequence::PortableText), shortcut);
        QVERIFY(!a->icon().isNull());
    }

    void enabledRulesWithTheEditorFocused() {
        Window w;
        // Paste depends on the clipboard, which may still hold text from before this slot, so it
        // is emptied before the first reading.
        QGuiApplication::clipboard()->clear();
        //                              undo   cut    copy   paste  all    bold   find
        QCOMPARE(w.enabled(), (QList<bool>{false, false, false, false, false, true, false}));
        QTest::keyClicks(w.form.RichEdit1, QStringLiteral("abc"));
        // Typing gives something to undo, to select and to search; Cut and Copy stay off because
        // nothing is selected yet, and Paste because the clipboard is empty.
        QCOMPARE(w.enabled(), (QList<bool>{true, false, false, false, true, true, true}));
        w.select(0, 2);
        QCOMPARE(w.enabled(), (QList<bool>{true, true, true, false, true, true, true}));
        QGuiApplication::clipboard()->setText(QStringLiteral("x"));
        // No event loop runs between the clipboard change and this check, so the item has to
        // follow the clipboard within the setText call.
        QCOMPARE(w.form.Paste1->isEnabled(), true);
        QGuiApplication::clipboard()->clear();
        QCOMPARE(w.form.Paste1->isEnabled(), false);

        // "Kalın Yazı" is checked while the selection is bold.
        QVERIFY(!w.form.Bold1->isChecked());
        // Only "ab" is selected, so only those two characters turn bold. The menu item and the
        // separate RichEditBold1 action must both show it.
        w.form.Bold1->trigger();
        QVERIFY(w.form.Bold1->isChecked());
        QVERIFY(w.form.RichEditBold1->isChecked());
        // Moves the selection to "c", which stayed plain; the check mark has to follow the
        // selection, not the last click.
        w.select(2, 3);
        QVERIFY(!w.form.Bold1->isChecked());
    }

    // Text, selection and clipboard are all set up so that the focus is the one thing left that
    // can switch the items off.
    void disabledAwayFromEditControls() {
        Window w;
        QTest::keyClicks(w.form.RichEdit1, QStringLiteral("abc"));
        w.select(0, 3);
        QGuiApplication::clipboard()->setText(QStringLiteral("x"));
        w.form.ListBox1->setFocus();
        // The parentheses choose the count-and-value constructor, which gives seven times false.
        QCOMPARE(w.enabled(), (QList<bool>(7, false)));
        // A one-line edit has the edit actions but not the rich-text ones.
        w.form.Edit1->setFocus();
        w.form.Edit1->selectAll();
        // Undo is off as nothing was typed into this edit. Cut and Copy are on for the selected
        // text, Paste for the "x" on the clipboard, and Bold is the rich-text item that stays off.
        QCOMPARE(w.enabled(), (QList<bool>{false, true, true, true, true, false, true}));
        QGuiApplication::clipboard()->clear();
    }

    void editActionsWorkOnTheFocusedControl() {
        Window w;
        QTest::keyClicks(w.form.RichEdit1, QStringLiteral("abc"));
        w.select(0, 2);
        // Cutting positions 0 to 2 out of "abc" leaves "c" with the cursor at 0, so the paste that
        // follows puts "ab" back in front of it.
        w.form.Cut1->trigger();
        QCOMPARE(w.form.RichEdit1->toPlainText(), QStringLiteral("c"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("ab"));
        w.form.Paste1->trigger();
        QCOMPARE(w.form.RichEdit1->toPlainText(), QStringLiteral("abc"));
        w.form.Font1->trigger();
        QCOMPARE(w.form.RichEdit1->textCursor().selectedText(), QStringLiteral("abc"));
        // Selecting all is no change to the document, so the step undone is the paste, and "abc"
        // goes back to "c".
        w.form.Undo1->trigger();
        QCOMPARE(w.form.RichEdit1->toPlainText(), QStringLiteral("c"));

        // From here the same actions must act on the line edit. The clipboard receives "name",
        // while the editor still holding "c" shows that it was not touched.
        w.form.Edit1->setFocus();
        w.form.Edit1->setText(QStringLiteral("name"));
        w.form.Font1->trigger();
        w.form.Copy1->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("name"));
        QCOMPARE(w.form.RichEdit1->toPlainText(), QStringLiteral("c"));
        QGuiApplication::clipboard()->clear();
    }

    // "Ara" flips its own checked state at each click, then opens the find dialog.
    void findItemFlipsItsOwnCheck() {
        Window w;
        QTest::keyClicks(w.form.RichEdit1, QStringLiteral("abc"));
        w.form.FindFirst1->trigger();
        QVERIFY(w.form.FindFirst1->isChecked());
        // Stops the slot here if there is no dialog, before the next lines use the pointer.
        QVERIFY(w.form.FindDialog1);
        QVERIFY(w.form.FindDialog1->isVisible());
        QCOMPARE(w.form.FindDialog1->target(), w.form.RichEdit1);
        w.form.FindDialog1->hide();
        // The window and the editor need the focus back first: a disabled QAction ignores
        // trigger(), and the item is enabled only over an edit control.
        w.form.activateWindow();
        w.form.RichEdit1->setFocus();
        w.form.FindFirst1->trigger();
        // The second click clears the check mark yet opens the dialog again, so the mark says
        // nothing about whether the dialog is visible.
        QVERIFY(!w.form.FindFirst1->isChecked());
        QVERIFY(w.form.FindDialog1->isVisible());
    }

    void findSearchesDownAndReportsNotFound() {
        Window w;
        Responses responses;
        QTest::keyClicks(w.form.RichEdit1, QStringLiteral("abc xabc"));
        // Puts the cursor at the start; after typing it stands at the end, where a downward search
        // would find nothing.
        w.select(0, 0);
        QTest::keyClick(w.form.RichEdit1, Qt::Key_F, Qt::ControlModifier);
        FindDialog* find = w.form.FindDialog1;
        QVERIFY(find && find->isVisible());
        QVERIFY(find->downButton()->isChecked());
        find->findText()->setText(QStringLiteral("abc"));
        find->findNextButton()->click();
        QCOMPARE(w.form.RichEdit1->textCursor().selectionStart(), 0);
        // In "abc xabc" the matches start at 0 and 5. The second one lies inside a longer word and
        // counts because whole-word search is not switched on.
        find->findNextButton()->click();
        QCOMPARE(w.form.RichEdit1->textCursor().selectionStart(), 5);
        QCOMPARE(w.form.RichEdit1->textCursor().selectedText(), QStringLiteral("abc"));
        QVERIFY(responses.texts.isEmpty());
        // No match is left below position 5 and the search does not wrap round to 0, so the
        // message appears now and not earlier.
        find->findNextButton()->click();
        QCOMPARE(responses.texts, QStringList{QStringLiteral("Text not found: \"abc\"")});
        // Going up from the match at 5 gives 0. That also shows that the failed search left the
        // selection alone: from the end of the text, the match at 5 would come first.
        find->upButton()->setChecked(true);
        QVERIFY(find->findNext());
        QCOMPARE(w.form.RichEdit1->textCursor().selectionStart(), 0);
    }

    // Ctrl+F opens the dialog with its text field focused and its text selected, also after the
    // dialog was closed with the focus elsewhere: typing replaces the old text, Return searches it.
    void findOpensOnItsTextFieldSelected() {
        Window w;
        Responses responses;
        QTest::keyClicks(w.form.RichEdit1, QStringLiteral("abc"));
        // The first round opens the dialog for the first time, the second reopens it with "old"
        // still in the field.
        for (int round = 0; round < 2; ++round) {
            QTest::keyClick(w.form.RichEdit1, Qt::Key_F, Qt::ControlModifier);
            FindDialog* find = w.form.FindDialog1;
            QVERIFY(find && find->isVisible());
            // The window system may hand over the focus later than the key press, so this waits
            // for it rather than checking once.
            QTRY_COMPARE(QGuiApplication::focusWindow(), find->windowHandle());
            QCOMPARE(QApplication::focusWidget(), find->findText());
            QCOMPARE(find->findText()->selectedText(), find->findText()->text());
            // The keys go to whatever widget has the focus, as a user's would, so a wrong focus
            // shows up as wrong text.
            QTest::keyClicks(QApplication::focusWidget(),
                             round == 0 ? QStringLiteral("old") : QStringLiteral("new"));
            QCOMPARE(find->findText()->text(), round == 0 ? QStringLiteral("old") : QStringLiteral("new"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // The messages pile up over both rounds, so the round is the index. value() gives an
            // empty string when no message came, which fails the comparison without reading past
            // the end.
            QCOMPARE(responses.texts.value(round),
                     QStringLiteral("Text not found: \"%1\"").arg(find->findText()->text()));
            // Closed with the focus on one of its buttons; the editor has the focus again.
            find->matchCase()->setFocus();
            find->close();
            w.form.activateWindow();
            // The editor can take the keys of the next round only once its window is active again.
            QTRY_COMPARE(QGuiApplication::focusWindow(), w.form.windowHandle());
            w.form.RichEdit1->setFocus();
        }
    }

    void findInALineEdit_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("up");
        QTest::addColumn<bool>("matchCase");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<int>("from");  // cursor before the search
        QTest::addColumn<int>("found"); // -1: not found
        // From cursor 1 the match at 0 is already behind, so the next one starts at 3.
        QTest::newRow("down") << "ab ab"
                              << "ab" << false << false << false << 1 << 3;
        QTest::newRow("down, none left") << "ab ab"
                                         << "ab" << false << false << false << 4 << -1;
        // From cursor 4 the match at 3 would reach past the cursor to 5, so the upward search
        // settles on 0.
        QTest::newRow("up") << "ab ab"
                            << "ab" << true << false << false << 4 << 0;
        QTest::newRow("up from the start") << "ab ab"
                                           << "ab" << true << false << false << 0 << -1;
        QTest::newRow("case ignored") << "xAB"
                                      << "ab" << false << false << false << 0 << 1;
        QTest::newRow("case matched") << "xAB"
                                      << "ab" << false << true << false << 0 << -1;
        // The "ab" at 0 runs on into "c" and is no whole word; the one at 4 ends with the text.
        QTest::newRow("whole word skips part") << "abc ab"
                                               << "ab" << false << false << true << 0 << 4;
    }
    // Uses the dialog alone, without the main window, with a line edit as its target instead of
    // the rich-text editor.
    void findInALineEdit() {
        QFETCH(QString, text);
        QFETCH(QString, what);
        QFETCH(bool, up);
        QFETCH(bool, matchCase);
        QFETCH(bool, wholeWord);
        QFETCH(int, from);
        QFETCH(int, found);
        Responses responses;
        QLineEdit line(text);
        line.setCursorPosition(from);
        FindDialog find;
        find.setTarget(&line);
        find.findText()->setText(what);
        // With up false this changes nothing, and the dialog keeps its starting direction, down.
        find.upButton()->setChecked(up);
        find.matchCase()->setChecked(matchCase);
        find.wholeWord()->setChecked(wholeWord);
        QCOMPARE(find.findNext(), found >= 0);
        if (found >= 0) {
            QCOMPARE(line.selectionStart(), found);
            // Compares lengths, not texts, because a match that ignores case may be spelled
            // differently: "ab" finds "AB".
            QCOMPARE(line.selectedText().size(), what.size());
        } else {
            QCOMPARE(responses.texts, QStringList{QStringLiteral("Text not found: \"%1\"").arg(what)});
        }
    }

    void contextMenuOverEditorAndWindow_data() {
        QTest::addColumn<bool>("overEditor");
        QTest::newRow("over the editor") << true;
        QTest::newRow("over the document list") << false;
    }
    void contextMenuOverEditorAndWindow() {
        QFETCH(bool, overEditor);
        Window w;
        QTest::keyClicks(w.form.RichEdit1, QStringLiteral("abc"));
        // Both controls are scroll areas, whose mouse and context menu events arrive at the
        // viewport, not at the outer widget.
        QWidget* target =
            overEditor ? w.form.RichEdit1->viewport() : static_cast<QWidget*>(w.form.ListBox1->viewport());
        QContextMenuEvent e(QContextMenuEvent::Mouse, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(target, &e);
        QVERIFY(w.form.PopupMenu1->isVisible());
        QCOMPARE(w.form.PopupMenu1->pos(), target->mapToGlobal(QPoint(5, 5)));
        QVERIFY(w.form.Font1->isEnabled()); // states refreshed for the editor, which keeps the focus
        // An open popup holds the input, so it is closed before the next row builds its window.
        w.form.PopupMenu1->close();
    }

    // Where the platform slides menus open, the context menu slides open from the left: shown at
    // once, at its place, what shows of it growing from its left edge to its whole width. Where it
    // fades them or does not animate them, no slide.
    void contextMenuSlidesOpenFromTheLeft_data() {
        QTest::addColumn<bool>("animate");
        QTest::addColumn<bool>("fade");
        QTest::addColumn<bool>("slides");
        QTest::newRow("menus animated") << true << false << true;
        // Fading wins where both settings are on.
        QTest::newRow("menus faded") << true << true << false;
        QTest::newRow("menus not animated") << false << false << false;
    }
    void contextMenuSlidesOpenFromTheLeft() {
        QFETCH(bool, animate);
        QFETCH(bool, fade);
        QFETCH(bool, slides);
        // These settings belong to the whole application, so their old values are kept and put
        // back.
        const Qt::UIEffect effects[] = {Qt::UI_General, Qt::UI_AnimateMenu, Qt::UI_FadeMenu};
        QList<bool> were;
        for (Qt::UIEffect e : effects)
            were << QApplication::isEffectEnabled(e);
        // A failing QCOMPARE or QVERIFY returns from the slot at once; the guard restores the
        // settings on that way out too.
        const auto restore = qScopeGuard([&] {
            for (int i = 0; i < 3; ++i)
                QApplication::setEffectEnabled(effects[i], were[i]);
        });
        QApplication::setEffectEnabled(Qt::UI_General, true); // under which every effect stands
        QApplication::setEffectEnabled(Qt::UI_AnimateMenu, animate);
        QApplication::setEffectEnabled(Qt::UI_FadeMenu, fade);
        Window w;
        QMenu* menu = w.form.PopupMenu1;
        const QPoint at = w.form.RichEdit1->viewport()->mapToGlobal(QPoint(5, 5));
        w.form.PopupMenu1Popup(at);
        // Opening the menu must leave the application's own animation setting as it was.
        QCOMPARE(QApplication::isEffectEnabled(Qt::UI_AnimateMenu), animate);
        // An empty mask means that the whole menu shows, so without a slide it is empty right
        // after opening.
        if (!slides) {
            QVERIFY(menu->mask().isEmpty());
            menu->close();
            return;
        }
        QVERIFY(menu->isVisible());
        QCOMPARE(menu->pos(), at);
        // The first sample is taken before the event loop runs again, so it catches the slide at
        // its very start.
        QList<QRect> shown{menu->mask().boundingRect()};
        // Samples about every 10 ms until the mask is gone; the limit of 1000 samples ends the
        // loop if the slide never finishes.
        while (!menu->mask().isEmpty() && shown.size() < 1000) {
            QTest::qWait(10);
            shown << menu->mask().boundingRect();
        }
        QVERIFY(menu->mask().isEmpty()); // whole at the end
        // The last sample comes from the empty mask that ended the loop and is no step of the
        // slide.
        shown.removeLast();
        QVERIFY(shown.size() >= 2);
        // The slide starts one pixel wide: a width of 0 would be an empty mask, which stands for
        // the whole menu.
        QCOMPARE(shown.first().width(), 1);
        // Equal neighbours are allowed, since two samples may fall within the same step; the width
        // may just never shrink or pass the menu's.
        for (qsizetype i = 0; i < shown.size(); ++i) {
            QCOMPARE(shown[i].topLeft(), QPoint(0, 0));
            QCOMPARE(shown[i].height(), menu->height());
            QVERIFY(shown[i].width() <= menu->width());
            if (i > 0)
                QVERIFY(shown[i].width() >= shown[i - 1].width());
        }
        // Closed in the middle of a slide, the menu is left whole for its next showing.
        w.form.PopupMenu1Popup(at);
        QVERIFY(!menu->mask().isEmpty());
        menu->close();
        QVERIFY(menu->mask().isEmpty());
    }
};

// The class declares Q_OBJECT in a source file, so the moc output is included below, after the
// class it refers to.
QTEST_MAIN(TestEditActions)
#include "tst_editactions.moc"
