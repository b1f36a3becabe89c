// Text formatting controls.
#include "form3.h"

#include <QTextCharFormat>
#include <QTextEdit>

namespace zorlant {

void TForm3::bindFormatting() {}

QTextCharFormat TForm3::ActiveTextAttributes() const { return RichEdit1->currentCharFormat(); }
void TForm3::SetActiveTextAttributes(const QTextCharFormat& format) { RichEdit1->mergeCurrentCharFormat(format); }
void TForm3::LoadFontNames() {}
void TForm3::FontSizeChange(QObject*) {}
void TForm3::FontNameChange(QObject*) {}
void TForm3::SelectionChange(QObject*) {}

} // namespace zorlant
