#pragma once

#include <memory>

#include <QByteArray>
#include <QPaintDevice>

namespace Platform {

class EmfPaintEngine;

// A paint device that records what is painted on it as an enhanced metafile (EMF): lines,
// polygons, rectangles and text with their pens, brushes and fonts, in pixels of a 96 dpi
// reference device. Gradients draw in their first colour; pixmaps and images are left out,
// since the charts draw none when they export.
//
// Paint on it with a QPainter; once the painter has ended, Data holds the complete file.
class EmfPaintDevice : public QPaintDevice {
public:
    EmfPaintDevice(int width, int height);
    ~EmfPaintDevice() override;
    EmfPaintDevice(const EmfPaintDevice&) = delete;
    EmfPaintDevice& operator=(const EmfPaintDevice&) = delete;

    QPaintEngine* paintEngine() const override;
    // Empty until a painter has ended on the device.
    QByteArray Data() const;

    static constexpr int Dpi = 96;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    int Width;
    int Height;
    std::unique_ptr<EmfPaintEngine> Engine;
};

}  // namespace Platform
