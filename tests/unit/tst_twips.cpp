/*
 * Checks the conversions between twips, 1440 to the inch, and pixels, and the arithmetic that
 * centres a window. One table drives all three functions: conversion() picks the function by the
 * name in the row and compares its result with the last column.
 */
#include "widgets/twips.h"

#include <QTest>

class TestTwips final : public QObject
{
    Q_OBJECT

private slots:
    // The arithmetic between twips and pixels: each row names the conversion, its two
    // arguments and the result.
    void conversion_data()
    {
        QTest::addColumn<QString>("conversion");
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("second");
        QTest::addColumn<double>("result");
        // toPixels(twips, dpi)
        QTest::newRow("15 twips a pixel at 96 DPI") << "toPixels" << 15.0 << 96.0 << 1.0;
        QTest::newRow("one inch at 96 DPI") << "toPixels" << 1440.0 << 96.0 << 96.0;
        QTest::newRow("note 1 starts left of the screen") << "toPixels" << -75.0 << 96.0 << -5.0;
        QTest::newRow("note width") << "toPixels" << 3030.0 << 96.0 << 202.0;
        QTest::newRow("one inch at 192 DPI") << "toPixels" << 1440.0 << 192.0 << 192.0;
        QTest::newRow("half a pixel rounds away") << "toPixels" << 7.5 << 96.0 << 1.0;
        // 3465 * 120 / 1440 is 288.75, which rounds to 289.
        QTest::newRow("120 DPI") << "toPixels" << 3465.0 << 120.0 << 289.0;
        // fromPixels(pixels, dpi)
        QTest::newRow("1280 pixels at 96 DPI") << "fromPixels" << 1280.0 << 96.0 << 19200.0;
        QTest::newRow("a pixel at 144 DPI") << "fromPixels" << 1.0 << 144.0 << 10.0;
        // centredPosition(screen, outer), in twips
        QTest::newRow("a fraction below a half rounds down") << "centredPosition" << 1935.4 << 1000.0 << 467.0;
        QTest::newRow("an odd difference drops the half") << "centredPosition" << 1935.0 << 1000.0 << 467.0;
        QTest::newRow("an even difference") << "centredPosition" << 1936.0 << 1000.0 << 468.0;
        QTest::newRow("a half twip rounds to even, down") << "centredPosition" << 1936.5 << 1000.0 << 468.0;
        QTest::newRow("a half twip rounds to even, up") << "centredPosition" << 1937.5 << 1000.0 << 469.0;
        QTest::newRow("narrow screen drops towards zero") << "centredPosition" << 995.0 << 1000.0 << -2.0;
        QTest::newRow("negative half twip to even") << "centredPosition" << 1000.0 << 1935.5 << -468.0;
        QTest::newRow("same size") << "centredPosition" << 1000.0 << 1000.0 << 0.0;
        QTest::newRow("1280 pixel screen, 3600 twip window") << "centredPosition" << 19200.0 << 3600.0 << 7800.0;
    }
    void conversion()
    {
        QFETCH(QString, conversion);
        QFETCH(double, first);
        QFETCH(double, second);
        QFETCH(double, result);
        // The table holds every result as a double, so it is cast for the two functions that are
        // compared as int. A misspelt name reaches QFAIL instead of passing unchecked.
        if (conversion == "toPixels")
            QCOMPARE(Twips::toPixels(first, second), int(result));
        else if (conversion == "fromPixels")
            QCOMPARE(Twips::fromPixels(first, second), result);
        else if (conversion == "centredPosition")
            QCOMPARE(Twips::centredPosition(first, second), int(result));
        else
            QFAIL(qPrintable("no such conversion: " + conversion));
    }
};

QTEST_APPLESS_MAIN(TestTwips)
#include "tst_twips.moc"
