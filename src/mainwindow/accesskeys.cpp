/*
 * Assigns menu access keys in two passes over the captions: the first collects the keys already
 * marked, the second marks free ones in order. A later caption's own key is thus reserved before
 * an earlier caption could take it.
 */
#include "accesskeys.h"

#include <QSet>

namespace zorlant {

namespace {

bool eligible(QChar c) {
    const char16_t u = c.unicode();
    return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9');
}

// The key an ampersand already gives a caption, or a null character.
QChar existingKey(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&'))
            continue;
        // A doubled ampersand is a literal one, so both characters are skipped.
        if (caption[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return caption[i + 1].toUpper();
    }
    return {};
}

} // namespace

QStringList AccessKeys::assign(const QStringList& captions) {
    QSet<QChar> used;
    for (const QString& c : captions) {
        const QChar k = existingKey(c);
        if (!k.isNull())
            used.insert(k);
    }
    QStringList result = captions;
    for (QString& c : result) {
        if (c == QLatin1String("-") || c.contains(QLatin1Char('&')))
            continue;
        // With "Open" and "&Options", O is reserved, so the first becomes "O&pen".
        for (qsizetype i = 0; i < c.size(); ++i) {
            if (!eligible(c[i]) || used.contains(c[i].toUpper()))
                continue;
            used.insert(c[i].toUpper());
            c.insert(i, QLatin1Char('&'));
            break;
        }
    }
    return result;
}

} // namespace zorlant
