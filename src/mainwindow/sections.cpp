// The five sections and their archive listing.
#include "form3.h"

namespace zorlant {

void TForm3::bindSections() {}

void TForm3::Anonimzorlant1Click(QObject*) {}
void TForm3::Limitedzorlant1Click(QObject*) {}
void TForm3::Kooperatifler1Click(QObject*) {}
void TForm3::SpeedButton6Click(QObject*) {}
void TForm3::SpeedButton9Click(QObject*) {}

} // namespace zorlant
