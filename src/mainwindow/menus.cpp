// Owner-drawn menus.
#include "form3.h"

namespace zorlant {

void TForm3::bindMenus() {}

void TForm3::PrepareOwnerDrawMenus(QMenuBar*) {}

} // namespace zorlant
