/*
 * Loads the numbered pictures once, at construction, and hands them out by index afterwards.
 */
#include "imagelist.h"

#include <QFile>

namespace zorlant {

ImageList::ImageList() {
    m_pictures.reserve(Count);
    for (int i = 0; i < Count; ++i) {
        QPixmap p(QStringLiteral(":/images/%1.png").arg(i, 2, 10, QLatin1Char('0')));
        // A picture that fails to load becomes a transparent one, so the later indexes keep their
        // places.
        if (p.isNull()) {
            p = QPixmap(Width, Height);
            p.fill(Qt::transparent);
        }
        m_pictures.push_back(p);
    }
}

QPixmap ImageList::picture(int index) const {
    if (index < 0 || index >= m_pictures.size())
        return {};
    return m_pictures[index];
}

} // namespace zorlant
