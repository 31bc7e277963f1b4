// The push-pin on a desktop of two screens, one of pixel ratio 1 and one of ratio 2: a window
// shows the picture drawn for the screen it is on, and draws it again when it goes to the
// other one. Runs offscreen with the two screens of support/screens-ratio-1-and-2.json.
#include "tests/support/committedpictures.h"
#include "widgets/pictures.h"

#include <QApplication>
#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

using CommittedPictures::pixelsOf;

namespace {

QScreen *screenOfRatio(qreal ratio)
{
    for (QScreen *screen : QGuiApplication::screens()) {
        if (screen->devicePixelRatio() == ratio)
            return screen;
    }
    return nullptr;
}

// What the pin shows on a screen of that ratio.
QString pinFile(qreal ratio)
{
    return ratio == 2.0 ? QStringLiteral("pushpin-64.png") : QStringLiteral("pushpin.xpm");
}

} // namespace

class TestPictureScreens final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(screenOfRatio(1.0));
        QVERIFY(screenOfRatio(2.0));
    }

    void pinFollowsItsScreen_data()
    {
        QTest::addColumn<qreal>("first");
        QTest::addColumn<qreal>("then");
        QTest::newRow("shown at ratio 1, moved to ratio 2") << 1.0 << 2.0;
        QTest::newRow("shown at ratio 2, moved to ratio 1") << 2.0 << 1.0;
    }
    void pinFollowsItsScreen()
    {
        QFETCH(qreal, first);
        QFETCH(qreal, then);
        QWidget window;
        QLabel *pin = Pictures::addPushPin(&window, 840);
        const QRect place = screenOfRatio(first)->geometry();
        window.setGeometry(place.x() + 100, place.y() + 100, 200, 130);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.screen(), screenOfRatio(first));
        QCOMPARE(pin->pixmap().devicePixelRatio(), first);
        QCOMPARE(pixelsOf(pin->pixmap()), CommittedPictures::image(pinFile(first)));

        window.windowHandle()->setScreen(screenOfRatio(then));
        QTRY_COMPARE(pin->pixmap().devicePixelRatio(), then);
        QCOMPARE(pixelsOf(pin->pixmap()), CommittedPictures::image(pinFile(then)));
        // The label keeps its place and its 32 by 32 size on either screen.
        QCOMPARE(pin->geometry(), QRect(56, 0, 32, 32));
    }
};

QTEST_MAIN(TestPictureScreens)
#include "tst_picturescreens.moc"
