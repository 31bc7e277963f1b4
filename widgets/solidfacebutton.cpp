#include "widgets/solidfacebutton.h"

#include "widgets/widgetcolours.h"

#include <QStyleOptionButton>
#include <QStylePainter>

SharedPaletteButton::SharedPaletteButton(const QString &text, QWidget *parent) : QPushButton(text, parent) { }

QStyleOptionButton SharedPaletteButton::sharedOption() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    option.palette = WidgetColours::sharedPalette(option.palette);
    return option;
}

void SharedPaletteButton::paintEvent(QPaintEvent *)
{
    // What QPushButton paints, in the same colours.
    QStylePainter painter(this);
    painter.drawControl(QStyle::CE_PushButton, sharedOption());
}

SolidFaceButton::SolidFaceButton(const QString &text, const QColor &face, QWidget *parent)
    : SharedPaletteButton(text, parent), m_face(face)
{
    // Styles that fill the face with the button colour themselves then agree at the edges.
    WidgetColours::setButtonFace(this, face);
}

void SolidFaceButton::paintEvent(QPaintEvent *)
{
    // The steps of a style's own push button, with the face laid over its bevel: a style that
    // shades the face (Fusion's gradient) would otherwise never show the colour as it is.
    QStylePainter painter(this);
    const QStyleOptionButton option = sharedOption();
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    // Styles draw their border in the outer two pixels; the rest is face. The style's own frame
    // width is no guide: some (Adwaita) report a wide margin and shade the face inside it.
    constexpr int border = 2;
    painter.fillRect(rect().adjusted(border, border, -border, -border), m_face);

    QStyleOptionButton label = option;
    label.rect = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);
    painter.drawControl(QStyle::CE_PushButtonLabel, label);
    if (option.state & QStyle::State_HasFocus) {
        QStyleOptionFocusRect focus;
        focus.QStyleOption::operator=(option);
        focus.rect = style()->subElementRect(QStyle::SE_PushButtonFocusRect, &option, this);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}
