#pragma once

#include <QLabel>

// A label that shows one of the program's pictures drawn for the pixel ratio of the screen
// its window is on. It picks the picture again when the window comes up and when the window
// goes to another screen, so a window on a screen of ratio 1 beside one of ratio 2 shows the
// original pixels, not a larger picture scaled down.
class PictureLabel final : public QLabel
{
    Q_OBJECT

public:
    using Picture = QPixmap (*)(qreal ratio);

    explicit PictureLabel(Picture picture, QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;

private:
    void pickForScreen();

    Picture m_picture;
};
