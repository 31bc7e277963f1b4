// Text comes back as it went out, with key presses on the real windows: a note whose file has
// a byte-order mark before bytes that are no UTF-8 is edited, U+FDD0 and U+2029 are typed into
// a new note, Exit saves both, and a colour code of 40,000 characters goes out whole. Every
// file is checked byte for byte, then read again and written back by the next start.
#include "tests/support/newnote.h"
#include "tests/support/onscreen.h"

#include <QTest>

using namespace OnScreen;

class TestTextRoundTrip final : public QObject
{
    Q_OBJECT

private slots:
    void textComesBackAsItWentOut()
    {
        WorkingFolder folder;
        const QByteArray noteOne("\xef\xbb\xbf" "caf\xe9 \xff\xfe end!\r\n");
        const QByteArray noteTwo("\xef\xbb\xbf" "a\xef\xb7\x90" "b\xe2\x80\xa9" "c\r\n");
        const QByteArray code = QByteArray("0123456789").repeated(4000);
        putFile("Note1.TXT", "\xef\xbb\xbf" "caf\xe9 \xff\xfe end\r\n");
        putFile("Note12.TXT", code + "\r\nsecond line\r\n");
        BoxAnswers boxes;
        EndRecorder end;
        auto program = startProgram();
        QCOMPARE(shownNotes(), QStringList{"Pinlet Note 1"});

        QVERIFY(clickIntoNote(1));
        QVERIFY(type("!"));
        QVERIFY(clickNewFor(*program, 2));
        QVERIFY(clickIntoNote(2));
        QVERIFY(type(QString::fromUtf16(u"a\ufdd0b\u2029c")));
        boxes.answer(Qt::Key_Y, Qt::AltModifier);
        QVERIFY(clickButton(*program, "cmdExit"));
        QCOMPARE(end.ends, 1);
        QCOMPARE(fileBytes("Note1.TXT"), noteOne);     // the edit kept every other byte
        QCOMPARE(fileBytes("Note2.TXT"), noteTwo);     // U+FDD0 and U+2029 as typed
        QCOMPARE(fileBytes("Note12.TXT"), code + "\r\n"); // the colour code went out whole
        program.reset();

        program = startProgram();
        QCOMPARE(shownNotes(), (QStringList{"Pinlet Note 1", "Pinlet Note 2"}));
        boxes.answer(Qt::Key_Y, Qt::AltModifier);
        QVERIFY(clickButton(*program, "cmdExit"));
        QCOMPARE(end.ends, 2);
        // Unedited, both notes are written back byte for byte.
        QCOMPARE(fileBytes("Note1.TXT"), noteOne);
        QCOMPARE(fileBytes("Note2.TXT"), noteTwo);
        QCOMPARE(fileBytes("Note12.TXT"), code + "\r\n");
        QCOMPARE(boxes.seen.size(), 2);
        QCOMPARE(boxes.unexpected, 0);
        QVERIFY(boxes.allAnswered());
    }
};

QTEST_MAIN(TestTextRoundTrip)
#include "tst_textroundtrip.moc"
