// Preview pages, page footer and the two views.
#include "form3.h"

namespace zorlant {

void TForm3::bindPreviewPages() {}

void TForm3::BuildPreviewPages() {}
void TForm3::PrintPreviewNewPage(QObject*) {}
void TForm3::SpeedButton1Click(QObject*) {}
void TForm3::Button2Click(QObject*) {}
void TForm3::Button3Click(QObject*) {}
void TForm3::ZoomComboBoxChange(QObject*) {}
void TForm3::Button4Click(QObject*) {}

} // namespace zorlant
