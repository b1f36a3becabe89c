// Owner-drawn document list.
#include "form3.h"

namespace zorlant {

void TForm3::bindDocList() {}

void TForm3::FormResize(QObject*) {}

} // namespace zorlant
