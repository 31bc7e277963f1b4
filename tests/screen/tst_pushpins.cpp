// The push-pin on a real X display: the red head of the pin shows whole at the top of each
// note window and of the control window, at the window's own place for it, and nowhere else.
#include "tests/support/onscreen.h"

#include <QTest>

using namespace OnScreen;

namespace {

// The pin's head is pure red: 127 pixels of it, from 4 to 17 across and 3 to 16 down in the
// 32 by 32 picture.
constexpr int headPixels = 127;
const QColor headRed(255, 0, 0);

int countRed(const QImage &image, const QRect &area)
{
    int found = 0;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x)
            found += image.pixelColor(x, y) == headRed;
    }
    return found;
}

} // namespace

class TestPushPins final : public QObject
{
    Q_OBJECT

private slots:
    // At 96 DPI a pixel is 15 twips: a note's pin stands 360 twips (24 pixels) left of its
    // Delete button, the control window's at 1440 twips in its inner area.
    void headShowsAtItsPlace_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<int>("pinLeft");
        QTest::newRow("note 1, Delete at 1200") << "FrmNote1" << 56;
        QTest::newRow("note 2, Delete at 1320") << "FrmNote2" << 64;
        QTest::newRow("note 9, Delete at 1440") << "FrmNote9" << 72;
        QTest::newRow("note 10, Delete at 1320") << "FrmNote10" << 64;
        QTest::newRow("the control window") << "frmMain" << 96;
    }
    void headShowsAtItsPlace()
    {
        QFETCH(QString, window);
        QFETCH(int, pinLeft);
        WorkingFolder folder;
        if (window.startsWith(QLatin1String("FrmNote")))
            putFile(window.sliced(7).prepend(QLatin1String("Note")) + QLatin1String(".TXT"), "saved\r\n");
        const auto program = startProgram();
        QWidget *shown = topLevel(window);
        QVERIFY(shown && shown->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        // The control window's pin is placed in its inner area, below the menu bar.
        QWidget *surface = window == QLatin1String("frmMain") ? shown->findChild<QWidget *>("innerArea") : shown;
        QVERIFY(surface);
        const QImage image = surface->grab().toImage();
        QCOMPARE(countRed(image, QRect(pinLeft + 4, 3, 14, 14)), headPixels);
        QCOMPARE(countRed(image, image.rect()), headPixels);
    }
};

QTEST_MAIN(TestPushPins)
#include "tst_pushpins.moc"
