/*
 * Replays painting on another QPainter and withholds text items that do not reach into a given
 * device rectangle. A painter opened on the device sends its state changes and drawing calls to
 * the engine; updateState copies what changed to the target, so the shapes, images and text passed
 * on next are drawn under the same state. Only drawTextItem decides anything. The target must be
 * active and outlive the device, and the state it is left with is not put back.
 */
#include "showntext.h"

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

namespace print {

namespace {

// Text reaching less than this far (device pixels) into the shown part touches its edge only.
constexpr double EdgeTolerance = 0.5;

} // namespace

class ShownTextOnly::Engine : public QPaintEngine {
public:
    // AllFeatures tells QPainter that the engine needs nothing emulated, so gradients, transforms
    // and text reach the overrides unconverted and the target's own engine deals with them.
    Engine(QPainter* target, const QRectF& shown)
        : QPaintEngine(AllFeatures), m_target(target), m_shown(shown) {}

    // The target is neither begun nor ended here: it has to be active before painting starts and
    // stays active afterwards.
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }

    // The state goes on in the order a clip needs: its transform first, then the clip itself.
    void updateState(const QPaintEngineState& s) override {
        const DirtyFlags dirty = s.state();
        if (dirty & DirtyTransform) {
            // Kept as well as set, because drawTextItem maps its boxes with it. It replaces the
            // target's world transform instead of combining with it.
            m_transform = s.transform();
            m_target->setWorldTransform(m_transform);
        }
        if (dirty & DirtyPen)
            m_target->setPen(s.pen());
        if (dirty & DirtyBrush)
            m_target->setBrush(s.brush());
        if (dirty & DirtyBrushOrigin)
            m_target->setBrushOrigin(s.brushOrigin());
        if (dirty & DirtyFont)
            m_target->setFont(s.font());
        if (dirty & DirtyBackground)
            m_target->setBackground(s.backgroundBrush());
        if (dirty & DirtyBackgroundMode)
            m_target->setBackgroundMode(s.backgroundMode());
        if (dirty & DirtyClipRegion)
            m_target->setClipRegion(s.clipRegion(), s.clipOperation());
        if (dirty & DirtyClipPath)
            m_target->setClipPath(s.clipPath(), s.clipOperation());
        // Comes after the clip itself, since setting a region or path switches the target's
        // clipping on; a clip that is set but disabled would otherwise stay in force.
        if ((dirty & DirtyClipEnabled) && m_target->hasClipping() != s.isClipEnabled())
            m_target->setClipping(s.isClipEnabled());
        if (dirty & DirtyHints) {
            // setRenderHints only adds or removes the hints it is given, so those the target has
            // beyond the new set are removed first.
            m_target->setRenderHints(m_target->renderHints() & ~s.renderHints(), false);
            m_target->setRenderHints(s.renderHints(), true);
        }
        if (dirty & DirtyCompositionMode)
            m_target->setCompositionMode(s.compositionMode());
        if (dirty & DirtyOpacity)
            m_target->setOpacity(s.opacity());
    }

    void drawTextItem(const QPointF& p, const QTextItem& item) override {
        // The point is on the baseline, so the box starts one ascent above it. With the shown part
        // starting at y = 100, a line mapped to 80..100.4 reaches in by 0.4 and is dropped; one
        // ending at 101 is passed on whole, and only the target's clip cuts it. Boxes that miss
        // the shown part intersect to an empty rectangle and fail the same test.
        const QRectF box(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        const QRectF inside = m_transform.mapRect(box) & m_shown;
        if (inside.height() <= EdgeTolerance || inside.width() <= EdgeTolerance)
            return;
        m_target->drawTextItem(p, item);
    }

    void drawRects(const QRectF* rects, int count) override { m_target->drawRects(rects, count); }
    void drawLines(const QLineF* lines, int count) override { m_target->drawLines(lines, count); }
    void drawEllipse(const QRectF& r) override { m_target->drawEllipse(r); }
    void drawPath(const QPainterPath& path) override { m_target->drawPath(path); }
    void drawPoints(const QPointF* points, int count) override { m_target->drawPoints(points, count); }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override {
        switch (mode) {
        case OddEvenMode:
            m_target->drawPolygon(points, count, Qt::OddEvenFill);
            break;
        case WindingMode:
            m_target->drawPolygon(points, count, Qt::WindingFill);
            break;
        case ConvexMode:
            m_target->drawConvexPolygon(points, count);
            break;
        case PolylineMode:
            m_target->drawPolyline(points, count);
            break;
        }
    }
    void drawPixmap(const QRectF& r, const QPixmap& pm, const QRectF& sr) override {
        m_target->drawPixmap(r, pm, sr);
    }
    void drawTiledPixmap(const QRectF& r, const QPixmap& pm, const QPointF& s) override {
        m_target->drawTiledPixmap(r, pm, s);
    }
    void drawImage(const QRectF& r, const QImage& image, const QRectF& sr,
                   Qt::ImageConversionFlags flags) override {
        m_target->drawImage(r, image, sr, flags);
    }

private:
    QPainter* m_target;
    QRectF m_shown;
    QTransform m_transform;
};

ShownTextOnly::ShownTextOnly(QPainter* target, const QRectF& shown)
    : m_target(target), m_engine(std::make_unique<Engine>(target, shown)) {}

// Defined here, where Engine is complete, because the header only declares it and unique_ptr must
// be able to delete it.
ShownTextOnly::~ShownTextOnly() = default;

QPaintEngine* ShownTextOnly::paintEngine() const {
    return m_engine.get();
}

// The target's own metrics, so fonts and text lay out for this device as they do for the target.
int ShownTextOnly::metric(PaintDeviceMetric metric) const {
    const QPaintDevice* d = m_target->device();
    switch (metric) {
    case PdmWidth:
        return d->width();
    case PdmHeight:
        return d->height();
    case PdmWidthMM:
        return d->widthMM();
    case PdmHeightMM:
        return d->heightMM();
    case PdmNumColors:
        return d->colorCount();
    case PdmDepth:
        return d->depth();
    case PdmDpiX:
        return d->logicalDpiX();
    case PdmDpiY:
        return d->logicalDpiY();
    case PdmPhysicalDpiX:
        return d->physicalDpiX();
    case PdmPhysicalDpiY:
        return d->physicalDpiY();
    case PdmDevicePixelRatio:
        return d->devicePixelRatio();
    case PdmDevicePixelRatioScaled:
        // The ratio travels as a scaled int so that its fraction survives: 1.5 becomes 98304 with
        // Qt's factor of 65536.
        return int(d->devicePixelRatioF() * devicePixelRatioFScale());
    }
    return 0;
}

} // namespace print
