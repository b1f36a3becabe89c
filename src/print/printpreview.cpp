#include "printpreview.h"

namespace print {

PrintPreview::PrintPreview(QWidget* parent) : QWidget(parent) {}

} // namespace print
