#pragma once

#include <QPaintDevice>
#include <QRectF>

#include <memory>

class QPainter;

namespace print {

// A paint device that passes everything painted on it on to another painter, except text that
// lies wholly outside the part of the target that is shown. Qt's text layout draws, besides the
// lines inside its clip rectangle, the last line of a paragraph that lies above it; clipped on
// paper, a page would still hold that line, and a PDF of it would hold the line twice.
class ShownTextOnly : public QPaintDevice {
public:
    // `shown` is in the target's device coordinates. A painter on this device works in them too.
    ShownTextOnly(QPainter* target, const QRectF& shown);
    ~ShownTextOnly() override;
    QPaintEngine* paintEngine() const override;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    class Engine;
    QPainter* m_target;
    std::unique_ptr<Engine> m_engine;
};

} // namespace print
