// Big notes on a real X server, as a person uses them: a note file of a megabyte, or of one
// line with no break, comes up in its window, takes keys at its end and its start and the
// clipboard, and Save All writes it back with every byte it had and those typed.
#include "notes/notetextedit.h"
#include "notes/notewindow.h"
#include "tests/support/controlwindow.h"
#include "tests/support/notefiles.h"
#include "tests/support/onscreen.h"
#include "tests/support/standinprogram.h"

#include <QImage>
#include <QTest>

#include <set>

using namespace OnScreen;

namespace {
// Short lines with CR LF breaks to a megabyte, as a long note looks on disk.
QByteArray megabyteOfLines()
{
    QByteArray bytes;
    for (int line = 1; bytes.size() < 1024 * 1024; ++line)
        bytes += "line " + QByteArray::number(line) + ": milk, bread, tea and the meeting at ten\r\n";
    return bytes;
}

// One line of words and blanks with no break, a megabyte long, and the file's closing CR LF.
QByteArray megabyteLine()
{
    return QByteArray("milk bread tea ").repeated(70000) + "\r\n";
}
} // namespace

class TestNoteTextBig final : public QObject
{
    Q_OBJECT

private slots:
    // A note file, what is done in note 1 (keys: \x05 Ctrl+End, \x01 Ctrl+Home, \x03 Ctrl+A
    // then Ctrl+C, \x16 Ctrl+V; the rest typed), and the file Save All writes.
    void bigNoteIsSavedWithWhatWasTyped_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QByteArray>("written");
        const QByteArray lines = megabyteOfLines();
        const QByteArray line = megabyteLine();
        QTest::newRow("a megabyte of lines, typed at its end and its start")
            << lines << QString("\x05 end\x01start ") << "start " + lines.chopped(2) + " end\r\n";
        QTest::newRow("a megabyte line, typed at its end and its start")
            << line << QString("\x05 end\x01start ") << "start " + line.chopped(2) + " end\r\n";
        QTest::newRow("a megabyte line, a line break typed at its start")
            << line << QString("\x01start\n") << "start\r\n" + line;
        QTest::newRow("a megabyte line, copied whole and pasted at its end")
            << line << QString("\x03\x05\x16") << line.chopped(2) + line;
        QTest::newRow("a megabyte of lines, copied whole and pasted at its end")
            << lines << QString("\x03\x05\x16") << lines.chopped(2) + lines;
        QTest::newRow("a megabyte line with a U+FDD0 in it, typed at its end")
            << marked("a\xef\xb7\x90" + line) << QString("\x05!") << marked("a\xef\xb7\x90" + line.chopped(2) + "!\r\n");
    }
    void bigNoteIsSavedWithWhatWasTyped()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, keys);
        QFETCH(QByteArray, written);
        StandInProgram program;
        putFile("Note1.TXT", file);
        MainWindow &window = program.start();
        NoteWindow *note = noteSlotsOf(window).existingWindow(1);
        QVERIFY(note);
        QVERIFY(QTest::qWaitForWindowExposed(note));
        // The first lines are drawn: the area shows more than its pad colour.
        const QImage shot = note->textEdit()->viewport()->grab().toImage();
        std::set<QRgb> colours;
        for (int y = 0; y < shot.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x)
                colours.insert(shot.pixel(x, y));
        }
        QVERIFY(colours.size() > 2);

        QVERIFY(clickIntoNote(1));
        for (const QChar c : keys) {
            switch (c.unicode()) {
            case 0x05: QVERIFY(press(Qt::Key_End, Qt::ControlModifier)); break;
            case 0x01: QVERIFY(press(Qt::Key_Home, Qt::ControlModifier)); break;
            case 0x03:
                QVERIFY(press(Qt::Key_A, Qt::ControlModifier));
                QVERIFY(press(Qt::Key_C, Qt::ControlModifier));
                break;
            case 0x16: QVERIFY(press(Qt::Key_V, Qt::ControlModifier)); break;
            default: QVERIFY(type(QString(c)));
            }
        }
        QVERIFY(clickButton(window, "cmdSavall"));
        QVERIFY(saveAllEnded(window));
        QCOMPARE(noteSlotsOf(window).state(1), SlotState::Closed);
        const QByteArray saved = fileBytes("Note1.TXT");
        QCOMPARE(saved.size(), written.size());
        QVERIFY(saved == written);
        QVERIFY(program.prompter.unexpected.isEmpty());
        QVERIFY(program.prompter.notices.isEmpty());
    }

    // Restored, a long note's window shows its first lines while the rest of its text waits,
    // and a short note's text goes in whole.
    void restoredNoteGoesInAScreenfulFirst_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<bool>("waits");
        QTest::newRow("a megabyte of lines") << megabyteOfLines() << true;
        QTest::newRow("a megabyte line") << megabyteLine() << true;
        QTest::newRow("two short lines") << QByteArray("milk\r\nbread\r\n") << false;
    }
    void restoredNoteGoesInAScreenfulFirst()
    {
        QFETCH(QByteArray, file);
        QFETCH(bool, waits);
        StandInProgram program;
        putFile("Note1.TXT", file);
        MainWindow &window = program.start();
        NoteWindow *note = noteSlotsOf(window).existingWindow(1);
        QVERIFY(note);
        QVERIFY(QTest::qWaitForWindowExposed(note));
        QCOMPARE(note->textEdit()->isFillingLazily(), waits);
        QCOMPARE(note->text().toLatin1() + "\r\n", file);
    }
};

QTEST_MAIN(TestNoteTextBig)
#include "tst_notetextbig.moc"
