/*
 * Checks the layout of the printed page in twips, its conversion to device units and the splitting
 * of a note's text into lines. The tests pass literal values to PrintGeometry and PageDrawing and
 * compare with literal results, so a layout number that changes there has to change here too. A
 * method ending in _data fills the table for the test of the same name, which then runs once for
 * each row. The tests share no state and may run in any order.
 */
#include "print/printgeometry.h"
#include "print/pagedrawing.h"

#include <QTest>

class TestPrintGeometry final : public QObject
{
    Q_OBJECT

private slots:
    // The notes run down the columns; box 7 stands 120 twips left of boxes 8 and 9.
    void boxes_data()
    {
        // Column names and types have to match the QFETCH lines of boxes(). The size is no column,
        // as all ten boxes are 2295 by 2055 twips.
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("top");
        // Rows are 2640 twips apart (480, 3120, 5760), so boxes 2055 high leave 585 between them.
        QTest::newRow("1, first column, top") << 1 << 360 << 480;
        QTest::newRow("2, first column, middle") << 2 << 360 << 3120;
        QTest::newRow("3, first column, bottom") << 3 << 360 << 5760;
        QTest::newRow("4, second column, top") << 4 << 3000 << 480;
        QTest::newRow("5, second column, middle") << 5 << 3000 << 3120;
        QTest::newRow("6, second column, bottom") << 6 << 3000 << 5760;
        // Box 7 ends at 5520 + 2295 = 7815, while boxes 8 and 9 end at 7935, 105 twips before the
        // left edge of box 10.
        QTest::newRow("7, third column, top, further left") << 7 << 5520 << 480;
        QTest::newRow("8, third column, middle") << 8 << 5640 << 3120;
        QTest::newRow("9, third column, bottom") << 9 << 5640 << 5760;
        QTest::newRow("10, alone at the top of the fourth") << 10 << 8040 << 480;
    }
    void boxes()
    {
        QFETCH(int, number);
        QFETCH(int, left);
        QFETCH(int, top);
        // For box 1 this is QRect(360, 480, 2295, 2055), and its text area below is QRect(420,
        // 540, 2175, 1935).
        QCOMPARE(PrintGeometry::box(number), QRect(left, top, 2295, 2055));
        // The text stands inside the border and the inset on every side.
        QCOMPARE(PrintGeometry::textArea(number), QRect(left + 60, top + 60, 2295 - 120, 2055 - 120));
    }

    void boxesStayApartInsideThePage()
    {
        const QRect page = PrintGeometry::windowArea();
        // The outermost edges fit closely: box 10 ends at 8040 + 2295 = 10335 of 10530, box 9 at
        // 5760 + 2055 = 7815 of 7830.
        QCOMPARE(page, QRect(0, 0, 10530, 7830));
        for (int a = 1; a <= 10; ++a) {
            QVERIFY2(page.contains(PrintGeometry::box(a)), qPrintable(QString("box %1").arg(a)));
            // Starting at a + 1 takes each pair once and never compares a box with itself, which
            // would always intersect.
            for (int b = a + 1; b <= 10; ++b)
                QVERIFY2(!PrintGeometry::box(a).intersects(PrintGeometry::box(b)), qPrintable(QString("boxes %1 and %2").arg(a).arg(b)));
        }
    }

    // The border is 15 twips wide and the text stands 45 twips inside it: 60 from the box's edge.
    void borderAndInset()
    {
        QCOMPARE(PrintGeometry::borderWidth, 15);
        QCOMPARE(PrintGeometry::textInset, 45);
    }

    void title()
    {
        // The title ends at 3120 + 4695 = 7815, the right edge of box 7. Its bottom at 495 lies 15
        // twips below the boxes' top at 480, so it could not join the overlap check above.
        QCOMPARE(PrintGeometry::title(), QRect(3120, 0, 4695, 495));
        // The comparison is exact: the double blank and the blank at the end count.
        QCOMPARE(QString::fromLatin1(PrintGeometry::titleText), QString("Pinlets  by Kestrow Software "));
        QCOMPARE(QString::fromLatin1(PrintGeometry::titleFamily), QString("Ribbon131 Bd BT"));
        QCOMPARE(PrintGeometry::titlePointSize, 18);
    }

    // A twip is 1/1440 inch whatever the device: the page keeps its size on paper.
    void toDevice_data()
    {
        QTest::addColumn<QRect>("twips");
        QTest::addColumn<double>("dpiX");
        QTest::addColumn<double>("dpiY");
        QTest::addColumn<QRectF>("device");
        QTest::newRow("1440 DPI, one unit a twip") << QRect(5640, 3120, 2295, 2055) << 1440.0 << 1440.0 << QRectF(5640, 3120, 2295, 2055);
        // Device units are twips * DPI / 1440, here twips / 15: 5640 gives 376 and 2295 gives 153.
        QTest::newRow("96 DPI, 15 twips a pixel") << QRect(5640, 3120, 2295, 2055) << 96.0 << 96.0 << QRectF(376, 208, 153, 137);
        // 2295 * 300 / 1440 is 478.125; rounding to whole pixels would fail this row.
        QTest::newRow("300 DPI keeps fractions") << QRect(360, 480, 2295, 2055) << 300.0 << 300.0 << QRectF(75, 100, 478.125, 428.125);
        // Each axis uses its own DPI: 8040 * 1200 / 1440 = 6700 across, but 480 * 600 / 1440 = 200
        // down.
        QTest::newRow("1200 by 600 DPI") << QRect(8040, 480, 2295, 2055) << 1200.0 << 600.0 << QRectF(6700, 200, 1912.5, 856.25);
        QTest::newRow("title at 72 DPI, in points") << QRect(3120, 0, 4695, 495) << 72.0 << 72.0 << QRectF(156, 0, 234.75, 24.75);
    }
    void toDevice()
    {
        QFETCH(QRect, twips);
        QFETCH(double, dpiX);
        QFETCH(double, dpiY);
        QFETCH(QRectF, device);
        QCOMPARE(PrintGeometry::toDevice(twips, dpiX, dpiY), device);
    }

    // A box breaks its lines where the note's text box does.
    void paragraphs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("one line") << "alpha one" << QStringList{"alpha one"};
        QTest::newRow("CR LF") << "a\r\nb" << QStringList{"a", "b"};
        QTest::newRow("blank line kept") << "a\r\n\r\nb" << QStringList{"a", "", "b"};
        QTest::newRow("trailing break gives an empty last line") << "a\r\n" << QStringList{"a", ""};
        QTest::newRow("lone CR and lone LF") << "a\rb\nc" << QStringList{"a", "b", "c"};
        // CR and LF make one break in that order alone, so LF CR leaves an empty line between a
        // and b.
        QTest::newRow("LF CR is two breaks") << "a\n\rb" << QStringList{"a", "", "b"};
        // Empty text still has one line, an empty one; the list itself is not empty.
        QTest::newRow("empty text") << "" << QStringList{""};
        QTest::newRow("blanks and commas stay") << " x, \"y\" " << QStringList{" x, \"y\" "};
    }
    void paragraphs()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(PageDrawing::paragraphs(text), lines);
    }
};

QTEST_APPLESS_MAIN(TestPrintGeometry)
#include "tst_printgeometry.moc"
