/*
 * Tests the conversion between pixels and twips, 1440 to the inch, and the centring rule in whole
 * twips, all as plain calculations from table rows or constants.
 */
#include "platform/twips.h"

#include <QTest>

class TestTwips final : public QObject
{
    Q_OBJECT

private slots:
    void toPixels_data()
    {
        QTest::addColumn<double>("twips");
        QTest::addColumn<double>("dpi");
        QTest::addColumn<int>("pixels");
        QTest::newRow("15 twips a pixel at 96 DPI") << 15.0 << 96.0 << 1;
        QTest::newRow("one inch at 96 DPI") << 1440.0 << 96.0 << 96;
        QTest::newRow("note 1 starts left of the screen") << -75.0 << 96.0 << -5;
        QTest::newRow("note width") << 3030.0 << 96.0 << 202;
        QTest::newRow("one inch at 192 DPI") << 1440.0 << 192.0 << 192;
        // 7.5 twips are exactly half a pixel at 96 DPI, and halves go away from zero.
        QTest::newRow("half a pixel rounds away") << 7.5 << 96.0 << 1;
        // 3465 * 120 / 1440 is 288.75, which rounds to 289.
        QTest::newRow("120 DPI") << 3465.0 << 120.0 << 289;
    }
    void toPixels()
    {
        QFETCH(double, twips);
        QFETCH(double, dpi);
        QFETCH(int, pixels);
        QCOMPARE(Twips::toPixels(twips, dpi), pixels);
    }

    void fromPixels()
    {
        QCOMPARE(Twips::fromPixels(1280, 96), 19200.0);
        QCOMPARE(Twips::fromPixels(1, 144), 10.0);
    }

    void centredPosition_data()
    {
        QTest::addColumn<double>("screen");
        QTest::addColumn<double>("outer");
        QTest::addColumn<int>("position");
        // Two steps: round to a whole twip, halves to even, then halve and drop the fraction
        // towards zero. Here 935.4 becomes 935 and 467.5 becomes 467; halving first would give
        // 467.7, which rounds to 468.
        QTest::newRow("a fraction below a half rounds down") << 1935.4 << 1000.0 << 467;
        QTest::newRow("an odd difference drops the half") << 1935.0 << 1000.0 << 467;
        QTest::newRow("an even difference") << 1936.0 << 1000.0 << 468;
        QTest::newRow("a half twip rounds to even, down") << 1936.5 << 1000.0 << 468;
        QTest::newRow("a half twip rounds to even, up") << 1937.5 << 1000.0 << 469;
        // The difference is -5, and -2.5 loses its fraction to give -2, not -3.
        QTest::newRow("narrow screen drops towards zero") << 995.0 << 1000.0 << -2;
        QTest::newRow("negative half twip to even") << 1000.0 << 1935.5 << -468;
        QTest::newRow("same size") << 1000.0 << 1000.0 << 0;
        QTest::newRow("1280 pixel screen, 3600 twip window") << 19200.0 << 3600.0 << 7800;
    }
    void centredPosition()
    {
        QFETCH(double, screen);
        QFETCH(double, outer);
        QFETCH(int, position);
        QCOMPARE(Twips::centredPosition(screen, outer), position);
    }
};

QTEST_APPLESS_MAIN(TestTwips)
#include "tst_twips.moc"
