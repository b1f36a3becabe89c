// Saving and deleting the user's documents.
#include "form3.h"

namespace zorlant {

void TForm3::bindSaving() {}

void TForm3::Edit1Change(QObject*) {}
void TForm3::ToolButton3Click(QObject*) {}
void TForm3::zipToRichEdit() {}
void TForm3::SetFileName(const QString&) {}
void TForm3::Button6Click(QObject*) {}
bool TForm3::CheckFileSave() { return true; }

} // namespace zorlant
