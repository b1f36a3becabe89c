// Text formatting controls: the size and face boxes, the seven formatting buttons and their actions,
// and the refresh that copies the formatting at the selection into them.
#include "form3.h"

#include "integertext.h"
#include "listindent.h"
#include "paraattributes.h"
#include "rtf.h"
#include "turkishcase.h"
#include "updown.h"

#include <QAction>
#include <QCollator>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QToolButton>

#include <algorithm>
#include <functional>

namespace zorlant {

namespace {

constexpr int kMaxFaceLength = 31;   // the editor keeps no longer face names
constexpr int kMaxPointSize = 1638;  // the largest size the editor takes; larger ones are cut to it
constexpr double kBulletIndent = 10; // points of left indent a new bulleted paragraph gets at least

// The format a run shows: the document's default font, overridden by what the run sets itself.
QTextCharFormat effectiveFormat(const QFont& defaults, const QTextCharFormat& own) {
    QTextCharFormat f;
    f.setFont(defaults, QTextCharFormat::FontPropertiesAll);
    if (own.hasProperty(QTextFormat::FontFamily) || own.hasProperty(QTextFormat::FontFamilies)) {
        f.clearProperty(QTextFormat::FontFamily);
        f.clearProperty(QTextFormat::FontFamilies);
    }
    if (own.hasProperty(QTextFormat::FontPointSize) || own.hasProperty(QTextFormat::FontPixelSize)) {
        f.clearProperty(QTextFormat::FontPointSize);
        f.clearProperty(QTextFormat::FontPixelSize);
    }
    f.merge(own);
    return f;
}

QString faceOf(const QTextCharFormat& f) {
    const QStringList families = f.fontFamilies().toStringList();
    if (!families.isEmpty())
        return families.first();
    return f.property(QTextFormat::FontFamily).toString();
}

// Whole points, truncated, as the editor reports sizes.
int pointsOf(const QTextCharFormat& f) {
    if (f.hasProperty(QTextFormat::FontPointSize))
        return int(f.fontPointSize());
    if (f.hasProperty(QTextFormat::FontPixelSize))
        return int(f.intProperty(QTextFormat::FontPixelSize) / richtext::kPixelsPerPoint);
    return 0;
}

bool isBold(const QTextCharFormat& f) {
    return f.fontWeight() >= QFont::DemiBold;
}

// What the editor accepts of a requested change: faces cut to their stored length, an empty face
// and a size below one point left out, sizes above the editor's largest cut to it.
QTextCharFormat acceptedChange(QTextCharFormat f) {
    if (f.hasProperty(QTextFormat::FontFamilies) || f.hasProperty(QTextFormat::FontFamily)) {
        const QString face = faceOf(f).left(kMaxFaceLength);
        f.clearProperty(QTextFormat::FontFamily);
        f.clearProperty(QTextFormat::FontFamilies);
        if (!face.isEmpty())
            f.setFontFamilies({face});
    }
    if (f.hasProperty(QTextFormat::FontPointSize)) {
        const double size = f.fontPointSize();
        if (!(size >= 1))
            f.clearProperty(QTextFormat::FontPointSize);
        else if (size > kMaxPointSize)
            f.setFontPointSize(kMaxPointSize);
    }
    return f;
}

void applyToFont(QFont& font, const QTextCharFormat& f) {
    if (f.hasProperty(QTextFormat::FontFamilies)) {
        const QString face = faceOf(f);
        font.setFamilies({face});
        font.setFamily(face);
    }
    if (f.hasProperty(QTextFormat::FontPointSize))
        font.setPointSizeF(f.fontPointSize());
    if (f.hasProperty(QTextFormat::FontWeight))
        font.setWeight(QFont::Weight(f.fontWeight()));
    if (f.hasProperty(QTextFormat::FontItalic))
        font.setItalic(f.fontItalic());
    if (f.hasProperty(QTextFormat::FontUnderline) || f.hasProperty(QTextFormat::TextUnderlineStyle))
        font.setUnderline(f.fontUnderline());
    if (f.hasProperty(QTextFormat::FontStrikeOut))
        font.setStrikeOut(f.fontStrikeOut());
}

// The blocks a cursor's selection touches (the cursor's block when nothing is selected).
QList<QTextBlock> selectedBlocks(const QTextCursor& c) {
    QList<QTextBlock> blocks;
    const QTextDocument* doc = c.document();
    QTextBlock b = doc->findBlock(c.selectionStart());
    const QTextBlock last = doc->findBlock(c.selectionEnd());
    for (; b.isValid(); b = b.next()) {
        blocks.push_back(b);
        if (b == last)
            break;
    }
    return blocks;
}

QTextBlock firstSelectedBlock(const QTextEdit* editor) {
    return editor->document()->findBlock(editor->textCursor().selectionStart());
}

enum class CharStyle { Bold, Italic, Underline, StrikeOut };

bool hasStyle(const QTextCharFormat& f, CharStyle s) {
    switch (s) {
    case CharStyle::Bold:
        return isBold(f);
    case CharStyle::Italic:
        return f.fontItalic();
    case CharStyle::Underline:
        return f.fontUnderline();
    case CharStyle::StrikeOut:
        return f.fontStrikeOut();
    }
    return false;
}

} // namespace

QTextCharFormat TForm3::SelectionAttributes() const {
    const QTextCursor cursor = RichEdit1->textCursor();
    const QFont defaults = RichEdit1->document()->defaultFont();
    if (!cursor.hasSelection())
        return effectiveFormat(defaults, RichEdit1->currentCharFormat());
    // The attributes of a selection are those of its first character.
    QTextCursor first(RichEdit1->document());
    first.setPosition(cursor.selectionStart() + 1);
    return effectiveFormat(defaults, first.charFormat());
}

QTextCharFormat TForm3::ActiveTextAttributes() const {
    // With nothing selected these are the default attributes: the document's default font, as the
    // insertion point shows it.
    return SelectionAttributes();
}

void TForm3::SetActiveTextAttributes(const QTextCharFormat& format) {
    const QTextCharFormat change = acceptedChange(format);
    QTextCursor cursor = RichEdit1->textCursor();
    if (cursor.hasSelection()) {
        cursor.mergeCharFormat(change);
        return;
    }
    // The default attributes: what text without a format of its own (typed or plain text) shows.
    QTextDocument* doc = RichEdit1->document();
    QFont defaults = doc->defaultFont();
    applyToFont(defaults, change);
    doc->setDefaultFont(defaults);
}

void TForm3::LoadFontNames() {
    AddFontNames(QFontDatabase::families());
    QTextCharFormat face;
    face.setFontFamilies({QStringLiteral("Times New Roman Tur")});
    SetActiveTextAttributes(face);
}

void TForm3::AddFontNames(const QStringList& faces) {
    // A sorted list: every face at its place, a face reported twice stands twice. Filling the list
    // makes no item current and fires no change.
    QStringList items;
    for (int i = 0; i < FontName->count(); ++i)
        items.push_back(FontName->itemText(i));
    items += faces;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(items.begin(), items.end(),
                     [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    const QSignalBlocker quiet(FontName);
    const int current = FontName->currentIndex();
    const QString current_text = current >= 0 ? FontName->itemText(current) : QString();
    const QString edit = FontName->currentText();
    FontName->clear();
    FontName->addItems(items);
    FontName->setCurrentIndex(current >= 0 ? int(items.indexOf(current_text)) : -1);
    FontName->setEditText(edit);
}

void TForm3::FontSizeChange(QObject*) {
    if (FormatUpdating)
        return;
    const qint32 size = IntegerText::toInt(FontSize->text());
    QTextCharFormat f;
    f.setFontPointSize(size);
    SetActiveTextAttributes(f);
}

void TForm3::FontNameChange(QObject*) {
    if (FormatUpdating)
        return;
    // The current list item counts, not the typed text; with none the face is empty.
    const int index = FontName->currentIndex();
    const QString face = index >= 0 ? FontName->itemText(index) : QString();
    QTextCharFormat f;
    f.setFontFamilies({face});
    SetActiveTextAttributes(f);
}

void TForm3::SelectionChange(QObject*) {
    FormatUpdating = true;
    const auto done = qScopeGuard([this] { FormatUpdating = false; });

    // Ruler markers first, from the selection's paragraph.
    PlaceRulerMarkers();

    BoldButton->setChecked(isBold(SelectionAttributes()));
    ItalicButton->setChecked(SelectionAttributes().fontItalic());
    UnderlineButton->setChecked(SelectionAttributes().fontUnderline());

    const ParaAttributes para = ParaAttributes::of(firstSelectedBlock(RichEdit1));
    BulletsButton->setChecked(para.numbering != ParaAttributes::Numbering::None);

    const QTextCharFormat attributes = SelectionAttributes();
    FontSize->setText(QString::number(pointsOf(attributes)));
    FontName->setEditText(faceOf(attributes));
    // Shown from its start, as a user reads it: a face longer than the box keeps its first letters.
    if (QLineEdit* edit = FontName->lineEdit())
        edit->setCursorPosition(0);

    // Only the matching button is pressed; the other two keep their state.
    switch (para.alignment) {
    case ParaAttributes::Alignment::Left:
        LeftAlign->setChecked(true);
        break;
    case ParaAttributes::Alignment::Right:
        RightAlign->setChecked(true);
        break;
    case ParaAttributes::Alignment::Center:
        CenterAlign->setChecked(true);
        break;
    case ParaAttributes::Alignment::Justify:
        break;
    }
}

// --- the face box's completion

namespace {

// AutoComplete of the face box. A letter typed at the end of the text completes it to the first face
// that begins with what was typed, case ignored, and makes that face the current item; the completed
// part stays selected, so the next letter types over it. Any other edit completes nothing, and the
// current item is then the face that the text names, or none. Either way the edit applies the
// current item's face, as every edit of the box does.
class FaceCompletion final : public QObject {
public:
    FaceCompletion(QComboBox* box, std::function<void()> apply)
        : QObject(box), m_box(box), m_apply(std::move(apply)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (m_resending || watched != m_box || event->type() != QEvent::KeyPress)
            return false;
        QLineEdit* edit = m_box->lineEdit();
        if (complete(edit, static_cast<QKeyEvent*>(event)))
            return true;
        const QString before = edit->text();
        m_resending = true;
        QCoreApplication::sendEvent(watched, event);
        m_resending = false;
        if (edit->text() != before)
            runGuarded([&] { follow(edit); });
        return true;
    }

private:
    bool complete(QLineEdit* edit, const QKeyEvent* key) {
        const QString letter = key->text();
        if (letter.isEmpty() || !letter.at(0).isPrint() ||
            (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
            return false;
        const int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
        const int end = edit->hasSelectedText() ? edit->selectionEnd() : start;
        if (end != edit->text().size())
            return false;
        const QString typed = edit->text().left(start) + letter;
        int item = 0;
        while (item < m_box->count() && !TurkishCase::startsWith(m_box->itemText(item), typed))
            ++item;
        if (item == m_box->count())
            return false;
        const QString face = m_box->itemText(item);
        setCurrent(item, typed + face.mid(typed.size()));
        edit->setSelection(int(typed.size()), int(face.size() - typed.size()));
        runGuarded(m_apply);
        return true;
    }

    void follow(QLineEdit* edit) {
        const QString text = edit->text();
        const int current = m_box->currentIndex();
        if (current < 0 || !TurkishCase::equal(m_box->itemText(current), text)) {
            int named = 0;
            while (named < m_box->count() && !TurkishCase::equal(m_box->itemText(named), text))
                ++named;
            const int cursor = edit->cursorPosition();
            setCurrent(named < m_box->count() ? named : -1, text);
            edit->setCursorPosition(cursor);
        }
        m_apply();
    }

    // Makes item current with text in the box, announcing nothing: the caller applies the face.
    void setCurrent(int item, const QString& text) {
        const QSignalBlocker quiet(m_box);
        m_box->setCurrentIndex(item);
        m_box->setEditText(text);
    }

    QComboBox* m_box;
    std::function<void()> m_apply;
    bool m_resending = false;
};

} // namespace

// --- the rich-text actions

namespace {

void toggleStyle(QTextEdit* editor, const QTextCharFormat& attributes, CharStyle style) {
    const bool on = !hasStyle(attributes, style);
    QTextCharFormat f;
    switch (style) {
    case CharStyle::Bold:
        f.setFontWeight(on ? QFont::Bold : QFont::Normal);
        break;
    case CharStyle::Italic:
        f.setFontItalic(on);
        break;
    case CharStyle::Underline:
        f.setFontUnderline(on);
        break;
    case CharStyle::StrikeOut:
        f.setFontStrikeOut(on);
        break;
    }
    editor->mergeCurrentCharFormat(f);
}

void setAlignment(QTextEdit* editor, Qt::Alignment alignment) {
    QTextBlockFormat f;
    f.setAlignment(alignment);
    editor->textCursor().mergeBlockFormat(f);
}

// No numbering becomes bullets, with at least the bullet's left indent; any numbering becomes none,
// with no left indent.
void toggleBullets(QTextEdit* editor) {
    QTextCursor cursor = editor->textCursor();
    const QList<QTextBlock> blocks = selectedBlocks(cursor);
    const ParaAttributes first = ParaAttributes::of(blocks.first());
    cursor.beginEditBlock();
    if (first.numbering == ParaAttributes::Numbering::None) {
        if (first.leftIndent < kBulletIndent) {
            for (const QTextBlock& b : blocks) {
                QTextCursor c(b);
                ParaAttributes::setLeftIndent(c, kBulletIndent);
            }
        }
        // The bullet takes the first line's place and the text moves to the left indent, so the
        // list adds no indent of its own.
        QTextListFormat list;
        list.setStyle(QTextListFormat::ListDisc);
        list.setIndent(0);
        cursor.createList(list);
        for (const QTextBlock& b : blocks) {
            QTextBlockFormat f = b.blockFormat();
            richtext::applyIndents(f, richtext::indentsOf(b), richtext::levelsPx(b), true);
            QTextCursor(b).setBlockFormat(f);
        }
    } else {
        for (const QTextBlock& b : blocks) {
            QTextCursor c(b);
            ParaAttributes::setLeftIndent(c, 0);
            // Out of the list the paragraph keeps its own margins and indent level, not the list's,
            // and its text starts where the marker stood.
            const richtext::Indents in = richtext::indentsOf(b);
            QTextBlockFormat plain = b.blockFormat();
            plain.setObjectIndex(-1);
            richtext::applyIndents(plain, in, plain.indent() * b.document()->indentWidth(), false);
            c.setBlockFormat(plain);
        }
    }
    cursor.endEditBlock();
}

} // namespace

void TForm3::UpdateFormattingActions(QWidget* target) {
    QAction* const actions[] = {RichEditBold1,       RichEditItalic1,     RichEditUnderline1,
                                RichEditStrikeOut1,  RichEditBullets1,    RichEditAlignLeft1,
                                RichEditAlignRight1, RichEditAlignCenter1};
    // They work only on the rich-text editor; elsewhere they are off and keep their checked state.
    const bool onEditor = target == RichEdit1;
    for (QAction* a : actions)
        a->setEnabled(onEditor);
    if (!onEditor)
        return;
    const QTextCharFormat attributes = SelectionAttributes();
    RichEditBold1->setChecked(hasStyle(attributes, CharStyle::Bold));
    RichEditItalic1->setChecked(hasStyle(attributes, CharStyle::Italic));
    RichEditUnderline1->setChecked(hasStyle(attributes, CharStyle::Underline));
    RichEditStrikeOut1->setChecked(hasStyle(attributes, CharStyle::StrikeOut));
    const ParaAttributes para = ParaAttributes::of(firstSelectedBlock(RichEdit1));
    RichEditBullets1->setChecked(para.numbering == ParaAttributes::Numbering::Bullets);
    RichEditAlignLeft1->setChecked(para.alignment == ParaAttributes::Alignment::Left);
    RichEditAlignRight1->setChecked(para.alignment == ParaAttributes::Alignment::Right);
    RichEditAlignCenter1->setChecked(para.alignment == ParaAttributes::Alignment::Center);
}

void TForm3::bindFormatting() {
    bind(FontSize, &QLineEdit::textChanged, &TForm3::FontSizeChange);
    bind(FontName, &QComboBox::editTextChanged, &TForm3::FontNameChange);
    bind(FontName, &QComboBox::activated, &TForm3::FontNameChange);
    FontName->setCompleter(nullptr); // the box completes by its own rule, which moves the current item
    FontName->installEventFilter(new FaceCompletion(FontName, [this] { FontNameChange(FontName); }));
    UpDown1->setPosition(10);

    struct Link {
        QAction* action;
        QToolButton* button;
        std::function<void(QTextEdit*)> execute;
    };
    const Link links[] = {
        {RichEditBold1, BoldButton,
         [this](QTextEdit* e) {
             toggleStyle(e, SelectionAttributes(), CharStyle::Bold);
         }},
        {RichEditItalic1, ItalicButton,
         [this](QTextEdit* e) {
             toggleStyle(e, SelectionAttributes(), CharStyle::Italic);
         }},
        {RichEditUnderline1, UnderlineButton,
         [this](QTextEdit* e) {
             toggleStyle(e, SelectionAttributes(), CharStyle::Underline);
         }},
        {RichEditStrikeOut1, nullptr,
         [this](QTextEdit* e) {
             toggleStyle(e, SelectionAttributes(), CharStyle::StrikeOut);
         }},
        {RichEditBullets1, BulletsButton,
         [](QTextEdit* e) {
             toggleBullets(e);
         }},
        {RichEditAlignLeft1, LeftAlign,
         [](QTextEdit* e) {
             setAlignment(e, Qt::AlignLeft);
         }},
        {RichEditAlignRight1, RightAlign,
         [](QTextEdit* e) {
             setAlignment(e, Qt::AlignRight);
         }},
        {RichEditAlignCenter1, CenterAlign,
         [](QTextEdit* e) {
             setAlignment(e, Qt::AlignHCenter);
         }},
    };
    for (const Link& link : links) {
        QAction* action = link.action;
        connect(action, &QAction::triggered, this, [this, execute = link.execute] {
            runGuarded([&] {
                if (ActionTarget() != RichEdit1)
                    return; // only the focused rich-text editor is formatted
                execute(RichEdit1);
                RefreshActions();
            });
        });
        QToolButton* button = link.button;
        if (!button)
            continue;
        button->setEnabled(action->isEnabled());
        button->setChecked(action->isChecked());
        connect(button, &QToolButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::changed, button,
                [button, action] { button->setEnabled(action->isEnabled()); });
        // A change of the checked state moves the button only where the two agreed before. For two
        // states that is the same as following every change: a look the format refresh set
        // differently stays until the action's state next changes.
        connect(action, &QAction::toggled, button, &QToolButton::setChecked);
    }
}

} // namespace zorlant
