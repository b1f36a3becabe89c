#pragma once

#include <QWidget>

namespace zorlant {

// Reading direction of a control, in the four modes the window's controls know. Qt keeps only the
// layout direction; the two reading-only modes are carried by the property "BiDiMode" (an int of
// this enum) on the control when someone sets them.
enum class BiDiMode { LeftToRight = 0, RightToLeft = 1, RightToLeftNoAlign = 2, RightToLeftReadingOnly = 3 };

inline BiDiMode biDiModeOf(const QWidget* w) {
    const QVariant v = w->property("BiDiMode");
    if (v.isValid())
        return BiDiMode(v.toInt());
    return w->layoutDirection() == Qt::RightToLeft ? BiDiMode::RightToLeft : BiDiMode::LeftToRight;
}

} // namespace zorlant
