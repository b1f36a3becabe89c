// Preview events, page tabs and printing.
#include "form3.h"

namespace zorlant {

void TForm3::bindPreviewEvents() {}

void TForm3::PrintPreviewChange(QObject*) {}
void TForm3::PrintPreviewBeginDoc(QObject*) {}
void TForm3::PrintPreviewEndDoc(QObject*) {}
void TForm3::PrintPreviewBeforePrint(QObject*) {}
void TForm3::PrintPreviewAfterPrint(QObject*) {}
void TForm3::PrintPreviewPrintProgress(QObject*, int, int, bool&) {}
void TForm3::PageNavigatorChange(QObject*, int, bool&) {}
void TForm3::Button1Click(QObject*) {}

} // namespace zorlant
