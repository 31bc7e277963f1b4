// A note file's bytes as a person meets them on a real X display: the program starts in a
// folder where note 3's file holds Windows-1252 letters, the five bytes Windows-1252 leaves
// undefined, UTF-8 behind the mark, or nothing but a mark and line breaks, beside notes 1 and
// 2 in use. Note 3 is shown with the right characters, or stays hidden when its file holds
// the empty text, and then New opens it, as the free slot it is. A letter typed at its end
// and Save All write every other byte back as it was.
#include "tests/support/controlwindow.h"
#include "tests/support/newnote.h"
#include "tests/support/onscreen.h"

#include <QPlainTextEdit>
#include <QTest>

using namespace OnScreen;

class TestNoteBytesOnScreen final : public QObject
{
    Q_OBJECT

private slots:
    void noteFileOnScreen_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("text"); // what the text area shows, lines apart with LF
        QTest::addColumn<QByteArray>("saved"); // the file after "!" and Save All
        QTest::newRow("curly quotes, euro and ellipsis")
            << QByteArray("\x93Hi\x94 \x80" "5\x85\r\n") << true << QString::fromUtf16(u"\u201CHi\u201D \u20AC5\u2026")
            << QByteArray("\x93Hi\x94 \x80" "5\x85!\r\n");
        QTest::newRow("the five undefined bytes")
            << QByteArray("\x81\x8d\x8f\x90\x9d\r\n") << true << QString::fromUtf16(u"\u0081\u008d\u008f\u0090\u009d")
            << QByteArray("\x81\x8d\x8f\x90\x9d!\r\n");
        QTest::newRow("a line longer than a block of bytes")
            << QByteArray("caf\xe9 na\xefve \x93quoted\x94 \x96 dash \x97 \x99 \x80 100 \x8a\x9a\x8e\x9e\x9f\r\n") << true
            << QString::fromUtf16(u"caf\u00e9 na\u00efve \u201Cquoted\u201D \u2013 dash \u2014 \u2122 \u20AC 100 \u0160\u0161\u017D\u017E\u0178")
            << QByteArray("caf\xe9 na\xefve \x93quoted\x94 \x96 dash \x97 \x99 \x80 100 \x8a\x9a\x8e\x9e\x9f!\r\n");
        QTest::newRow("lines with CR LF")
            << QByteArray("one\r\ntwo\r\n") << true << QString("one\ntwo") << QByteArray("one\r\ntwo!\r\n");
        QTest::newRow("two CR LF hold one line break")
            << QByteArray("\r\n\r\n") << true << QString("\n") << QByteArray("\r\n!\r\n");
        QTest::newRow("UTF-8 behind the mark")
            << QByteArray("\xef\xbb\xbf\xd0\xbc\xd0\xb8\xd1\x80\r\n") << true << QString::fromUtf16(u"\u043C\u0438\u0440")
            << QByteArray("\xef\xbb\xbf\xd0\xbc\xd0\xb8\xd1\x80!\r\n");
        QTest::newRow("the mark and CR LF hold the empty text")
            << QByteArray("\xef\xbb\xbf\r\n") << false << QString() << QByteArray("!\r\n");
        QTest::newRow("the mark alone holds the empty text")
            << QByteArray("\xef\xbb\xbf") << false << QString() << QByteArray("!\r\n");
        QTest::newRow("CR LF alone holds the empty text")
            << QByteArray("\r\n") << false << QString() << QByteArray("!\r\n");
    }
    void noteFileOnScreen()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, shown);
        QFETCH(QString, text);
        QFETCH(QByteArray, saved);
        WorkingFolder folder;
        putFile("Note1.TXT", "one\r\n");
        putFile("Note2.TXT", "two\r\n");
        putFile("Note3.TXT", file);
        BoxAnswers boxes;
        auto program = startProgram();
        const QStringList inUse{"Pinlet Note 1", "Pinlet Note 2"};
        QCOMPARE(shownNotes(), shown ? inUse + QStringList{"Pinlet Note 3"} : inUse);
        if (shown) {
            auto *area = topLevel("FrmNote3")->findChild<QPlainTextEdit *>("txtNote3");
            QVERIFY(area);
            QCOMPARE(area->toPlainText(), text);
        } else {
            QVERIFY(clickNewFor(*program, 3));
        }
        QVERIFY(clickIntoNote(3));
        QVERIFY(type("!"));
        QVERIFY(clickButton(*program, "cmdSavall"));
        QVERIFY(saveAllEnded(*program));
        QTRY_COMPARE(shownNotes(), QStringList{});
        QCOMPARE(fileBytes("Note3.TXT"), saved);
        QCOMPARE(fileBytes("Note1.TXT"), QByteArray("one\r\n"));
        QCOMPARE(fileBytes("Note2.TXT"), QByteArray("two\r\n"));
        QCOMPARE(boxes.unexpected, 0);
    }
};

QTEST_MAIN(TestNoteBytesOnScreen)
#include "tst_notebytesonscreen.moc"
