#pragma once

#include "tests/support/standinservices.h"

#include <QColor>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QTextItem>

#include <algorithm>
#include <memory>

// A paint device of a printer's resolution that keeps what is drawn on it instead of pixels:
// each piece of text at its baseline, each rectangle, and every pen and brush colour used. It
// shows where things land on the page without any printer or PDF reader.
class RecordingPaintDevice final : public QPaintDevice
{
public:
    struct Text
    {
        QPointF baseline;
        qreal width;
        qreal ascent;
        qreal descent;
        QString text;
        QRectF box() const { return QRectF(baseline.x(), baseline.y() - ascent, width, ascent + descent); }
    };

    // A sheet of A4 by default.
    explicit RecordingPaintDevice(double dpiX, double dpiY, double widthInches = 8.27, double heightInches = 11.69)
        : m_engine(std::make_unique<Engine>(this)), m_dpiX(dpiX), m_dpiY(dpiY),
          m_width(widthInches), m_height(heightInches)
    {
    }
    ~RecordingPaintDevice() override = default;

    QPaintEngine *paintEngine() const override { return m_engine.get(); }

    QList<Text> texts;
    QList<QRectF> rects;
    QList<QColor> colours;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return static_cast<int>(m_width * m_dpiX);
        case PdmHeight: return static_cast<int>(m_height * m_dpiY);
        case PdmWidthMM: return static_cast<int>(m_width * 25.4);
        case PdmHeightMM: return static_cast<int>(m_height * 25.4);
        case PdmDpiX:
        case PdmPhysicalDpiX: return static_cast<int>(m_dpiX);
        case PdmDpiY:
        case PdmPhysicalDpiY: return static_cast<int>(m_dpiY);
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        default: break;
        }
        return 0;
    }

private:
    class Engine final : public QPaintEngine
    {
    public:
        explicit Engine(RecordingPaintDevice *device) : QPaintEngine(AllFeatures), m_device(device) { }
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        Type type() const override { return User; }

        void updateState(const QPaintEngineState &state) override
        {
            if (state.state() & DirtyTransform)
                m_transform = state.transform();
            if (state.state() & DirtyPen)
                m_device->colours << state.pen().color();
            if ((state.state() & DirtyBrush) && state.brush().style() != Qt::NoBrush)
                m_device->colours << state.brush().color();
        }

        void drawTextItem(const QPointF &p, const QTextItem &item) override
        {
            m_device->texts << Text{m_transform.map(p), item.width(), item.ascent(), item.descent(), item.text()};
        }
        void drawRects(const QRectF *rects, int count) override
        {
            for (int i = 0; i < count; ++i)
                m_device->rects << m_transform.mapRect(rects[i]);
        }
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override { }
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override { }

    private:
        RecordingPaintDevice *m_device;
        QTransform m_transform;
    };

    std::unique_ptr<Engine> m_engine;
    double m_dpiX;
    double m_dpiY;
    double m_width;
    double m_height;
};

// The lines of text drawn inside an area of a recorded page, top to bottom, each made of the
// pieces on one baseline, left to right.
inline QStringList linesIn(const QList<RecordingPaintDevice::Text> &texts, const QRectF &area)
{
    QList<RecordingPaintDevice::Text> inside;
    for (const auto &text : texts) {
        if (area.contains(text.baseline))
            inside << text;
    }
    std::sort(inside.begin(), inside.end(), [](const auto &a, const auto &b) {
        return a.baseline.y() != b.baseline.y() ? a.baseline.y() < b.baseline.y() : a.baseline.x() < b.baseline.x();
    });
    QStringList lines;
    qreal lastY = -1;
    for (const auto &text : inside) {
        if (lines.isEmpty() || !qFuzzyCompare(text.baseline.y(), lastY))
            lines << QString();
        lines.last() += text.text;
        lastY = text.baseline.y();
    }
    return lines;
}

// Stands in for the default printer: draws every job on a recording device and keeps it. A
// printer that fails still receives the page but says it did not print it.
class PageRecorder final : public StandInServices
{
public:
    struct Job
    {
        QString name;
        QList<RecordingPaintDevice::Text> texts;
    };

    explicit PageRecorder(double dpi = 300) : m_dpi(dpi) { }

    bool printPage(const QString &jobName, const PagePrinter::PaintPage &paint) override
    {
        RecordingPaintDevice device(m_dpi, m_dpi);
        QPainter painter(&device);
        paint(painter, m_dpi, m_dpi);
        painter.end();
        jobs << Job{jobName, device.texts};
        return succeeds;
    }
    // Its page is done when the program hands it over.
    bool printsOnPrintThread() const override { return false; }

    double dpi() const { return m_dpi; }

    QList<Job> jobs;
    bool succeeds = true;

private:
    double m_dpi;
};
