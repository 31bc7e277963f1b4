#pragma once

#include <QColor>
#include <QPushButton>
#include <QStyleOptionButton>

// A push button drawn by the style as any other, with the one palette object of its colours:
// a window made again and again (a note, the chooser, the About window) then leaves nothing new
// in the style's store of drawn buttons.
class SharedPaletteButton : public QPushButton
{
    Q_OBJECT

public:
    explicit SharedPaletteButton(const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    // The style's option for this button as it stands, with the shared palette.
    QStyleOptionButton sharedOption() const;
};

// A push button whose face is one solid colour whatever the widget style, as a button with a
// back colour of its own looks on the desktop the program was drawn for. The style still draws
// the border, the focus and the caption, the caption in the design's dark text.
class SolidFaceButton final : public SharedPaletteButton
{
    Q_OBJECT

public:
    SolidFaceButton(const QString &text, const QColor &face, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_face;
};
