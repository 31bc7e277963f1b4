#include "widgets/pictures.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QTest>

#include <functional>

namespace {

// The image plugins installed with Qt that this process has loaded, by file name.
QStringList loadedImagePlugins()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {QStringLiteral("(cannot read /proc/self/maps)")};
    QStringList loaded;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        const int at = line.indexOf("/imageformats/");
        if (at < 0)
            continue;
        const QString name = QString::fromLocal8Bit(line.mid(at + 14));
        if (!loaded.contains(name))
            loaded << name;
    }
    return loaded;
}

using Draw = std::function<QPixmap()>;

} // namespace

Q_DECLARE_METATYPE(Draw)

// The pictures are PNG and XPM files built into the program, formats Qt reads itself: reading
// them must not load the image plugins installed beside Qt (GIF, JPEG, ICO and whatever else a
// desktop has), which cost every start their loading and that of the libraries behind them.
class TestPicturePlugins final : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const QDir plugins(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/imageformats"));
        if (plugins.entryList({QStringLiteral("*.so")}, QDir::Files).isEmpty())
            QSKIP("no image plugin is installed beside Qt, so none could be loaded");
        QCOMPARE(loadedImagePlugins(), QStringList());
    }

    // The rows run in one process, in this order: each picture is read for the first time.
    void readingAPictureLoadsNoImagePlugin_data()
    {
        QTest::addColumn<Draw>("draw");
        QTest::addColumn<QSize>("pixels");
        QTest::newRow("every window's icon, as the start sets it")
            << Draw([] { return Pictures::programIcon().pixmap(QSize(16, 16), 1.0); }) << QSize(16, 16);
        QTest::newRow("the 32-pixel note pad") << Draw([] { return Pictures::notePad(1.0); }) << QSize(32, 32);
        QTest::newRow("the 32-pixel push-pin") << Draw([] { return Pictures::pushPin(1.0); }) << QSize(32, 32);
        QTest::newRow("the note pad at pixel ratio 2") << Draw([] { return Pictures::notePad(2.0); }) << QSize(64, 64);
        QTest::newRow("the push-pin at pixel ratio 4") << Draw([] { return Pictures::pushPin(4.0); }) << QSize(128, 128);
        QTest::newRow("the icon's largest rendering")
            << Draw([] { return Pictures::programIcon().pixmap(QSize(256, 256), 1.0); }) << QSize(256, 256);
    }
    void readingAPictureLoadsNoImagePlugin()
    {
        QFETCH(Draw, draw);
        QFETCH(QSize, pixels);
        const QImage picture = draw().toImage();
        QCOMPARE(picture.size(), pixels);
        // Read, not left blank: the pictures have both opaque and transparent pixels.
        QVERIFY(picture.pixelColor(picture.width() / 2, picture.height() / 2).alpha() != 0
                || picture.pixelColor(0, 0).alpha() != 0);
        QCOMPARE(loadedImagePlugins(), QStringList());
    }
};

QTEST_MAIN(TestPicturePlugins)
#include "tst_pictureplugins.moc"
