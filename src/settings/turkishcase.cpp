#include "turkishcase.h"

namespace zorlant {

QString TurkishCase::fold(const QString& text) {
    QString s = text;
    // The dotted and dotless i first: Unicode would lower "I" to "i", and "İ" to two characters.
    for (QChar& c : s) {
        if (c == QChar(u'I'))
            c = QChar(u'ı');
        else if (c == QChar(u'İ'))
            c = QChar(u'i');
    }
    return s.toLower();
}

bool TurkishCase::equal(const QString& a, const QString& b) {
    return a.size() == b.size() && fold(a) == fold(b);
}

bool TurkishCase::startsWith(const QString& text, const QString& prefix) {
    return text.size() >= prefix.size() && fold(text.left(prefix.size())) == fold(prefix);
}

} // namespace zorlant
