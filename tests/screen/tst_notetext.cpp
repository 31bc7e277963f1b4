#include "control/mainwindow.h"
#include "notes/notefile.h"
#include "notes/noteslots.h"
#include "notes/notetextedit.h"
#include "tests/support/notefiles.h"
#include "tests/support/scriptedprompter.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

// A note's text on a real X server: what typing, an input method and the clipboard put into
// a note comes back from its file as typed, and the colour code goes out whole at Exit.

enum class Entry { Keys, InputMethod, Paste };
Q_DECLARE_METATYPE(Entry)

namespace {
// QString::fromUtf16() would drop a leading U+FEFF; a view keeps every character.
QString u16(QStringView text)
{
    return text.toString();
}

// Types as a person would at the keyboard. Most characters are key presses carrying that
// character; a few stand for keys: \n Return, \v Shift+Return, \b Backspace, \x01 Left,
// \x05 Ctrl+End, \x1a Ctrl+Z.
void typeKeys(QWidget *widget, const QString &keys)
{
    for (const QChar c : keys) {
        switch (c.unicode()) {
        case u'\n': QTest::keyClick(widget, Qt::Key_Return); break;
        case u'\v': QTest::keyClick(widget, Qt::Key_Return, Qt::ShiftModifier); break;
        case u'\b': QTest::keyClick(widget, Qt::Key_Backspace); break;
        case 0x01: QTest::keyClick(widget, Qt::Key_Left); break;
        case 0x05: QTest::keyClick(widget, Qt::Key_End, Qt::ControlModifier); break;
        case 0x1a: QTest::keyClick(widget, Qt::Key_Z, Qt::ControlModifier); break;
        default: {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(widget, &release);
        }
        }
    }
}

void enter(QWidget *widget, Entry entry, const QString &text)
{
    switch (entry) {
    case Entry::Keys:
        typeKeys(widget, text);
        break;
    case Entry::InputMethod: {
        // An input method composes a character, then commits it.
        QInputMethodEvent composing(QStringLiteral("~"), {});
        QApplication::sendEvent(widget, &composing);
        QInputMethodEvent commit;
        commit.setCommitString(text);
        QApplication::sendEvent(widget, &commit);
        break;
    }
    case Entry::Paste:
        QGuiApplication::clipboard()->setText(text);
        QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
        break;
    }
}

// Note 1 shown on the screen with the keyboard in its text area, its file read if there is
// one, as the program starts.
NoteTextEdit *showNoteOne(NoteSlots &notes)
{
    notes.restoreSlot(1);
    notes.show(1);
    NoteWindow *note = notes.window(1);
    note->activateWindow();
    if (!QTest::qWaitForWindowExposed(note))
        return nullptr;
    NoteTextEdit *edit = note->findChild<NoteTextEdit *>(QStringLiteral("txtNote1"));
    if (edit)
        edit->setFocus();
    return edit;
}
} // namespace

class TestNoteText final : public QObject
{
    Q_OBJECT

private slots:
    // Characters entered into an empty note, what its text area holds (one U+2029 between two
    // lines, U+2028 for a soft line break), and the file that Save writes.
    void enteredTextIsSavedAsEntered_data()
    {
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QByteArray>("written");
        const QString held = u16(u"a\ufdd0b\ufdd1c");
        const QString heldShown = u16(u"a\ufffdb\ufffdc");
        const QByteArray heldBytes = marked("a\xef\xb7\x90" "b\xef\xb7\x91" "c\r\n");
        QTest::newRow("U+FDD0 and U+FDD1 typed") << Entry::Keys << held << heldShown << heldBytes;
        QTest::newRow("U+FDD0 and U+FDD1 from an input method") << Entry::InputMethod << held << heldShown << heldBytes;
        QTest::newRow("U+FDD0 and U+FDD1 pasted") << Entry::Paste << held << heldShown << heldBytes;
        QTest::newRow("U+2029 typed") << Entry::Keys << u16(u"a\u2029b") << u16(u"a\ufffdb")
                                      << marked("a\xe2\x80\xa9" "b\r\n");
        QTest::newRow("U+2029 from an input method") << Entry::InputMethod << u16(u"a\u2029b") << u16(u"a\ufffdb")
                                                     << marked("a\xe2\x80\xa9" "b\r\n");
        QTest::newRow("U+FFFD typed") << Entry::Keys << u16(u"a\ufffd") << u16(u"a\ufffd")
                                      << marked("a\xef\xbf\xbd\r\n");
        QTest::newRow("U+FFFD typed right after U+FDD0 stays U+FFFD")
            << Entry::Keys << u16(u"\ufdd0\ufffd") << u16(u"\ufffd\ufffd") << marked("\xef\xb7\x90\xef\xbf\xbd\r\n");
        QTest::newRow("letters typed right after U+FDD0 stay letters")
            << Entry::Keys << u16(u"\ufdd0xy") << u16(u"\ufffdxy") << marked("\xef\xb7\x90xy\r\n");
        QTest::newRow("a letter typed before U+FDD0")
            << Entry::Keys << u16(u"\ufdd0\x01x") << u16(u"x\ufffd") << marked("x\xef\xb7\x90\r\n");
        QTest::newRow("Backspace takes a U+FDD0 away whole")
            << Entry::Keys << u16(u"a\ufdd0\b") << QString("a") << QByteArray("a\r\n");
        QTest::newRow("Return is CR LF") << Entry::Keys << QString("a\nb") << u16(u"a\u2029b") << QByteArray("a\r\nb\r\n");
        // A soft line break (Shift+Return) is a line break in the file like any other.
        QTest::newRow("Shift+Return is CR LF")
            << Entry::Keys << QString("a\vb") << u16(u"a\u2028b") << QByteArray("a\r\nb\r\n");
        QTest::newRow("no-break space typed") << Entry::Keys << u16(u"a\u00a0b") << u16(u"a\u00a0b")
                                              << QByteArray("a\xa0" "b\r\n");
        QTest::newRow("pasted CR LF is one line break")
            << Entry::Paste << u16(u"a\r\nb\ufdd0") << u16(u"a\u2029b\ufffd") << marked("a\r\nb\xef\xb7\x90\r\n");
        QTest::newRow("the mark's letters typed go UTF-8")
            << Entry::Keys << u16(u"\u00ef\u00bb\u00bf") << u16(u"\u00ef\u00bb\u00bf")
            << marked("\xc3\xaf\xc2\xbb\xc2\xbf\r\n");
        QTest::newRow("U+FEFF typed first stays")
            << Entry::Keys << u16(u"\ufeffx") << u16(u"\ufeffx") << marked("\xef\xbb\xbfx\r\n");
        // Half a surrogate pair has no UTF-8 of its own: the file holds U+FFFD in its place.
        QTest::newRow("an unpaired surrogate from an input method is written as U+FFFD")
            << Entry::InputMethod << (QString("a") + QChar(0xd800)) << (QString("a") + QChar(0xd800))
            << marked("a\xef\xbf\xbd\r\n");
    }
    void enteredTextIsSavedAsEntered()
    {
        QFETCH(Entry, entry);
        QFETCH(QString, entered);
        QFETCH(QString, shown);
        QFETCH(QByteArray, written);
        WorkingFolder folder;
        NoteSlots notes;
        NoteTextEdit *edit = showNoteOne(notes);
        QVERIFY(edit);
        enter(edit, entry, entered);
        QCOMPARE(edit->document()->toRawText(), shown);
        QVERIFY(notes.saveSlot(1));
        QCOMPARE(fileBytes("Note1.TXT"), written);
    }

    // A file read into note 1, an edit, what the text area then holds, and the file Save writes.
    void fileEditedIsSavedWithItsOtherBytes_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QByteArray>("written");
        QTest::newRow("mark before bytes that are no UTF-8, unedited")
            << QByteArray("\xef\xbb\xbf" "caf\xe9 \xff\xfe end\r\n") << QString()
            << u16(u"\u00ef\u00bb\u00bf" "caf\u00e9 \u00ff\u00fe end") << QByteArray("\xef\xbb\xbf" "caf\xe9 \xff\xfe end\r\n");
        QTest::newRow("mark before bytes that are no UTF-8, a letter added at the end")
            << QByteArray("\xef\xbb\xbf" "caf\xe9 \xff\xfe end\r\n") << QString("\x05!")
            << u16(u"\u00ef\u00bb\u00bf" "caf\u00e9 \u00ff\u00fe end!") << QByteArray("\xef\xbb\xbf" "caf\xe9 \xff\xfe end!\r\n");
        QTest::newRow("U+FDD0 in the file stays on its line and through an edit")
            << marked("a\xef\xb7\x90" "b\r\n") << QString("!") << u16(u"!a\ufffdb") << marked("!a\xef\xb7\x90" "b\r\n");
        QTest::newRow("U+2029 in the file stays on its line and through an edit")
            << marked("a\xe2\x80\xa9" "b\r\n") << QString("!") << u16(u"!a\ufffdb") << marked("!a\xe2\x80\xa9" "b\r\n");
        QTest::newRow("U+FFFD and U+FDD0 in the file")
            << marked("\xef\xbf\xbd\xef\xb7\x90\r\n") << QString("x") << u16(u"x\ufffd\ufffd")
            << marked("x\xef\xbf\xbd\xef\xb7\x90\r\n");
        QTest::newRow("a U+FDD0 taken away and brought back by Undo is U+FDD0")
            << marked("a\xef\xb7\x90" "b\r\n") << QString("\x05\x01\b\x1a!") << u16(u"a\ufffd!b")
            << marked("a\xef\xb7\x90!b\r\n");
        QTest::newRow("a second mark stays through an edit")
            << marked("\xef\xbb\xbfx\r\n") << QString("\x05y") << u16(u"\ufeffxy") << marked("\xef\xbb\xbfxy\r\n");
        // A line separator shows as a line break and, once the note is edited, is written as one.
        QTest::newRow("U+2028 in the file becomes CR LF when edited")
            << marked("a\xe2\x80\xa8" "b\r\n") << QString("!") << u16(u"!a\u2028b") << QByteArray("!a\r\nb\r\n");
        QTest::newRow("undefined Windows-1252 bytes stay through an edit")
            << QByteArray("\x81\x8d\x8f\x90\x9d\r\n") << QString("\x05!")
            << u16(u"\u0081\u008d\u008f\u0090\u009d!") << QByteArray("\x81\x8d\x8f\x90\x9d!\r\n");
    }
    void fileEditedIsSavedWithItsOtherBytes()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QByteArray, written);
        WorkingFolder folder;
        putFile("Note1.TXT", file);
        NoteSlots notes;
        NoteTextEdit *edit = showNoteOne(notes);
        QVERIFY(edit);
        typeKeys(edit, typed);
        QCOMPARE(edit->document()->toRawText(), shown);
        QVERIFY(notes.saveSlot(1));
        QCOMPARE(fileBytes("Note1.TXT"), written);
    }

    // What a person sees: a held character is drawn on its own line, a Return starts a new one.
    void heldCharacterDrawsNoLineBreak_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("secondLineDrawn");
        QTest::newRow("U+FDD0 between letters") << u16(u"MM\ufdd0MM") << false;
        QTest::newRow("U+2029 between letters") << u16(u"MM\u2029MM") << false;
        QTest::newRow("Return between letters") << QString("MM\nMM") << true;
    }
    void heldCharacterDrawsNoLineBreak()
    {
        QFETCH(QString, typed);
        QFETCH(bool, secondLineDrawn);
        WorkingFolder folder;
        NoteSlots notes;
        NoteTextEdit *edit = showNoteOne(notes);
        QVERIFY(edit);
        typeKeys(edit, typed);
        // The cursor would draw on the line it stands in; move it back to the first.
        edit->moveCursor(QTextCursor::Start);
        edit->setCursorWidth(0);
        const QImage shot = edit->viewport()->grab().toImage();
        const QRect firstLine = edit->cursorRect(edit->textCursor());
        const QColor pad = QColor(255, 255, 192);
        bool drawn = false;
        for (int y = firstLine.bottom() + 2; y <= firstLine.bottom() + 1 + firstLine.height(); ++y) {
            for (int x = 0; x < shot.width(); ++x)
                drawn = drawn || shot.pixelColor(x, y) != pad;
        }
        QCOMPARE(drawn, secondLineDrawn);
    }

    // Copying out of a note copies the characters themselves, not what stands for them. The
    // selection runs from a number of Right presses after the start to the end.
    void copiedTextHoldsTheCharacters_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("from");
        QTest::addColumn<QString>("copied");
        QTest::newRow("U+FDD0 and U+2029") << marked("a\xef\xb7\x90" "b\xe2\x80\xa9\r\n") << 0 << u16(u"a\ufdd0b\u2029");
        QTest::newRow("from a U+FDD0 over a line break")
            << marked("a\xef\xb7\x90" "b\r\nc\r\n") << 1 << u16(u"\ufdd0b\nc");
        QTest::newRow("from after a U+FDD0") << marked("a\xef\xb7\x90" "b\r\n") << 2 << QString("b");
        QTest::newRow("two lines") << QByteArray("a\r\nb\r\n") << 0 << QString("a\nb");
        QTest::newRow("no-break space") << QByteArray("a\xa0" "b\r\n") << 0 << u16(u"a\u00a0b");
    }
    void copiedTextHoldsTheCharacters()
    {
        QFETCH(QByteArray, file);
        QFETCH(int, from);
        QFETCH(QString, copied);
        WorkingFolder folder;
        putFile("Note1.TXT", file);
        NoteSlots notes;
        NoteTextEdit *edit = showNoteOne(notes);
        QVERIFY(edit);
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(edit, Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i < from; ++i)
            QTest::keyClick(edit, Qt::Key_Right);
        QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), copied);
        // Pasted back over the selection, the note is what it was.
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        QVERIFY(notes.saveSlot(1));
        QCOMPARE(fileBytes("Note1.TXT"), file);
    }

    // The colour file's first line goes out whole at Exit, however long it is.
    void colourCodeIsCarriedWholeThroughExit_data()
    {
        QTest::addColumn<QByteArray>("firstLine");
        QTest::newRow("32,767 characters") << QByteArray("0123456789").repeated(3277).left(32767);
        QTest::newRow("32,768 characters") << QByteArray("0123456789").repeated(3277).left(32768);
        QTest::newRow("40,000 characters") << QByteArray("0123456789").repeated(4000);
        QTest::newRow("40,000 Windows-1252 letters") << QByteArray("\x80\xe9\x93x").repeated(10000);
        QTest::newRow("40,000 characters beyond Windows-1252")
            << marked(QByteArray("\xe6\x97\xa5").repeated(40000));
    }
    void colourCodeIsCarriedWholeThroughExit()
    {
        QFETCH(QByteArray, firstLine);
        WorkingFolder folder;
        putFile("Note12.TXT", firstLine + "\r\n");
        ScriptedPrompter prompter;
        EndRecorder end;
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        prompter.answerNext(Messages::Answer::No);
        auto *exitButton = window.findChild<QPushButton *>(QStringLiteral("cmdExit"));
        QVERIFY(exitButton);
        QTest::mouseClick(exitButton, Qt::LeftButton);
        QCOMPARE(prompter.questions, QStringList{"Do you want to save all open pinlets ?"});
        QCOMPARE(end.ends, 1);
        QCOMPARE(fileBytes("Note12.TXT"), firstLine + "\r\n");
    }
};

QTEST_MAIN(TestNoteText)
#include "tst_notetext.moc"
