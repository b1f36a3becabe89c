#pragma once

#include <QWidget>

namespace print {

// The print preview component: holds pages as pictures, lays rich text out over as many pages as
// needed, shows one page at a time and prints all pages.
class PrintPreview : public QWidget {
    Q_OBJECT
public:
    enum ZoomState { zsCustom, zsZoomToWidth, zsZoomToHeight, zsZoomToFit };

    explicit PrintPreview(QWidget* parent = nullptr);

    ZoomState zoomState() const { return m_zoomState; }
    void setZoomState(ZoomState state) { m_zoomState = state; }

private:
    ZoomState m_zoomState = zsCustom;
};

} // namespace print
