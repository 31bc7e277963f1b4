// The push-pin and the note pad on a real X display at the screen's pixel ratio. On a screen of
// ratio 2 each window's pin is the 64-pixel rendering, pixel for pixel, not the 32-pixel
// picture with every pixel doubled; on a screen of ratio 1 it is the 32-pixel picture itself.
// The test runs at ratio 2 unless QT_SCALE_FACTOR says otherwise; the ratio may also come from
// the desktop's Xft.dpi.
#include "tests/support/committedpictures.h"
#include "tests/support/onscreen.h"
#include "tests/support/x11window.h"

#include "desktop/imagelist.h"
#include "desktop/trayicon.h"

#include <QScreen>
#include <QTest>

using namespace OnScreen;

using CommittedPictures::pixelsOf;

namespace {

qreal screenRatio()
{
    return QGuiApplication::primaryScreen()->devicePixelRatio();
}

// What a person should see of the pin and of the note pad on this screen.
QImage expectedPin()
{
    return CommittedPictures::image(screenRatio() == 2.0 ? "pushpin-64.png" : "pushpin.xpm");
}
QImage expectedPad()
{
    return CommittedPictures::image(screenRatio() == 2.0 ? "icons/64x64/org.pinlets.Pinlets.png" : "notepad.xpm");
}

bool coveredBySibling(const QWidget *pin, QPoint inParent)
{
    for (const QObject *child : pin->parentWidget()->children()) {
        const auto *sibling = qobject_cast<const QWidget *>(child);
        if (sibling && sibling != pin && sibling->isVisible() && sibling->geometry().contains(inParent))
            return true;
    }
    return false;
}

struct PinOnScreen
{
    int compared = 0;
    int wrong = 0;
    QString firstWrong;
};

// Compares the window's screenshot where its pin stands with a picture, at every pixel where
// the picture is opaque and no other control of the window lies over the pin.
PinOnScreen comparePin(QWidget *window, const QWidget *pin, const QImage &picture)
{
    const qreal ratio = screenRatio();
    const QImage shot = pixelsOf(window->screen()->grabWindow(window->winId()));
    const QPoint origin = (QPointF(pin->mapTo(window, QPoint(0, 0))) * ratio).toPoint();
    PinOnScreen seen;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb want = picture.pixel(x, y);
            if (qAlpha(want) != 255)
                continue;
            const QPoint logical = pin->pos() + (QPointF(x + 0.5, y + 0.5) / ratio).toPoint();
            if (coveredBySibling(pin, logical))
                continue;
            ++seen.compared;
            const QRgb got = shot.pixel(origin + QPoint(x, y));
            if (got != want && seen.wrong++ == 0) {
                seen.firstWrong = QStringLiteral("at %1,%2 the screen shows %3, the picture has %4")
                                      .arg(x)
                                      .arg(y)
                                      .arg(QColor(got).name(), QColor(want).name());
            }
        }
    }
    return seen;
}

bool openAboutWindow(MainWindow &window)
{
    if (!activate(&window) || !press(Qt::Key_H, Qt::AltModifier))
        return false;
    if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; })) {
        qWarning("the Help menu did not open");
        return false;
    }
    return press(Qt::Key_A) && QTest::qWaitFor([] { return isShown("frmAbt"); });
}

} // namespace

class TestSharpPictures final : public QObject
{
    Q_OBJECT

private slots:
    // The test suite says which ratio each of its runs is for.
    void initTestCase()
    {
        const qreal ratio = screenRatio();
        QVERIFY2(ratio == 1.0 || ratio == 2.0, qPrintable(QString::number(ratio)));
        if (qEnvironmentVariableIsSet("EXPECTED_PIXEL_RATIO"))
            QCOMPARE(ratio, qEnvironmentVariable("EXPECTED_PIXEL_RATIO").toDouble());
    }

    void pinOnEachWindow_data()
    {
        QTest::addColumn<QString>("window");
        QTest::newRow("note 1") << "FrmNote1";
        QTest::newRow("note 10") << "FrmNote10";
        QTest::newRow("control window") << "frmMain";
        QTest::newRow("About window") << "frmAbt";
    }
    void pinOnEachWindow()
    {
        QFETCH(QString, window);
        WorkingFolder folder;
        putFile("Note1.TXT", "saved\r\n");
        putFile("Note10.TXT", "saved too\r\n");
        const auto program = startProgram();
        if (window == QLatin1String("frmAbt"))
            QVERIFY(openAboutWindow(*program));
        QWidget *shown = topLevel(window);
        QVERIFY(shown && shown->isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        auto *pin = shown->findChild<QLabel *>("Image1");
        QVERIFY(pin);
        QCOMPARE(pin->size(), QSize(32, 32));

        const QImage picture = expectedPin();
        // Wait for the window to be drawn: the first look may come before its first paint.
        PinOnScreen seen;
        QVERIFY2(QTest::qWaitFor([&] {
                     seen = comparePin(shown, pin, picture);
                     return seen.wrong == 0;
                 }),
                 qPrintable(QStringLiteral("%1 of %2 pixels differ; %3")
                                .arg(seen.wrong)
                                .arg(seen.compared)
                                .arg(seen.firstWrong)));
        // The pin's head and the top of its needle at the least show above the controls.
        QVERIFY2(seen.compared >= picture.width() * picture.height() / 8, qPrintable(QString::number(seen.compared)));

        if (screenRatio() == 2.0) {
            // The 32-pixel picture with its pixels doubled is not what the window shows.
            const QImage blownUp = CommittedPictures::image("pushpin.xpm").scaled(64, 64, Qt::IgnoreAspectRatio, Qt::FastTransformation);
            QVERIFY(comparePin(shown, pin, blownUp).wrong > 20);
        }
    }

    // The tray's picture and every window's icon at this ratio: the 32-pixel note pad at 1,
    // the 64-pixel rendering at 2.
    void notePadForTrayAndWindows()
    {
        WorkingFolder folder;
        const auto program = startProgram();
        const auto *images = program->findChild<ImageList *>("ImageList1");
        QVERIFY(images);
        const QImage pad = expectedPad();
        QCOMPARE(pixelsOf(images->picture(1)), pad);
        QCOMPARE(images->picture(1).deviceIndependentSize(), QSizeF(32, 32));
        const auto *tray = program->findChild<TrayIcon *>("trayIcon");
        QVERIFY(tray);
        QCOMPARE(pixelsOf(tray->icon().pixmap(QSize(32, 32))), pad);
        QCOMPARE(pixelsOf(program->windowIcon().pixmap(QSize(32, 32))), pad);
    }

    // What the control window offers a window list: the sizes from 16 to 64 at the screen's
    // ratio, each the rendering of that many pixels, not a smaller one blown up.
    void windowIconAtThisRatio()
    {
        WorkingFolder folder;
        const auto program = startProgram();
        QVERIFY(QTest::qWaitForWindowExposed(program.get()));
        const int ratio = int(screenRatio());
        QList<int> sizes;
        for (const QImage &icon : X11Window::windowIcons(program.get())) {
            sizes << icon.width();
            const QString file = icon.width() == 32 ? QStringLiteral("notepad.xpm")
                                                     : QStringLiteral("icons/%1x%1/org.pinlets.Pinlets.png").arg(icon.width());
            if (icon.width() == 96) // no rendering of its own: the 128 one scaled down
                continue;
            const QImage expected = QImage(QStringLiteral(RESOURCES_DIR "/") + file).convertToFormat(QImage::Format_ARGB32);
            QVERIFY2(icon == expected, qPrintable(file));
        }
        std::sort(sizes.begin(), sizes.end());
        const QList<int> offered = ratio == 2 ? QList<int>{32, 48, 64, 96, 128} : QList<int>{16, 24, 32, 48, 64};
        QCOMPARE(sizes, offered);
    }
};

int main(int argc, char *argv[])
{
    if (!qEnvironmentVariableIsSet("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestSharpPictures test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sharppictures.moc"
