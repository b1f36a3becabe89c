#pragma once

#include <QIcon>
#include <QPixmap>
#include <QVector>

namespace zorlant {

// The 48 pictures of 16 x 16 pixels that the editor tool bar and both menus share.
class ImageList {
public:
    static constexpr int Count = 48;
    static constexpr int Width = 16;
    static constexpr int Height = 16;

    ImageList();
    int count() const { return int(m_pictures.size()); }
    // An empty pixmap for an index outside the list.
    QPixmap picture(int index) const;
    QIcon icon(int index) const { return QIcon(picture(index)); }

private:
    QVector<QPixmap> m_pictures;
};

} // namespace zorlant
