#include "print/pagedrawing.h"

#include "io/linebreaks.h"
#include "print/printgeometry.h"
#include "print/printwindow.h"
#include "widgets/twips.h"

#include <QPainter>
#include <QTextLayout>

#include <vector>

namespace PageDrawing {

namespace {
// Point sizes keep their length on paper; a font given in screen pixels is turned into points
// first, or it would shrink to the printer's much smaller pixels. The screen is asked here, on
// the window thread.
QFont inPoints(QFont font)
{
    if (font.pointSizeF() <= 0 && font.pixelSize() > 0)
        font.setPointSizeF(font.pixelSize() * 72.0 / Twips::screenDpiY());
    return font;
}

QFont onPaper(const QFont &font, QPaintDevice *device)
{
    return QFont(font, device);
}

void drawBoxText(QPainter &painter, const QRectF &area, const QString &text, const QFont &font)
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    qreal top = area.top();
    for (const QString &paragraph : paragraphs(text)) {
        QTextLayout layout(paragraph, font, painter.device());
        layout.setTextOption(option);
        layout.beginLayout();
        std::vector<QTextLine> fitting;
        bool full = false;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(area.width());
            // A line that would reach below the box's lower edge is not printed, nor any after it.
            if (top + line.height() > area.bottom()) {
                full = true;
                break;
            }
            line.setPosition(QPointF(0, top));
            top += line.height();
            fitting.push_back(line);
        }
        layout.endLayout();
        for (const QTextLine &line : fitting)
            line.draw(&painter, QPointF(area.left(), 0));
        if (full)
            return;
    }
}
} // namespace

QStringList paragraphs(const QString &text)
{
    return LineBreaks::toLineFeeds(text).split(QLatin1Char('\n'));
}

Content capture(const PrintWindow &window)
{
    Content content;
    for (int number = 1; number <= NoteSlots::count; ++number)
        content.boxTexts[static_cast<std::size_t>(number - 1)] = window.boxText(number);
    content.boxFont = inPoints(window.boxFont());
    content.titleText = window.titleText();
    content.titleFont = inPoints(window.titleFont());
    return content;
}

void paint(QPainter &painter, const PrintWindow &window, double dpiX, double dpiY)
{
    paint(painter, capture(window), dpiX, dpiY);
}

void paint(QPainter &painter, const Content &content, double dpiX, double dpiY)
{
    painter.save();
    QPen border(Qt::black);
    const qreal borderWidth = PrintGeometry::borderWidth * dpiX / Twips::perInch;
    border.setWidthF(borderWidth);
    border.setJoinStyle(Qt::MiterJoin);
    const QFont boxFont = onPaper(content.boxFont, painter.device());

    for (int number = 1; number <= NoteSlots::count; ++number) {
        // The pen is centred on the path: half a line in from the edge keeps it inside the box.
        const qreal half = borderWidth / 2;
        const QRectF outer = PrintGeometry::toDevice(PrintGeometry::box(number), dpiX, dpiY);
        painter.setPen(border);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(outer.adjusted(half, half, -half, -half));
        painter.setPen(Qt::black);
        drawBoxText(painter, PrintGeometry::toDevice(PrintGeometry::textArea(number), dpiX, dpiY),
                    content.boxTexts[static_cast<std::size_t>(number - 1)], boxFont);
    }

    // Centred on its label; a stand-in face wider than the label runs over both sides evenly
    // rather than losing its ends.
    painter.setPen(Qt::black);
    painter.setFont(onPaper(content.titleFont, painter.device()));
    painter.drawText(PrintGeometry::toDevice(PrintGeometry::title(), dpiX, dpiY),
                     Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, content.titleText);
    painter.restore();
}

} // namespace PageDrawing
