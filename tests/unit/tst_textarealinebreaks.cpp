// A note's text keeps its CR LF pairs, and the text area may be given it as it stands: Qt's
// text cursor takes CR LF as one line break and a lone CR as one, as the line-feed form has
// them.
#include "io/linebreaks.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// The document's lines, each with its own text, and the raw text with its block marks.
QStringList linesOf(const QTextDocument &document)
{
    QStringList lines;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        lines << block.text();
    lines << document.toRawText();
    return lines;
}

QStringList linesInserted(const QStringList &parts)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    for (const QString &part : parts)
        cursor.insertText(part);
    return linesOf(document);
}

} // namespace

class TestTextAreaLineBreaks final : public QObject
{
    Q_OBJECT

private slots:
    void takenAsItStands_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("CR LF") << "a\r\nb" << QStringList{"a", "b"};
        QTest::newRow("lone CR") << "a\rb" << QStringList{"a", "b"};
        QTest::newRow("lone LF") << "a\nb" << QStringList{"a", "b"};
        QTest::newRow("CR CR LF") << "a\r\r\nb" << QStringList{"a", "", "b"};
        QTest::newRow("LF CR") << "a\n\rb" << QStringList{"a", "", "b"};
        QTest::newRow("CR LF LF") << "a\r\n\nb" << QStringList{"a", "", "b"};
        QTest::newRow("CR LF at the end") << "a\r\n" << QStringList{"a", ""};
        QTest::newRow("CR at the end") << "a\r" << QStringList{"a", ""};
        QTest::newRow("only breaks") << "\r\n\r\n\r" << QStringList{"", "", "", ""};
        QTest::newRow("line separator stays in its line")
            << QString::fromUtf16(u"a\u2028b\r\nc") << QStringList{QString::fromUtf16(u"a\u2028b"), "c"};
    }
    void takenAsItStands()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        const QStringList asItStands = linesInserted({text});
        QCOMPARE(asItStands.mid(0, asItStands.size() - 1), lines);
        QCOMPARE(asItStands, linesInserted({LineBreaks::toLineFeeds(text)}));

        QPlainTextEdit area;
        area.setPlainText(text);
        QPlainTextEdit shown;
        shown.setPlainText(LineBreaks::toLineFeeds(text));
        QCOMPARE(linesOf(*area.document()), linesOf(*shown.document()));
        QCOMPARE(area.toPlainText(), shown.toPlainText());
    }

    // Without the care for the pair, a cut between CR and LF would make two breaks of one.
    void aCutBetweenCrAndLfBreaksTwice()
    {
        QCOMPARE(linesInserted({"a\r", "\nb"}).size(), linesInserted({"a\r\nb"}).size() + 1);
    }
};

QTEST_MAIN(TestTextAreaLineBreaks)
#include "tst_textarealinebreaks.moc"
