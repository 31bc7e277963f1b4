// The program's pictures as the windows, the tray and a taskbar get them: the 32-pixel
// originals untouched on a screen of ratio 1, sharp renderings above it, and the icon set.
#include "tests/support/committedpictures.h"
#include "widgets/pictures.h"
#include "widgets/windowiconengine.h"

#include <QLabel>
#include <QPainter>
#include <QSet>
#include <QTest>
#include <QWidget>

using CommittedPictures::pixelsOf;

namespace {

QPixmap picture(const QString &which, qreal ratio)
{
    return which == QLatin1String("note pad") ? Pictures::notePad(ratio) : Pictures::pushPin(ratio);
}

// The 32-pixel picture blown up to 64 pixels by repeating each pixel: what a screen of ratio 2
// shows when nobody draws a sharper one.
QImage doubled(const QImage &original)
{
    return original.scaled(64, 64, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

} // namespace

class TestPictures final : public QObject
{
    Q_OBJECT

private slots:
    void originalsAtRatioOne_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("file");
        QTest::newRow("note pad") << "note pad" << "notepad.xpm";
        QTest::newRow("push-pin") << "push-pin" << "pushpin.xpm";
    }
    void originalsAtRatioOne()
    {
        QFETCH(QString, which);
        QFETCH(QString, file);
        for (const qreal ratio : {1.0, 0.5}) {
            const QPixmap shown = picture(which, ratio);
            QCOMPARE(shown.size(), QSize(32, 32));
            QCOMPARE(shown.devicePixelRatio(), 1.0);
            QCOMPARE(pixelsOf(shown), CommittedPictures::image(file));
        }
        // Offscreen the screen's ratio is 1: the pictures without a ratio are the originals.
        const QPixmap forScreens = which == QLatin1String("note pad") ? Pictures::notePad() : Pictures::pushPin();
        QCOMPARE(pixelsOf(forScreens), CommittedPictures::image(file));
    }

    // Points of each picture's design, in the 32-pixel grid, with the colour they have there;
    // the 64-pixel picture has the same colour on the whole 2 by 2 block.
    void designKeptAtRatioTwo_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<QColor>("colour");
        const QColor none(0, 0, 0, 0);
        QTest::newRow("pad: white around it") << "note pad" << QPoint(0, 0) << QColor(255, 255, 255);
        QTest::newRow("pad: yellow sheet") << "note pad" << QPoint(5, 5) << QColor(255, 255, 0);
        QTest::newRow("pad: green ruling") << "note pad" << QPoint(10, 17) << QColor(0, 128, 0);
        QTest::newRow("pad: short ruling") << "note pad" << QPoint(10, 9) << QColor(0, 128, 0);
        QTest::newRow("pad: black edge") << "note pad" << QPoint(3, 20) << QColor(0, 0, 0);
        QTest::newRow("pad: folded corner") << "note pad" << QPoint(20, 7) << QColor(192, 192, 0);
        QTest::newRow("pad: grey shadow right") << "note pad" << QPoint(28, 20) << QColor(128, 128, 128);
        QTest::newRow("pad: grey shadow below") << "note pad" << QPoint(15, 30) << QColor(128, 128, 128);
        QTest::newRow("pin: red head") << "push-pin" << QPoint(11, 10) << QColor(255, 0, 0);
        QTest::newRow("pin: white highlight") << "push-pin" << QPoint(8, 7) << QColor(255, 255, 255);
        QTest::newRow("pin: black needle") << "push-pin" << QPoint(22, 22) << QColor(0, 0, 0);
        QTest::newRow("pin: grey shadow") << "push-pin" << QPoint(10, 24) << QColor(128, 128, 128);
        QTest::newRow("pin: clear top left") << "push-pin" << QPoint(0, 0) << none;
        QTest::newRow("pin: clear right of the head") << "push-pin" << QPoint(25, 10) << none;
        QTest::newRow("pin: clear below the needle") << "push-pin" << QPoint(20, 29) << none;
    }
    void designKeptAtRatioTwo()
    {
        QFETCH(QString, which);
        QFETCH(QPoint, at);
        QFETCH(QColor, colour);
        const auto same = [&colour](const QColor &seen) {
            return colour.alpha() == 0 ? seen.alpha() == 0 : seen == colour;
        };
        const QImage original = pixelsOf(picture(which, 1.0));
        QVERIFY2(same(original.pixelColor(at)), qPrintable(original.pixelColor(at).name(QColor::HexArgb)));
        const QImage sharp = pixelsOf(picture(which, 2.0));
        for (const QPoint corner : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(1, 1)}) {
            const QColor seen = sharp.pixelColor(at * 2 + corner);
            QVERIFY2(same(seen), qPrintable(seen.name(QColor::HexArgb)));
        }
    }

    void sharpAtRatioTwo_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("file");
        QTest::newRow("note pad") << "note pad" << "icons/64x64/org.pinlets.Pinlets.png";
        QTest::newRow("push-pin") << "push-pin" << "pushpin-64.png";
    }
    void sharpAtRatioTwo()
    {
        QFETCH(QString, which);
        QFETCH(QString, file);
        const QPixmap shown = picture(which, 2.0);
        QCOMPARE(shown.size(), QSize(64, 64));
        QCOMPARE(shown.devicePixelRatio(), 2.0);
        QCOMPARE(shown.deviceIndependentSize(), QSizeF(32, 32));
        const QImage image = pixelsOf(shown);
        QCOMPARE(image, CommittedPictures::image(file));

        // Not the original with each pixel repeated: the slanting edges are drawn afresh, so
        // whole runs of pixels differ, and their smoothing brings in shades the 16 colours of
        // the original do not have.
        const QImage blownUp = doubled(pixelsOf(picture(which, 1.0)));
        int differing = 0;
        QSet<QRgb> colours;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                differing += image.pixel(x, y) != blownUp.pixel(x, y);
                colours.insert(image.pixel(x, y));
            }
        }
        QVERIFY2(differing >= 40, qPrintable(QString::number(differing)));
        QVERIFY2(colours.size() > 16, qPrintable(QString::number(colours.size())));
    }

    // Each ruling line is two pixels of pure green with pure yellow right above and below it,
    // where the 32-pixel picture scaled smoothly smears it over four rows.
    void padRulingIsTwoSharpRows_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::newRow("short line beside the corner") << 9 << 6 << 17;
        QTest::newRow("second line") << 13 << 6 << 24;
        QTest::newRow("third line") << 17 << 6 << 24;
        QTest::newRow("fourth line") << 21 << 6 << 24;
        QTest::newRow("last line") << 25 << 6 << 24;
    }
    void padRulingIsTwoSharpRows()
    {
        QFETCH(int, row);
        QFETCH(int, from);
        QFETCH(int, to);
        const QImage pad = pixelsOf(Pictures::notePad(2.0));
        for (int x = 2 * from; x <= 2 * to + 1; ++x) {
            QCOMPARE(pad.pixelColor(x, 2 * row - 1), QColor(255, 255, 0));
            QCOMPARE(pad.pixelColor(x, 2 * row), QColor(0, 128, 0));
            QCOMPARE(pad.pixelColor(x, 2 * row + 1), QColor(0, 128, 0));
            QCOMPARE(pad.pixelColor(x, 2 * row + 2), QColor(255, 255, 0));
        }
        // Just past the line's ends the sheet is yellow again.
        QCOMPARE(pad.pixelColor(2 * from - 1, 2 * row), QColor(255, 255, 0));
        QCOMPARE(pad.pixelColor(2 * to + 2, 2 * row), QColor(255, 255, 0));
    }

    // A ratio between the renderings gets the next larger one scaled down to whole pixels.
    void inBetweenRatios_data()
    {
        QTest::addColumn<qreal>("ratio");
        QTest::addColumn<int>("pixels");
        QTest::newRow("1.5") << 1.5 << 48;
        QTest::newRow("3") << 3.0 << 96;
        QTest::newRow("4") << 4.0 << 128;
    }
    void inBetweenRatios()
    {
        QFETCH(qreal, ratio);
        QFETCH(int, pixels);
        for (const QString which : {"note pad", "push-pin"}) {
            const QPixmap shown = picture(which, ratio);
            QCOMPARE(shown.size(), QSize(pixels, pixels));
            QCOMPARE(shown.devicePixelRatio(), ratio);
        }
        // The pin's head is red in the middle at every ratio.
        QCOMPARE(pixelsOf(picture("push-pin", ratio)).pixelColor(QPointF(11.5 * ratio, 10.5 * ratio).toPoint()),
                 QColor(255, 0, 0));
    }

    // Every size is drawn from its own rendering; a window list is offered those up to 64,
    // which the window system gets at the screen's ratio.
    void iconSet_data()
    {
        QTest::addColumn<int>("size");
        // A point on the yellow sheet between two ruling lines at that size.
        QTest::addColumn<QPoint>("sheet");
        QTest::addColumn<bool>("offered");
        QTest::newRow("16") << 16 << QPoint(5, 9) << true;
        QTest::newRow("24") << 24 << QPoint(7, 14) << true;
        QTest::newRow("32") << 32 << QPoint(10, 19) << true;
        QTest::newRow("48") << 48 << QPoint(15, 29) << true;
        QTest::newRow("64") << 64 << QPoint(20, 38) << true;
        QTest::newRow("128") << 128 << QPoint(40, 76) << false;
        QTest::newRow("256") << 256 << QPoint(80, 152) << false;
    }
    void iconSet()
    {
        QFETCH(int, size);
        QFETCH(QPoint, sheet);
        QFETCH(bool, offered);
        const QString file = QStringLiteral("icons/%1x%1/org.pinlets.Pinlets.png").arg(size);
        const QImage installed = CommittedPictures::image(file);
        QCOMPARE(installed.size(), QSize(size, size));
        QCOMPARE(installed.pixelColor(sheet), QColor(255, 255, 0));
        QCOMPARE(installed.pixelColor(0, 0), QColor(255, 255, 255));

        const QIcon icon = Pictures::programIcon();
        QCOMPARE(icon.availableSizes().contains(QSize(size, size)), offered);
        const QPixmap shown = icon.pixmap(QSize(size, size), 1.0);
        QCOMPARE(shown.size(), QSize(size, size));
        QCOMPARE(pixelsOf(shown), installed);
        // Half the size at ratio 2 is the same rendering.
        if (size >= 32) {
            const QPixmap sharp = icon.pixmap(QSize(size / 2, size / 2), 2.0);
            QCOMPARE(sharp.size(), QSize(size, size));
            QCOMPARE(sharp.devicePixelRatio(), 2.0);
            QCOMPARE(pixelsOf(sharp), installed);
        }
    }

    // A window list takes the sizes it is offered without the larger renderings being made; the
    // first size beyond the offered ones makes them, once, for the icon and every copy of it.
    void largerRenderingsOnFirstNeed_data()
    {
        QTest::addColumn<QSize>("asked");
        QTest::addColumn<bool>("makesLarger");
        QTest::addColumn<int>("shownSize");
        QTest::newRow("16") << QSize(16, 16) << false << 16;
        QTest::newRow("40, between two offered") << QSize(40, 40) << false << 40;
        QTest::newRow("64") << QSize(64, 64) << false << 64;
        QTest::newRow("wider than 64") << QSize(65, 64) << true << 64;
        QTest::newRow("128") << QSize(128, 128) << true << 128;
        QTest::newRow("256") << QSize(256, 256) << true << 256;
    }
    void largerRenderingsOnFirstNeed()
    {
        QFETCH(QSize, asked);
        QFETCH(bool, makesLarger);
        QFETCH(int, shownSize);
        // Offered renderings green, the larger ones red, so each pixmap tells where it came from.
        const auto solid = [](int size, Qt::GlobalColor colour) {
            QPixmap picture(size, size);
            picture.fill(colour);
            return picture;
        };
        const QList<QSize> offered = {{16, 16}, {32, 32}, {64, 64}};
        QIcon offeredRenderings;
        for (const QSize &size : offered)
            offeredRenderings.addPixmap(solid(size.width(), Qt::green));
        int made = 0;
        const auto all = [&] {
            ++made;
            QIcon renderings = offeredRenderings;
            renderings.addPixmap(solid(128, Qt::red));
            renderings.addPixmap(solid(256, Qt::red));
            return renderings;
        };
        WindowIconEngine engine(offeredRenderings, all, offered);
        QCOMPARE(engine.availableSizes(QIcon::Normal, QIcon::Off), offered);
        for (const QSize &size : offered)
            QCOMPARE(engine.pixmap(size, QIcon::Normal, QIcon::Off).size(), size);
        QCOMPARE(made, 0);

        QCOMPARE(engine.actualSize(asked, QIcon::Normal, QIcon::Off).width(), shownSize);
        const QPixmap shown = engine.pixmap(asked, QIcon::Normal, QIcon::Off);
        QCOMPARE(shown.width(), shownSize);
        QCOMPARE(made, makesLarger ? 1 : 0);
        // Up to 64 pixels the green 64 is the sharpest; beyond, a red rendering is.
        QCOMPARE(shown.toImage().pixelColor(0, 0), QColor(makesLarger ? Qt::red : Qt::green));

        // A copy shares what was made: asking it for the largest size makes nothing again.
        const std::unique_ptr<QIconEngine> copy(engine.clone());
        QCOMPARE(copy->pixmap(QSize(256, 256), QIcon::Normal, QIcon::Off).toImage().pixelColor(0, 0), QColor(Qt::red));
        engine.pixmap(QSize(128, 128), QIcon::Normal, QIcon::Off);
        QCOMPARE(made, 1);

        // Painted at twice the pixels of an offered size, the larger renderings are drawn from.
        QImage canvas(QSize(64, 64), QImage::Format_ARGB32);
        canvas.setDevicePixelRatio(2.0);
        canvas.fill(Qt::transparent);
        QPainter painter(&canvas);
        engine.paint(&painter, QRect(0, 0, 32, 32), QIcon::Normal, QIcon::Off);
        painter.end();
        QCOMPARE(canvas.pixelColor(10, 10), QColor(Qt::green));
    }

    void iconOfThirtyTwoIsTheOriginal()
    {
        QCOMPARE(CommittedPictures::image("icons/32x32/org.pinlets.Pinlets.png"), CommittedPictures::image("notepad.xpm"));
        QCOMPARE(pixelsOf(Pictures::programIcon().pixmap(QSize(32, 32), 1.0)), CommittedPictures::image("notepad.xpm"));
        // At ratio 2 a 32-pixel icon place takes the 64-pixel rendering, not the original doubled.
        const QPixmap sharp = Pictures::programIcon().pixmap(QSize(32, 32), 2.0);
        QCOMPARE(sharp.size(), QSize(64, 64));
        QCOMPARE(pixelsOf(sharp), CommittedPictures::image("icons/64x64/org.pinlets.Pinlets.png"));
    }

    void pinLabelShowsTheOriginalAtRatioOne()
    {
        QWidget window;
        QLabel *pin = Pictures::addPushPin(&window, 840);
        QCOMPARE(pin->objectName(), QString("Image1"));
        QCOMPARE(pin->geometry(), QRect(56, 0, 32, 32));
        QCOMPARE(pin->pixmap().devicePixelRatio(), 1.0);
        QCOMPARE(pixelsOf(pin->pixmap()), CommittedPictures::image("pushpin.xpm"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(pixelsOf(pin->pixmap()), CommittedPictures::image("pushpin.xpm"));
        // Drawn on the window: the head's red at (11, 10) of the picture.
        QCOMPARE(window.grab().toImage().pixelColor(56 + 11, 10), QColor(255, 0, 0));
    }
};

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
