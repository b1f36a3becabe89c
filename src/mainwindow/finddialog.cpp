/*
 * Lays out a search box and, at each press of Find Next, runs one search over the control last
 * given to setTarget. A QTextEdit searches itself through QTextEdit::find, while for a QLineEdit,
 * which has no such function, findInLine works out the position and findNext selects it. The
 * starting point is read from the target's own cursor or selection, so repeated presses walk
 * through the matches. Past the last match the search fails; it does not wrap around.
 */
#include "finddialog.h"

#include "dialogs.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextDocument>
#include <QTextEdit>

namespace zorlant {

FindDialog::FindDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Find"));
    setObjectName(QStringLiteral("FindDialog"));
    auto* grid = new QGridLayout(this);
    auto* label = new QLabel(QStringLiteral("Fi&nd what:"), this);
    m_text = new QLineEdit(this);
    label->setBuddy(m_text);
    m_findNext = new QPushButton(QStringLiteral("&Find Next"), this);
    m_findNext->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_word = new QCheckBox(QStringLiteral("Match &whole word only"), this);
    m_case = new QCheckBox(QStringLiteral("Match &case"), this);
    auto* direction = new QGroupBox(QStringLiteral("Direction"), this);
    auto* dirLayout = new QHBoxLayout(direction);
    m_up = new QRadioButton(QStringLiteral("&Up"), direction);
    m_down = new QRadioButton(QStringLiteral("&Down"), direction);
    // The two buttons share a parent and so exclude each other; with one checked from the start,
    // findNext need only ask m_up.
    m_down->setChecked(true);
    dirLayout->addWidget(m_up);
    dirLayout->addWidget(m_down);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_text, 0, 1);
    grid->addWidget(m_findNext, 0, 2);
    grid->addWidget(m_word, 1, 0, 1, 2);
    grid->addWidget(cancel, 1, 2);
    grid->addWidget(m_case, 2, 0);
    grid->addWidget(direction, 2, 1);
    connect(m_findNext, &QPushButton::clicked, this, [this] { runGuarded([this] { findNext(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::close);
}

void FindDialog::setTarget(QWidget* target) {
    // Held in a QPointer, which turns null if the control is destroyed; findNext then matches
    // neither cast and reports a failed search.
    m_target = target;
}

namespace {
bool isWordChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_';
}

// Position of the next match in a one-line text, or -1.
qsizetype findInLine(const QString& text, const QString& what, qsizetype from, bool backward,
                     Qt::CaseSensitivity cs, bool wholeWord) {
    if (what.isEmpty() || (backward && from < what.size()))
        return -1; // (a negative start would count from the end)
    // Backward, the match must end at or before from: with from 7 and a 3-character search the
    // last allowed start is 4.
    qsizetype pos = backward ? text.lastIndexOf(what, from - what.size(), cs) : text.indexOf(what, from, cs);
    // Whole word "cat" in "concat cat": the hit at 3 follows an n and is rejected, the one at 7
    // passes.
    while (pos >= 0 && wholeWord) {
        const qsizetype end = pos + what.size();
        const bool startOk = pos == 0 || !isWordChar(text[pos - 1]);
        const bool endOk = end >= text.size() || !isWordChar(text[end]);
        if (startOk && endOk)
            break;
        if (backward) {
            // Going on from 0 would pass -1, which lastIndexOf takes as the last character, so the
            // search would start over from the end.
            if (pos == 0)
                return -1;
            pos = text.lastIndexOf(what, pos - 1, cs);
        } else {
            pos = text.indexOf(what, pos + 1, cs);
        }
    }
    return pos;
}
} // namespace

bool FindDialog::findNext() {
    const QString text = m_text->text();
    const bool backward = m_up->isChecked();
    bool found = false;
    if (auto* editor = qobject_cast<QTextEdit*>(m_target.data())) {
        QTextDocument::FindFlags flags;
        if (backward)
            flags |= QTextDocument::FindBackward;
        if (m_case->isChecked())
            flags |= QTextDocument::FindCaseSensitively;
        if (m_word->isChecked())
            flags |= QTextDocument::FindWholeWords;
        found = !text.isEmpty() && editor->find(text, flags);
    } else if (auto* line = qobject_cast<QLineEdit*>(m_target.data())) {
        // Backward starts at the selection's beginning and forward at its end, so the match just
        // found is not found again; without a selection both are the cursor.
        const qsizetype selStart = line->hasSelectedText() ? line->selectionStart() : line->cursorPosition();
        const qsizetype selEnd = line->hasSelectedText() ? selStart + line->selectedText().size() : selStart;
        const qsizetype pos =
            findInLine(line->text(), text, backward ? selStart : selEnd, backward,
                       m_case->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive, m_word->isChecked());
        if (pos >= 0) {
            line->setSelection(int(pos), int(text.size()));
            found = true;
        }
    }
    if (!found)
        Dialogs::message(QStringLiteral("Text not found: \"%1\"").arg(text));
    return found;
}

} // namespace zorlant
