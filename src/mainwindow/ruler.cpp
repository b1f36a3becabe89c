// Indent ruler.
#include "form3.h"

namespace zorlant {

void TForm3::bindRuler() {}

void TForm3::FillRulerTicks() {}
void TForm3::RulerResize(QObject*) {}
void TForm3::RulerItemMouseDown(QObject*, int) {}
void TForm3::RulerItemMouseMove(QObject*, int) {}
void TForm3::FirstIndMouseUp(QObject*) {}
void TForm3::LeftIndMouseUp(QObject*) {}
void TForm3::RightIndMouseUp(QObject*) {}

// Called by the format refresh before it reads the character attributes; places the three markers
// from the paragraph at the selection. Empty until the ruler is built.
void TForm3::PlaceRulerMarkers() {}

} // namespace zorlant
