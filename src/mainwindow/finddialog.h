#pragma once

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTextEdit;

namespace zorlant {

// The find dialog over an edit control (the rich-text editor or a one-line edit): modeless, searches
// downwards by default from the end of the selection and selects what it finds; a search that finds
// nothing reports "Text not found: " with the text in double quotes.
class FindDialog : public QDialog {
    Q_OBJECT
public:
    explicit FindDialog(QWidget* parent = nullptr);

    // A QTextEdit or a QLineEdit; anything else makes every search fail.
    void setTarget(QWidget* target);
    QWidget* target() const { return m_target; }
    QLineEdit* findText() const { return m_text; }
    QPushButton* findNextButton() const { return m_findNext; }
    QRadioButton* upButton() const { return m_up; }
    QRadioButton* downButton() const { return m_down; }
    QCheckBox* matchCase() const { return m_case; }
    QCheckBox* wholeWord() const { return m_word; }

    // One search from the editor's cursor; false (after the message) when nothing was found.
    bool findNext();

private:
    QPointer<QWidget> m_target;
    QLineEdit* m_text = nullptr;
    QPushButton* m_findNext = nullptr;
    QRadioButton* m_up = nullptr;
    QRadioButton* m_down = nullptr;
    QCheckBox* m_case = nullptr;
    QCheckBox* m_word = nullptr;
};

} // namespace zorlant
