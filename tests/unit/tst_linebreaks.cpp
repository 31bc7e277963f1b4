/*
 * Checks that LineBreaks::toLineFeeds() turns CR LF and a lone CR into one LF each and leaves
 * other characters as they are, for a whole string and for a view of a part.
 */
#include "io/linebreaks.h"

#include <QTest>

class TestLineBreaks final : public QObject
{
    Q_OBJECT

private slots:
    void toLineFeeds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("no break") << "one line" << "one line";
        QTest::newRow("CR LF") << "a\r\nb" << "a\nb";
        QTest::newRow("lone CR") << "a\rb" << "a\nb";
        QTest::newRow("lone LF stays") << "a\nb" << "a\nb";
        QTest::newRow("LF CR is two breaks") << "a\n\rb" << "a\n\nb";
        // The first CR has no LF right behind it and counts alone; the second pairs with the LF.
        QTest::newRow("CR CR LF is two breaks") << "a\r\r\nb" << "a\n\nb";
        QTest::newRow("CR LF LF is two breaks") << "a\r\n\nb" << "a\n\nb";
        QTest::newRow("CR at the end") << "a\r" << "a\n";
        QTest::newRow("CR LF at the end") << "a\r\n" << "a\n";
        QTest::newRow("only breaks") << "\r\n\r\n\r" << "\n\n\n";
        QTest::newRow("other characters untouched")
            << QString::fromUtf16(u"\u00E9 \U0001F4CC\t\u2028x") << QString::fromUtf16(u"\u00E9 \U0001F4CC\t\u2028x");
    }
    void toLineFeeds()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(LineBreaks::toLineFeeds(text), shown);
    }

    // A part of a text turns into line feeds as it stands, without a copy of the whole.
    void toLineFeedsOfAPart()
    {
        const QString text = QStringLiteral("ab\r\ncd\ref\r\n");
        // Characters 1 to 7 are "b\r\ncd\re", so both kinds of break lie inside the part.
        QCOMPARE(LineBreaks::toLineFeeds(QStringView(text).sliced(1, 7)), QStringLiteral("b\ncd\ne"));
        // This part ends between CR and LF: its CR still gives one break, and the LF outside it
        // adds none.
        QCOMPARE(LineBreaks::toLineFeeds(QStringView(text).sliced(0, 3)), QStringLiteral("ab\n"));
    }
};

QTEST_APPLESS_MAIN(TestLineBreaks)
#include "tst_linebreaks.moc"
