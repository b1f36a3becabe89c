/*
 * Cuts a typed name after its last separator: "C:\notes/a.rtf" gives "a.rtf", a name without
 * separators stays whole, and a trailing one gives an empty component.
 */
#include "savename.h"

namespace zorlant {

QString SaveName::finalComponent(const QString& typed) {
    qsizetype cut = -1;
    for (const QChar separator : {QLatin1Char('\\'), QLatin1Char(':'), QLatin1Char('/')})
        cut = std::max(cut, typed.lastIndexOf(separator));
    return typed.mid(cut + 1);
}

bool SaveName::namesFile(const QString& component) {
    return !component.isEmpty() && component != QLatin1String(".") && component != QLatin1String("..");
}

} // namespace zorlant
