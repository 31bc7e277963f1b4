/*
 * Paints the print window's page onto a recording device and checks what was drawn, without a
 * printer. Each test fills boxes of a fresh window, paints it through paintPage and compares the
 * recorded texts, rectangles and colours with the places PrintedPage gives for the design. Those
 * places are converted to device units first, so the same checks hold at each resolution. Texts
 * are matched to a box by where their baseline starts, and their extent is checked separately.
 */
#include "print/printwindow.h"
#include "print/pagedrawing.h"
#include "tests/support/pagerecorder.h"
#include "tests/support/printedpage.h"

#include <QApplication>
#include <QRegularExpression>
#include <QTest>

#include <memory>

namespace {
using Text = RecordingPaintDevice::Text;

// Half a device unit of slack for rounding in the text layout.
constexpr qreal slack = 0.5;

// The painter holds a plain pointer to the heap object, which stays in place when the unique_ptr
// is returned. The painter is destroyed as the function ends, so painting is finished before a
// caller reads the recording.
std::unique_ptr<RecordingPaintDevice> paintPage(const PrintWindow &window, double dpiX, double dpiY)
{
    auto device = std::make_unique<RecordingPaintDevice>(dpiX, dpiY);
    QPainter painter(device.get());
    PageDrawing::paint(painter, window, dpiX, dpiY);
    return device;
}

QRectF textArea(int number, double dpiX, double dpiY)
{
    return PrintedPage::onDevice(PrintedPage::textArea(number), dpiX, dpiY);
}

// Only the baseline's starting point decides, so a piece that begins inside and runs out over the
// edge is still returned. Tests that care about spilling have to check the extent as well. The
// order of recording is kept, which lets callers take the first and last line.
QList<Text> piecesIn(const QList<Text> &texts, const QRectF &area)
{
    QList<Text> inside;
    for (const Text &text : texts) {
        if (area.contains(text.baseline))
            inside << text;
    }
    return inside;
}

bool within(const QRectF &inner, const QRectF &outer)
{
    return inner.left() >= outer.left() - slack && inner.right() <= outer.right() + slack
           && inner.top() >= outer.top() - slack && inner.bottom() <= outer.bottom() + slack;
}

// Gives "L01", "L02" and so on, with no break after the last. The numbers show which lines were
// printed, and two digits keep the labels equally long up to 99.
QString longNote(int lines)
{
    QStringList all;
    for (int i = 1; i <= lines; ++i)
        all << QString("L%1").arg(i, 2, 10, QChar('0'));
    return all.join("\r\n");
}

} // namespace

class TestPageDrawing final : public QObject
{
    Q_OBJECT

private slots:
    // Every check runs at each printer resolution, square or not.
    void initTestCase_data()
    {
        QTest::addColumn<double>("dpiX");
        QTest::addColumn<double>("dpiY");
        QTest::newRow("300 DPI") << 300.0 << 300.0;
        QTest::newRow("600 DPI") << 600.0 << 600.0;
        // Unequal resolutions reveal a width scaled by the vertical resolution or a height by the
        // horizontal one, which the square rows cannot show.
        QTest::newRow("1200 by 600 DPI") << 1200.0 << 600.0;
    }

    void eachNoteInItsOwnBox()
    {
        QFETCH_GLOBAL(double, dpiX);
        QFETCH_GLOBAL(double, dpiY);
        PrintWindow window;
        for (int number = 1; number <= 10; ++number)
            window.setBoxText(number, QString("note %1").arg(number));
        const auto page = paintPage(window, dpiX, dpiY);

        for (int number = 1; number <= 10; ++number) {
            const QRectF area = textArea(number, dpiX, dpiY);
            QCOMPARE(linesIn(page->texts, area), QStringList{QString("note %1").arg(number)});
            // A failed QCOMPARE leaves the test function, so first() is reached only after the
            // note's line was found in this box.
            const Text text = piecesIn(page->texts, area).first();
            QVERIFY2(within(text.box(), area), qPrintable(QString("note %1 spills out of its box").arg(number)));
            // It starts at the box's top left corner, not somewhere inside it.
            QVERIFY(text.baseline.x() - area.left() < 2 * slack + text.ascent);
            QVERIFY(text.box().top() - area.top() < 2 * slack + text.ascent);
        }
        // The title and the ten notes, nothing else.
        QCOMPARE(page->texts.size(), 11);
    }

    void bordersAtTheBoxes()
    {
        QFETCH_GLOBAL(double, dpiX);
        QFETCH_GLOBAL(double, dpiY);
        PrintWindow window;
        const auto page = paintPage(window, dpiX, dpiY);
        QCOMPARE(page->rects.size(), 10);
        // The width is in twips, 1440 to the inch: a width of 24 would be 10 units at 600 DPI. The
        // horizontal resolution sets it for all four sides, also at 1200 by 600.
        const qreal pen = PrintedPage::borderWidth * dpiX / 1440;
        for (int number = 1; number <= 10; ++number) {
            // A pen is centred on the rectangle it strokes, so half its width is added on each
            // side to get the outer edge, which is what the design's box describes. Taking the
            // rectangle by number relies on the boxes being painted in order from 1 to 10.
            const QRectF drawn = page->rects.at(number - 1).adjusted(-pen / 2, -pen / 2, pen / 2, pen / 2);
            const QRectF box = PrintedPage::onDevice(PrintedPage::box(number), dpiX, dpiY);
            QVERIFY2(qAbs(drawn.left() - box.left()) < 0.01 && qAbs(drawn.top() - box.top()) < 0.01
                         && qAbs(drawn.right() - box.right()) < 0.01 && qAbs(drawn.bottom() - box.bottom()) < 0.01,
                     qPrintable(QString("box %1 drawn at %2,%3 %4x%5").arg(number).arg(drawn.left()).arg(drawn.top())
                                    .arg(drawn.width()).arg(drawn.height())));
        }
    }

    void titleCentredOverTheBoxes()
    {
        QFETCH_GLOBAL(double, dpiX);
        QFETCH_GLOBAL(double, dpiY);
        PrintWindow window;
        const auto page = paintPage(window, dpiX, dpiY);
        const QRectF label = PrintedPage::onDevice(PrintedPage::title(), dpiX, dpiY);
        // Every box holds its one blank, so only the title shows.
        QList<Text> visible;
        for (const Text &text : page->texts) {
            if (!text.text.trimmed().isEmpty())
                visible << text;
        }
        QCOMPARE(visible.size(), 1);
        const Text title = visible.first();
        // Trimming only served to pick out the visible piece. The comparison takes the recorded
        // text whole, with its double blank and the one at the end.
        QCOMPARE(title.text, QString("Pinlets  by Kestrow Software "));
        QVERIFY(qAbs(title.box().center().x() - label.center().x()) < 1);
        QVERIFY(qAbs(title.box().top() - label.top()) < 1);
        // 18 points high, whatever face stands in for the design's.
        const qreal points = (title.ascent + title.descent) * 72 / dpiY;
        // Ascent and descent together usually exceed the nominal size, hence a range and not an
        // exact value. At 600 DPI a height of 175 units is 175 * 72 / 600 = 21 points, which
        // passes.
        QVERIFY2(points > 18 && points < 30, qPrintable(QString::number(points)));
    }

    // Lines that would reach below the box's lower edge are left off, and only those.
    void longNoteStopsAtTheLowerEdge()
    {
        QFETCH_GLOBAL(double, dpiX);
        QFETCH_GLOBAL(double, dpiY);
        PrintWindow window;
        window.setBoxText(2, longNote(40));
        window.setBoxText(3, QStringLiteral("below"));
        const auto page = paintPage(window, dpiX, dpiY);
        const QRectF area = textArea(2, dpiX, dpiY);

        const QList<Text> printed = piecesIn(page->texts, area);
        const qsizetype fitting = printed.size();
        // At least five lines keep the checks below from passing on next to nothing and make at(1)
        // valid. Fewer than 40 proves that the note really was cut.
        QVERIFY2(fitting >= 5 && fitting < 40, qPrintable(QString::number(fitting)));
        // With 12 pieces printed, the box has to hold exactly L01 to L12, so lines may be missing
        // from the end only.
        QCOMPARE(linesIn(page->texts, area), longNote(int(fitting)).split("\r\n"));
        const Text &last = printed.last();
        QVERIFY(last.box().bottom() <= area.bottom() + slack);
        const qreal pitch = printed.at(1).baseline.y() - printed.at(0).baseline.y();
        // One more line at the same pitch would have to end below the edge. Together with the
        // check above, this pins the cut to the exact line.
        QVERIFY2(last.box().bottom() + pitch > area.bottom(), "a line that fits was left off");
        // Nothing of the note lands anywhere else on the page.
        qsizetype anywhere = 0;
        // Neither the title nor the text of box 3 starts with an L, so this counts the long note's
        // lines alone, wherever they were painted.
        for (const Text &text : page->texts)
            anywhere += text.text.startsWith('L') ? 1 : 0;
        QCOMPARE(anywhere, fitting);
        QCOMPARE(linesIn(page->texts, textArea(3, dpiX, dpiY)), QStringList{"below"});
    }

    void wrapsAtTheBoxWidth()
    {
        QFETCH_GLOBAL(double, dpiX);
        QFETCH_GLOBAL(double, dpiY);
        QStringList words;
        for (int i = 1; i <= 30; ++i)
            words << QString("w%1").arg(i, 2, 10, QChar('0'));
        PrintWindow window;
        window.setBoxText(5, words.join(' '));
        const auto page = paintPage(window, dpiX, dpiY);
        const QRectF area = textArea(5, dpiX, dpiY);

        const QStringList lines = linesIn(page->texts, area);
        // Joining the lines with blanks and splitting again gives back the 30 words only if no
        // break fell inside one: "w0" and "7" would come back as two words.
        QVERIFY2(lines.size() >= 3, qPrintable(lines.join('|')));
        // Broken between words, none lost or cut in two.
        QCOMPARE(lines.join(' ').split(QRegularExpression("\\s+"), Qt::SkipEmptyParts), words);
        for (const Text &text : piecesIn(page->texts, area)) {
            QFontMetricsF metrics(window.boxFont(), page.get());
            // The blank at which a line was broken may hang over the right edge without showing,
            // so only the trimmed text is measured. The metrics are taken for the recording
            // device, to give widths in its units.
            const qreal inked = metrics.horizontalAdvance(text.text.trimmed());
            QVERIFY2(text.baseline.x() + inked <= area.right() + slack, qPrintable(text.text));
        }
    }

    void lineBreaksOfTheNote()
    {
        QFETCH_GLOBAL(double, dpiX);
        QFETCH_GLOBAL(double, dpiY);
        PrintWindow window;
        window.setBoxText(4, QStringLiteral("top\r\n\r\nthird"));
        const auto page = paintPage(window, dpiX, dpiY);
        const QList<Text> printed = piecesIn(page->texts, textArea(4, dpiX, dpiY));
        // The empty line leaves no recorded piece, so "third" is the second piece although it is
        // the note's third line.
        QCOMPARE(printed.size(), 2);
        QCOMPARE(printed.at(0).text, QString("top"));
        QCOMPARE(printed.at(1).text, QString("third"));
        // The empty line between them takes one line's height; a line is its font's height,
        // rounded up to a whole device unit.
        const qreal lineHeight = printed.at(0).ascent + printed.at(0).descent;
        // From the first line to the third is two line heights. Each of the two may have been
        // rounded up by less than one unit, which gives the tolerance of 2.
        QVERIFY(qAbs(printed.at(1).baseline.y() - printed.at(0).baseline.y() - 2 * lineHeight) <= 2);
        QCOMPARE(printed.at(1).baseline.x(), printed.at(0).baseline.x());
    }

    // Whatever colours the window's widgets wear, the page is black on white.
    void noColourOnThePage()
    {
        QFETCH_GLOBAL(double, dpiX);
        QFETCH_GLOBAL(double, dpiY);
        PrintWindow window;
        QPalette coloured = window.palette();
        // This colour has a red of 153 against a green and blue of 255, so it fails the grey check
        // below if any of these roles reaches the page.
        for (QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Text, QPalette::WindowText})
            coloured.setColor(role, QColor(153, 255, 255));
        window.setPalette(coloured);
        for (int number = 1; number <= 10; ++number)
            window.setBoxText(number, QString("note %1").arg(number));
        const auto page = paintPage(window, dpiX, dpiY);
        // With no colours recorded the loop below would pass without checking anything.
        QVERIFY(!page->colours.isEmpty());
        for (const QColor &colour : page->colours)
            QVERIFY2(colour.red() == colour.green() && colour.green() == colour.blue(), qPrintable(colour.name()));
    }
};

QTEST_MAIN(TestPageDrawing)
#include "tst_pagedrawing.moc"
