/*
 * Checks the formatting controls of the main window against the document they change: face and
 * size boxes, style, alignment and bullet buttons. Two paths are kept apart. Changing a box or
 * clicking a button applies a format to the selection or, for the boxes with nothing selected, to
 * the document's default font; SelectionChange goes the other way and writes the current format
 * into the controls without applying it. RefreshActions updates the checked states of the actions,
 * which buttons follow only under conditions. The tests set formats directly on the document where
 * they need to separate one path from the other.
 */
#include "form3.h"
#include "paraattributes.h"
#include "rtf.h"
#include "updown.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextLayout>
#include <QTextList>
#include <QToolButton>
#include <QtTest>

#include "startedwindow.h"

using namespace zorlant;
using zorlant::testing::answerEveryBox;
using zorlant::testing::Responses;

namespace {

// The window after start-up, shown and active, with the editor focused.
struct Window : testing::StartedWindow {
    // Hands out a changeable editor from const helpers; the editor belongs to the form.
    QTextEdit* editor() const { return form.RichEdit1; }
    void type(const QString& text) { QTest::keyClicks(editor(), text); }
    // A QTextCursor reports the format of the character before it, so the cursor goes one past the
    // wanted one: for character 0 it stands at position 1. The position must lie inside the text.
    QTextCharFormat charAt(int pos) const {
        QTextCursor c(editor()->document());
        c.setPosition(pos + 1);
        return c.charFormat();
    }
    // The size a character shows: its own, or the default font's.
    double shownSize(int pos) const {
        // A character without a size property follows the default font, so reading its own size
        // alone would miss what is really shown.
        const QTextCharFormat f = charAt(pos);
        return f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize()
                                                         : editor()->document()->defaultFont().pointSizeF();
    }
    QFont defaults() const { return editor()->document()->defaultFont(); }
    // Reads the paragraph back from the document, not from the buttons, so a test sees what was
    // applied and not what the controls claim.
    ParaAttributes para(int block = 0) const {
        return ParaAttributes::of(editor()->document()->findBlockByNumber(block));
    }
    // Writes the alignment straight into the current paragraph, past the buttons and their
    // actions, so that only a later refresh can move the buttons. Merging leaves the other block
    // properties as they are.
    void setAlignment(Qt::Alignment a) {
        QTextBlockFormat f;
        f.setAlignment(a);
        editor()->textCursor().mergeBlockFormat(f);
    }
};

} // namespace

class TestFormatting : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { answerEveryBox(); }
    // Start-up fills the list, refreshes the controls, then sets the default text font.
    void startupState() {
        // The expected values depend on the order of the start-up steps, so moving one of them
        // changes what the boxes show here.
        Window w;
        QCOMPARE(w.defaults().family(), QStringLiteral("MS Sans Serif"));
        QCOMPARE(w.defaults().pointSize(), 8);
        QCOMPARE(w.form.FontName->count(), QFontDatabase::families().size());
        // No item is current although the box shows a name: that text was written into the edit
        // field, not chosen from the list.
        QCOMPARE(w.form.FontName->currentIndex(), -1);
        // The refresh ran between the list and the default font: it wrote the face the list step set.
        QCOMPARE(w.form.FontName->currentText(), QStringLiteral("Times New Roman Tur"));
        QCOMPARE(w.form.FontSize->text(), QStringLiteral("8"));
        // The flag must be down again after a refresh.
        QVERIFY(!w.form.FormatUpdating);
        QVERIFY(w.form.LeftAlign->isChecked());
        for (QToolButton* b : {w.form.BoldButton, w.form.ItalicButton, w.form.UnderlineButton,
                               w.form.BulletsButton, w.form.RightAlign, w.form.CenterAlign})
            QVERIFY2(!b->isChecked(), qPrintable(b->objectName()));
    }

    void fontNamesSortedWithDuplicates() {
        TForm3 form(TForm3::Options{false});
        const QFont before = form.RichEdit1->document()->defaultFont();
        // The names come in unsorted and differ in case. A case-sensitive order would put "Beta"
        // and "Zeta" before "alpha". The second "alpha" is kept, not merged.
        form.AddFontNames({QStringLiteral("Zeta"), QStringLiteral("alpha"), QStringLiteral("Beta"),
                           QStringLiteral("alpha")});
        QStringList items;
        for (int i = 0; i < form.FontName->count(); ++i)
            items << form.FontName->itemText(i);
        QCOMPARE(items, (QStringList{"alpha", "alpha", "Beta", "Zeta"}));
        // QComboBox by default makes the first item current when an empty list is filled, so
        // filling has to end with no current item.
        QCOMPARE(form.FontName->currentIndex(), -1);
        QCOMPARE(form.RichEdit1->document()->defaultFont(), before); // filling fires no change
    }

    // Rows with size 0 and no error are ignored silently, rows with an error text raise a message;
    // in both cases the default size stays.
    void sizeBox_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("size"); // applied size; 0: the default size stays
        QTest::addColumn<QString>("error");
        QTest::newRow("decimal") << "12" << 12.0 << "";
        QTest::newRow("leading blank") << " 12" << 12.0 << "";
        // The dollar sign marks a hexadecimal number: 10 in base 16 is 16.
        QTest::newRow("dollar hex") << "$10" << 16.0 << "";
        // The arrows stop at 100, but a number typed into the box is not held to that limit.
        QTest::newRow("beyond the arrows' range") << "200" << 200.0 << "";
        // A size that is too large is cut down to 1638, not refused.
        QTest::newRow("beyond the editor's range") << "5000" << 1638.0 << "";
        QTest::newRow("negative") << "-5" << 0.0 << "";
        QTest::newRow("zero") << "0" << 0.0 << "";
        // Blanks are accepted before the number but not after it.
        QTest::newRow("trailing blank") << "12 " << 0.0 << "'12 ' is not a valid integer value.";
        QTest::newRow("empty") << "" << 0.0 << "'' is not a valid integer value.";
        QTest::newRow("unit after number") << "12pt" << 0.0 << "'12pt' is not a valid integer value.";
        // 4294967296 is 2 to the power of 32. Wrapped to 32 bits it would become 0 and pass as the
        // silent "zero" row, so it has to be refused.
        QTest::newRow("beyond 32 bits")
            << "4294967296" << 0.0 << "'4294967296' is not a valid integer value.";
    }
    void sizeBox() {
        QFETCH(QString, text);
        QFETCH(double, size);
        QFETCH(QString, error);
        Window w;
        Responses responses;
        // Setting the text applies it at once, with no Return or loss of focus, so messages and
        // the new size can be checked directly afterwards.
        w.form.FontSize->setText(text);
        QCOMPARE(responses.texts, error.isEmpty() ? QStringList() : QStringList{error});
        // A refused text stays in the box for the user to correct.
        QCOMPARE(w.form.FontSize->text(), text);
        // Rows that apply nothing must leave the 8 points set at start-up.
        QCOMPARE(w.defaults().pointSizeF(), size > 0 ? size : 8.0);
    }

    // Nothing selected: the boxes change the default attributes, which typed and unformatted text
    // follow; with a selection they change the selection only.
    void defaultVersusSelection() {
        Window w;
        Responses responses;
        w.type(QStringLiteral("abc"));
        w.form.FontSize->setText(QStringLiteral("20"));
        QCOMPARE(w.defaults().pointSizeF(), 20.0);
        // The typed text carries no size of its own, so it grows with the default.
        QCOMPARE(w.shownSize(1), 20.0);
        QCOMPARE(w.form.ActiveTextAttributes().fontPointSize(), 20.0);

        // Selects "b" alone; its neighbours on both sides show that the change does not spill
        // over.
        w.select(1, 2);
        w.form.FontSize->setText(QStringLiteral("30"));
        QCOMPARE(w.shownSize(1), 30.0);
        QCOMPARE(w.shownSize(0), 20.0);
        QCOMPARE(w.shownSize(2), 20.0);
        QCOMPARE(w.defaults().pointSizeF(), 20.0);
        QCOMPARE(w.form.ActiveTextAttributes().fontPointSize(), 30.0);

        const int item = w.form.FontName->findText(QStringLiteral("DejaVu Serif"));
        // Needs the DejaVu fonts to be installed; without them the slot fails here and not in a
        // less clear comparison later.
        QVERIFY(item >= 0);
        w.form.FontName->setCurrentIndex(item);
        QCOMPARE(w.charAt(1).fontFamilies().toStringList().value(0), QStringLiteral("DejaVu Serif"));
        QCOMPARE(w.defaults().family(), QStringLiteral("MS Sans Serif"));

        // Text with a size of its own keeps it when the defaults change.
        w.select(0, 3);
        w.editor()->textCursor().clearSelection();
        // textCursor() returns a copy, so the moved cursor has to be handed back to the editor.
        // Moving without keeping the anchor drops the selection, which sends the next size to the
        // defaults again.
        QTextCursor end = w.editor()->textCursor();
        end.movePosition(QTextCursor::End);
        w.editor()->setTextCursor(end);
        w.form.FontSize->setText(QStringLiteral("9"));
        // "b" got its 30 points while selected and keeps them; "a" has none of its own and follows
        // the default from 20 to 9.
        QCOMPARE(w.shownSize(1), 30.0);
        QCOMPARE(w.shownSize(0), 9.0);
        QVERIFY(responses.texts.isEmpty());
    }

    // The face applied is the current list item's, never the typed text; none gives an empty face,
    // which the editor leaves alone.
    void faceFollowsTheCurrentItemOnly() {
        // The handler is called directly after each text change, so that the box's edit text and
        // its current item can be made to disagree.
        Window w;
        QCOMPARE(w.form.FontName->currentIndex(), -1);
        // setEditText changes the visible text but not the current index, which stays at -1.
        w.form.FontName->setEditText(QStringLiteral("DejaVu Serif"));
        w.form.FontNameChange(w.form.RichEdit1);
        QCOMPARE(w.defaults().family(), QStringLiteral("MS Sans Serif"));

        const int item = w.form.FontName->findText(QStringLiteral("DejaVu Sans"));
        QVERIFY(item >= 0);
        w.form.FontName->setCurrentIndex(item);
        // The item says "DejaVu Sans" while the text says "DejaVu Serif"; the item must win.
        w.form.FontName->setEditText(QStringLiteral("DejaVu Serif"));
        w.form.FontNameChange(w.form.RichEdit1);
        QCOMPARE(w.defaults().family(), QStringLiteral("DejaVu Sans"));
    }

    // Typing into the face box completes the text to the first face it begins, which becomes the
    // current item and is applied at once; text that names no face leaves no item current. Keys:
    // letters as typed, "\b" for Backspace.
    void typingCompletesTheFaceAndAppliesIt_data() {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("text");     // the box's text
        QTest::addColumn<QString>("selected"); // its selected, completed part
        QTest::addColumn<QString>("current");  // the current item; empty for none
        QTest::addColumn<QString>("applied");  // the face of the default attributes afterwards
        // The ten typed characters are completed by "if", which stays selected so that the next
        // key replaces it.
        QTest::newRow("completes to the first face it begins") << "DejaVu Ser"
                                                               << "DejaVu Serif"
                                                               << "if"
                                                               << "DejaVu Serif"
                                                               << "DejaVu Serif";
        // Only the missing end comes from the list, so the box reads "dejavu serif" while the
        // current item and the applied face keep the list's spelling.
        QTest::newRow("case ignored, the typed letters kept") << "dejavu ser"
                                                              << "dejavu serif"
                                                              << "if"
                                                              << "DejaVu Serif"
                                                              << "DejaVu Serif";
        // Both "DejaVu Sans" and "DejaVu Serif" begin this way; the one that comes first in the
        // sorted list is taken.
        QTest::newRow("the first of several") << "DejaVu S"
                                              << "DejaVu Sans"
                                              << "ans"
                                              << "DejaVu Sans"
                                              << "DejaVu Sans";
        // After "DejaVu S" the box already holds the selected "ans"; the typed "a" replaces it and
        // the text is completed anew, letter by letter, until "ono" is left over.
        QTest::newRow("a letter over the completion") << "DejaVu Sans M"
                                                      << "DejaVu Sans Mono"
                                                      << "ono"
                                                      << "DejaVu Sans Mono"
                                                      << "DejaVu Sans Mono";
        QTest::newRow("Turkish letters by the Turkish case rule")
            << u"ış"_qs << u"ışık Sans"_qs << u"ık Sans"_qs << u"Işık Sans"_qs << u"Işık Sans"_qs;
        // The face applied last stays: an empty face leaves the editor's face alone.
        QTest::newRow("no face begins with it") << "DejaVu Serx"
                                                << "DejaVu Serx"
                                                << ""
                                                << ""
                                                << "DejaVu Serif";
        // Backspace removes the selected "if" and must not complete again, or the text could never
        // get shorter. "DejaVu Ser" names no face, so no item is current and the face applied
        // before stays.
        QTest::newRow("Backspace takes the completion off") << "DejaVu Ser\b"
                                                            << "DejaVu Ser"
                                                            << ""
                                                            << ""
                                                            << "DejaVu Serif";
        // Five Backspaces take off " Mono". What is left happens to be a whole face name, so it
        // becomes current and is applied although nothing was completed.
        QTest::newRow("Backspace back to a whole face") << "DejaVu Sans Mono\b\b\b\b\b"
                                                        << "DejaVu Sans"
                                                        << ""
                                                        << "DejaVu Sans"
                                                        << "DejaVu Sans";
    }
    void typingCompletesTheFaceAndAppliesIt() {
        QFETCH(QString, keys);
        QFETCH(QString, text);
        QFETCH(QString, selected);
        QFETCH(QString, current);
        QFETCH(QString, applied);
        Window w;
        // Adds a name with Turkish letters to the list, so the Turkish row does not depend on an
        // installed font of that name.
        w.form.AddFontNames({u"Işık Sans"_qs});
        QComboBox* box = w.form.FontName;
        box->setFocus();
        box->lineEdit()->selectAll(); // the first letter types over the face the refresh wrote
        // Keys are sent one at a time because each may complete the text and select a part that
        // the next one replaces. Letters are sent as text with an unknown key code, since
        // QTest::keyClick takes a plain char and cannot carry ı or ş.
        for (const QChar key : keys) {
            if (key == u'\b')
                QTest::keyClick(box, Qt::Key_Backspace);
            else
                QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(key), {});
        }
        QCOMPARE(box->currentText(), text);
        QCOMPARE(box->lineEdit()->selectedText(), selected);
        // Turns "no current item" into an empty string, the way the table writes it.
        QCOMPARE(box->currentIndex() >= 0 ? box->itemText(box->currentIndex()) : QString(), current);
        QCOMPARE(w.defaults().family(), applied);
        // Return keeps what the box shows.
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(w.defaults().family(), applied);
    }

    // The list keeps the full 40 characters, or findText would not find the item; only the face
    // that is applied is cut to 31.
    void faceIsCutTo31Characters() {
        Window w;
        const QString longFace = QString(40, QLatin1Char('F'));
        w.form.AddFontNames({longFace});
        w.form.FontName->setCurrentIndex(w.form.FontName->findText(longFace));
        QCOMPARE(w.defaults().family(), QString(31, QLatin1Char('F')));
    }

    // The limits hold for the arrows: 99 steps to 100 and stays there, 7 steps to 6 and stays
    // there. Each step must also reach the default size, not just the box.
    void upDownStopsAt6And100() {
        Window w;
        w.form.FontSize->setText(QStringLiteral("99"));
        w.form.UpDown1->upButton()->click();
        QCOMPARE(w.form.FontSize->text(), QStringLiteral("100"));
        w.form.UpDown1->upButton()->click();
        QCOMPARE(w.form.FontSize->text(), QStringLiteral("100"));
        QCOMPARE(w.defaults().pointSizeF(), 100.0);

        w.form.FontSize->setText(QStringLiteral("7"));
        w.form.FontSize->setFocus();
        // The Down key in the size box steps like the lower arrow button.
        QTest::keyClick(w.form.FontSize, Qt::Key_Down);
        QCOMPARE(w.form.FontSize->text(), QStringLiteral("6"));
        w.form.UpDown1->downButton()->click();
        QCOMPARE(w.form.FontSize->text(), QStringLiteral("6"));
        QCOMPARE(w.defaults().pointSizeF(), 6.0);
    }

    // The refresh writes the selection's size and face into the boxes without applying them.
    void refreshWritesBoxesOnly() {
        // The text is inserted with a format of its own, so the selection differs from the
        // defaults in size, face, weight and underline.
        Window w;
        QTextCharFormat own;
        own.setFontPointSize(14);
        own.setFontFamilies({QStringLiteral("DejaVu Sans")});
        own.setFontWeight(QFont::Bold);
        own.setFontUnderline(true);
        w.editor()->textCursor().insertText(QStringLiteral("abc"), own);
        w.select(0, 3);
        w.form.SelectionChange(&w.form);
        QCOMPARE(w.form.FontSize->text(), QStringLiteral("14"));
        QCOMPARE(w.form.FontName->currentText(), QStringLiteral("DejaVu Sans"));
        // Only the edit text is written. Choosing the matching item instead could apply the face
        // again, so no item may become current.
        QCOMPARE(w.form.FontName->currentIndex(), -1);
        QVERIFY(w.form.BoldButton->isChecked());
        QVERIFY(w.form.UnderlineButton->isChecked());
        QVERIFY(!w.form.ItalicButton->isChecked());
        // Writing 14 into the box would normally set a size at once; the unchanged defaults show
        // that the refresh suppresses this.
        QCOMPARE(w.defaults().pointSizeF(), 8.0);
        QCOMPARE(w.defaults().family(), QStringLiteral("MS Sans Serif"));
        QVERIFY(!w.form.FormatUpdating);
    }

    // With the editor unfocused no action refresh moves the buttons: only the format refresh does.
    void refreshAlignmentDownRules() {
        Window w;
        // Takes the actions out of play, so each change seen below comes from SelectionChange.
        w.form.Edit1->setFocus();
        // Reads the buttons in the order left, centre, right, which the expected lists follow.
        auto downs = [&] {
            return QList<bool>{w.form.LeftAlign->isChecked(), w.form.CenterAlign->isChecked(),
                               w.form.RightAlign->isChecked()};
        };
        w.setAlignment(Qt::AlignHCenter);
        w.form.SelectionChange();
        QCOMPARE(downs(), (QList<bool>{true, true, false})); // left stays from start-up
        // The refresh presses a button but does not release the others, so they are cleared by
        // hand to start afresh.
        w.form.LeftAlign->setChecked(false);
        w.form.CenterAlign->setChecked(false);
        // No button stands for justified text, so none is pressed.
        w.setAlignment(Qt::AlignJustify);
        w.form.SelectionChange();
        QCOMPARE(downs(), (QList<bool>{false, false, false}));
        w.setAlignment(Qt::AlignRight);
        w.form.SelectionChange();
        QCOMPARE(downs(), (QList<bool>{false, false, true}));
        w.setAlignment(Qt::AlignLeft);
        w.form.SelectionChange();
        // The right button is still down from the step before, because the refresh for
        // left-aligned text presses only the left one.
        QCOMPARE(downs(), (QList<bool>{true, false, true}));
    }

    // The format refresh and the action use different tests: a decimal list presses the button
    // through SelectionChange, while RichEditBullets1 stays unchecked.
    void refreshPressesBulletsForAnyNumbering() {
        Window w;
        w.type(QStringLiteral("one"));
        QTextListFormat numbers;
        numbers.setStyle(QTextListFormat::ListDecimal);
        w.editor()->textCursor().createList(numbers);
        w.form.SelectionChange();
        QVERIFY(w.form.BulletsButton->isChecked());
        w.form.RefreshActions();
        QVERIFY(!w.form.RichEditBullets1->isChecked()); // the action counts bullets only
    }

    void bulletsAction() {
        Window w;
        w.type(QStringLiteral("one"));
        QCOMPARE(w.para().numbering, ParaAttributes::Numbering::None);
        w.form.BulletsButton->click();
        QCOMPARE(w.para().numbering, ParaAttributes::Numbering::Bullets);
        // Indents are floating-point values, so they are multiplied by 100 and rounded to compare
        // to a hundredth of a point: 10 points give 1000.
        QCOMPARE(qRound(w.para().leftIndent * 100), 1000); // raised to 10 points
        // The bullet stands at the first line's indent and the text after it at the left indent.
        const QTextBlock item = w.editor()->textCursor().block();
        // Called for its side effect: asking for the block's rectangle makes sure that it is laid
        // out, without which lineAt(0) might have no line to give.
        w.editor()->document()->documentLayout()->blockBoundingRect(item);
        // Block position plus line offset counts from the document's edge, so the margin is taken
        // off to leave the indent alone, in pixels.
        const double textAt = item.layout()->position().x() + item.layout()->lineAt(0).x() -
                              w.editor()->document()->documentMargin();
        // The indent is held in points and the layout works in pixels, hence the factor.
        QCOMPARE(qRound(textAt * 100), qRound(10 * richtext::kPixelsPerPoint * 100));
        QVERIFY(w.form.RichEditBullets1->isChecked());
        QVERIFY(w.form.BulletsButton->isChecked());
        w.form.BulletsButton->click();
        QCOMPARE(w.para().numbering, ParaAttributes::Numbering::None);
        QCOMPARE(w.para().leftIndent, 0.0);
        QCOMPARE(w.para().firstIndent, 0.0); // back where it started
        QVERIFY(!w.form.BulletsButton->isChecked());

        // A larger left indent stays; numbering of any kind is turned off.
        QTextCursor c = w.editor()->textCursor();
        ParaAttributes::setLeftIndent(c, 20);
        w.form.RichEditBullets1->trigger();
        // The 20 points already exceed the 10 that bullets need, so they are not changed; the
        // raise is a minimum, not a fixed value.
        QCOMPARE(qRound(w.para().leftIndent), 20);
        QCOMPARE(w.para().numbering, ParaAttributes::Numbering::Bullets);
        // Turns the bullets off first, so that the numbered list below starts from a plain
        // paragraph.
        w.form.RichEditBullets1->trigger();
        QTextListFormat numbers;
        numbers.setStyle(QTextListFormat::ListDecimal);
        w.editor()->textCursor().createList(numbers);
        // One click on a numbered paragraph removes the numbering rather than turning it into
        // bullets, even though the action itself was not checked. The left indent goes back to 0
        // as well.
        w.form.RichEditBullets1->trigger();
        QCOMPARE(w.para().numbering, ParaAttributes::Numbering::None);
        QCOMPARE(w.para().leftIndent, 0.0);
    }

    void bulletsOverSeveralParagraphs() {
        Window w;
        w.type(QStringLiteral("one"));
        QTest::keyClick(w.editor(), Qt::Key_Return);
        w.type(QStringLiteral("two"));
        // "one" and its paragraph end take positions 0 to 3, so ending at 5 takes in just the "t"
        // of "two". A partly selected paragraph gets its bullet too.
        w.select(0, 5);
        w.form.RichEditBullets1->trigger();
        QCOMPARE(w.para(0).numbering, ParaAttributes::Numbering::Bullets);
        QCOMPARE(w.para(1).numbering, ParaAttributes::Numbering::Bullets);
        // Both paragraphs must belong to the same QTextList, not to two lists that look alike.
        QCOMPARE(w.editor()->document()->findBlockByNumber(0).textList(),
                 w.editor()->document()->findBlockByNumber(1).textList());
        w.editor()->undo(); // one step undoes the whole change
        QCOMPARE(w.para(0).numbering, ParaAttributes::Numbering::None);
        QCOMPARE(w.para(1).numbering, ParaAttributes::Numbering::None);
    }

    // An action's checked change moves its button only where the two agreed before.
    void alignmentActionsAndDownRule() {
        Window w;
        w.type(QStringLiteral("text"));
        // At this point the buttons agree with their actions, so the left one is released when its
        // action is unchecked.
        w.form.CenterAlign->click();
        QCOMPARE(w.para().alignment, ParaAttributes::Alignment::Center);
        QVERIFY(w.form.CenterAlign->isChecked());
        QVERIFY(!w.form.LeftAlign->isChecked());
        w.form.RightAlign->click();
        QCOMPARE(w.para().alignment, ParaAttributes::Alignment::Right);
        QVERIFY(w.form.RightAlign->isChecked());
        QVERIFY(!w.form.CenterAlign->isChecked());

        // The refresh presses LeftAlign while the paragraph stays right-aligned: the button now
        // disagrees with its action and keeps its look through the next changes.
        w.form.LeftAlign->setChecked(true);
        // The action becomes or stays unchecked for right-aligned text, but the button no longer
        // matches it and therefore is not moved.
        w.form.RefreshActions();
        QVERIFY(w.form.LeftAlign->isChecked());
        QVERIFY(!w.form.RichEditAlignLeft1->isChecked());
        // The click aligns left and brings button and action together again, while the right
        // button, which agreed all along, follows its action up.
        w.form.LeftAlign->click();
        QCOMPARE(w.para().alignment, ParaAttributes::Alignment::Left);
        QVERIFY(w.form.LeftAlign->isChecked());
        QVERIFY(!w.form.RightAlign->isChecked());
    }

    void styleShortcuts_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("button");
        QTest::newRow("Ctrl+B bold") << int(Qt::Key_B) << "BoldButton";
        QTest::newRow("Ctrl+I italic") << int(Qt::Key_I) << "ItalicButton";
        QTest::newRow("Ctrl+U underline") << int(Qt::Key_U) << "UnderlineButton";
    }
    void styleShortcuts() {
        QFETCH(int, key);
        QFETCH(QString, button);
        Window w;
        // The shortcuts act only with the editor focused, so this is checked before keys are sent.
        QVERIFY(w.form.RichEdit1->hasFocus());
        w.type(QStringLiteral("abc"));
        w.select(0, 2);
        // Picks the one property that belongs to the row's key; bold is any weight from
        // QFont::Bold upwards.
        auto styled = [&](int pos) {
            const QTextCharFormat f = w.charAt(pos);
            return key == Qt::Key_B   ? f.fontWeight() >= QFont::Bold
                   : key == Qt::Key_I ? f.fontItalic()
                                      : f.fontUnderline();
        };
        QTest::keyClick(w.editor(), Qt::Key(key), Qt::ControlModifier);
        QVERIFY(styled(0));
        QVERIFY(styled(1));
        // Character 2 lies outside the selection and must stay plain.
        QVERIFY(!styled(2));
        QVERIFY(w.form.ToolBar1->findChild<QToolButton*>(button)->isChecked());
        // The same keys with the same selection switch the style off again, and the button
        // follows.
        QTest::keyClick(w.editor(), Qt::Key(key), Qt::ControlModifier);
        QVERIFY(!styled(0));
        QVERIFY(!w.form.ToolBar1->findChild<QToolButton*>(button)->isChecked());
    }

    // Away from the editor the actions are off; their buttons keep their look.
    void actionsNeedTheEditorFocused() {
        Window w;
        w.type(QStringLiteral("abc"));
        w.select(0, 3);
        w.form.BoldButton->click();
        QVERIFY(w.form.BoldButton->isChecked());
        w.form.Edit1->setFocus();
        QVERIFY(!w.form.RichEditBold1->isEnabled());
        QVERIFY(!w.form.BoldButton->isEnabled());
        // Losing the focus disables the button but must not release it: it still shows the style
        // of the text selected in the editor.
        QVERIFY(w.form.BoldButton->isChecked());
        // Sent to the line edit, the shortcut must not reach the editor, where it would take the
        // bold off "abc".
        QTest::keyClick(w.form.Edit1, Qt::Key_B, Qt::ControlModifier);
        QVERIFY(w.charAt(0).fontWeight() >= QFont::Bold);
        w.form.RichEdit1->setFocus();
        QVERIFY(w.form.RichEditBold1->isEnabled());
    }
};

// QTEST_MAIN creates the QApplication that the widgets need and runs the slots; the moc include
// after it belongs to the Q_OBJECT class above.
QTEST_MAIN(TestFormatting)
#include "tst_formatting.moc"
