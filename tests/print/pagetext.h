#pragma once

// Reads the text back from a stored page: the page is replayed onto a device that draws nothing
// and notes every piece of text with its position in hundredths of a millimetre.
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPicture>
#include <QStringList>

namespace pagetext {

struct Piece {
    QString text;
    QPointF at; // baseline start, in hundredths of a millimetre from the paper's corner
};

class Recorder : public QPaintDevice {
public:
    Recorder() : m_engine(this) {}
    QList<Piece> pieces;
    QPaintEngine* paintEngine() const override { return const_cast<Engine*>(&m_engine); }

protected:
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
        case PdmHeight:
            return 100000;
        case PdmWidthMM:
        case PdmHeightMM:
            return int(100000 * 25.4 / dpi());
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return dpi();
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    // The device takes the pictures' own resolution, so replay adds no scaling.
    static int dpi() { return QPicture().logicalDpiY(); }

    class Engine : public QPaintEngine {
    public:
        explicit Engine(Recorder* owner) : QPaintEngine(AllFeatures), m_owner(owner) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& s) override {
            if (s.state() & DirtyTransform)
                m_transform = s.transform();
        }
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF& p, const QTextItem& item) override {
            const double toHiMetric = 2540.0 / Recorder::dpi();
            const QPointF at = m_transform.map(p) * toHiMetric;
            m_owner->pieces.append({item.text(), at});
        }
        Type type() const override { return User; }

    private:
        Recorder* m_owner;
        QTransform m_transform;
    };
    Engine m_engine;
};

inline QList<Piece> read(const QPicture& page) {
    Recorder recorder;
    QPainter painter(&recorder);
    painter.drawPicture(0, 0, page);
    painter.end();
    return recorder.pieces;
}

// The texts whose baseline lies inside [top, bottom) of the page: what the page shows there.
inline QStringList textsBetween(const QPicture& page, double top, double bottom) {
    QStringList out;
    for (const Piece& p : read(page))
        if (p.at.y() >= top && p.at.y() < bottom && !p.text.trimmed().isEmpty())
            out << p.text;
    return out;
}

} // namespace pagetext
