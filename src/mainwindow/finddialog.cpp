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

bool FindDialog::findNext() {
    if (!m_editor)
        return false;
    QTextDocument::FindFlags flags;
    if (m_up->isChecked())
        flags |= QTextDocument::FindBackward;
    if (m_case->isChecked())
        flags |= QTextDocument::FindCaseSensitively;
    if (m_word->isChecked())
        flags |= QTextDocument::FindWholeWords;
    const QString text = m_text->text();
    if (m_editor->find(text, flags))
        return true;
    Dialogs::message(QStringLiteral("Text not found: \"%1\"").arg(text));
    return false;
}

} // namespace zorlant
