#include "io/linebreaks.h"
#include "notes/notetextedit.h"
#include "widgets/twips.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QClipboard>
#include <QTest>
#include <QTextBlock>

// A note's text area holding a text far longer than it shows: a text of many lines goes in a
// screenful first and the rest before anything reaches past it, and a very long line is held
// as several blocks. Either way the text reads back, copies and edits as the one text it is.

namespace {
// QString::fromUtf16() would drop a leading U+FEFF; a view keeps every character.
QString u16(QStringView text)
{
    return text.toString();
}

// Numbered lines with CR LF breaks, the last one ending in a break too.
QString manyLines(int count)
{
    QString text;
    for (int line = 1; line <= count; ++line)
        text += QStringLiteral("line %1 of the note\r\n").arg(line);
    return text;
}

// One line with no break: digits and no blank, or words and blanks.
QString longLine(qsizetype length, bool blanks)
{
    const QString pattern = blanks ? QStringLiteral("milk bread tea ") : QStringLiteral("0123456789");
    return pattern.repeated(length / pattern.size() + 1).left(length);
}

// The place of the first seam inside a line, as the document holds it and as the text counts
// it: where the second block of a text with no line break begins.
struct Seam
{
    int position = -1;
    qsizetype index = -1;
};

Seam firstSeam(NoteTextEdit *edit)
{
    const QTextBlock second = edit->document()->firstBlock().next();
    if (!second.isValid())
        return {};
    return {second.position(), second.position() - 1};
}

// Keys a person presses, one character each: \x05 Ctrl+End, \x08 Backspace, \x7f Delete,
// \x0e Ctrl+Backspace, \x0f Ctrl+Delete, \n Return, \x11 Ctrl+A, \x16 Ctrl+V, \x1a Ctrl+Z, \x13 Right; \x02 puts the cursor at the
// first seam, \x03 ten characters past it, \x04 at the end of the block before it; \x06 puts
// it before the word SECOND, \x07 just before the line break ahead of that word. Other
// characters are typed.
void press(NoteTextEdit *edit, const QString &keys)
{
    for (const QChar c : keys) {
        switch (c.unicode()) {
        case 0x05: QTest::keyClick(edit, Qt::Key_End, Qt::ControlModifier); break;
        case 0x08: QTest::keyClick(edit, Qt::Key_Backspace); break;
        case 0x7f: QTest::keyClick(edit, Qt::Key_Delete); break;
        case 0x0e: QTest::keyClick(edit, Qt::Key_Backspace, Qt::ControlModifier); break;
        case 0x0f: QTest::keyClick(edit, Qt::Key_Delete, Qt::ControlModifier); break;
        case u'\n': QTest::keyClick(edit, Qt::Key_Return); break;
        case 0x11: QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier); break;
        case 0x16: QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier); break;
        case 0x1a: QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier); break;
        case 0x13: QTest::keyClick(edit, Qt::Key_Right); break;
        case 0x02:
        case 0x03:
        case 0x04: {
            QTextCursor cursor = edit->textCursor();
            cursor.setPosition(firstSeam(edit).position + (c == u'\x03' ? 10 : c == u'\x04' ? -1 : 0));
            edit->setTextCursor(cursor);
            break;
        }
        case 0x06:
        case 0x07: {
            QTextCursor cursor = edit->document()->find(QStringLiteral("SECOND"));
            cursor.setPosition(cursor.selectionStart() - (c == u'\x07' ? 1 : 0));
            edit->setTextCursor(cursor);
            break;
        }
        default: {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(edit, &key);
        }
        }
    }
}

// A text area of a note's size, shown, with a text set before the show as Restore sets it.
class ShownArea
{
public:
    explicit ShownArea(const QString &text)
    {
        m_edit.setFillsAtFirstShow(true);
        m_edit.setGeometry(Twips::toScreenRect(120, 240, 2775, 1575));
        m_edit.setText(text);
        m_edit.show();
        m_shown = QTest::qWaitForWindowExposed(&m_edit);
    }
    bool isShown() const { return m_shown; }
    NoteTextEdit *edit() { return &m_edit; }
    // What the document holds so far, without filling in the rest as the area's own calls do.
    const QTextDocument *filledSoFar() const { return static_cast<const QPlainTextEdit &>(m_edit).document(); }

private:
    NoteTextEdit m_edit;
    bool m_shown = false;
};
} // namespace

class TestNoteTextBlocks final : public QObject
{
    Q_OBJECT

private slots:
    // A long text set into a shown area, keys pressed, and the text it then reads back. Where
    // the text has a seam, {seam} in the expected text marks its place in the text.
    void longTextReadsBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("expected");
        const QString lines = manyLines(3000);
        const QString digits = longLine(10000, false);
        const QString words = longLine(10000, true);
        QTest::newRow("many lines, unedited") << lines << QString() << QString() << lines;
        QTest::newRow("many lines, typed at the very end") << lines << QString("\x05!") << QString() << lines + "!";
        QTest::newRow("many lines, Backspace at the very end")
            << lines << QString("\x05\b") << QString() << lines.chopped(2);
        QTest::newRow("many lines, all selected and typed over") << lines << QString("\x11x") << QString() << QString("x");
        QTest::newRow("many lines, typed first") << lines << QString("!") << QString() << "!" + lines;
        QTest::newRow("many lines, held characters in the part that waits")
            << lines + u16(u"\ufdd0 and \u2029 and \ufffd") << QString("\x05!") << QString()
            << lines + u16(u"\ufdd0 and \u2029 and \ufffd!");
        QTest::newRow("a long line, unedited") << digits << QString() << QString() << digits;
        QTest::newRow("a long line, typed at its end") << digits << QString("\x05!") << QString() << digits + "!";
        QTest::newRow("a long line, typed first") << digits << QString("!") << QString() << "!" + digits;
        QTest::newRow("a long line of words, typed at its end") << words << QString("\x05!") << QString() << words + "!";
        QTest::newRow("Return at a seam is one line break")
            << digits << QString("\x02\n") << QString() << "{seam}\r\n";
        QTest::newRow("Return inside a block that goes on with the line is one line break")
            << digits << QString("\x03\n") << QString() << "{seam+10}\r\n";
        QTest::newRow("Backspace at a seam takes the character before it")
            << digits << QString("\x02\b") << QString() << "{seam-1}";
        QTest::newRow("Delete at a seam takes the character after it")
            << digits << QString("\x02\x7f") << QString() << "{seam+1}";
        QTest::newRow("Delete at the end of the block before a seam takes the character after it")
            << digits << QString("\x04\x7f") << QString() << "{seam+1}";
        QTest::newRow("Backspace at the end of the block before a seam takes the character before it")
            << digits << QString("\x04\b") << QString() << "{seam-1}";
        QTest::newRow("Ctrl+Backspace at a seam takes the word before it")
            << words << QString("\x02\x0e") << QString() << "{seam-word}";
        QTest::newRow("Ctrl+Delete at the end of the block before a seam takes the word after it")
            << words << QString("\x04\x0f") << QString() << "{seam+word}";
        QTest::newRow("Backspace at a line break between two long lines joins them")
            << digits + "\r\nSECOND" + digits << QString("\x06\b") << QString() << digits + "SECOND" + digits;
        QTest::newRow("Delete at a line break between two long lines joins them")
            << digits + "\r\nSECOND" + digits << QString("\x07\x7f") << QString() << digits + "SECOND" + digits;
        QTest::newRow("two long lines joined and typed into at the end")
            << digits + "\r\nSECOND" + digits << QString("\x06\b\x05!") << QString() << digits + "SECOND" + digits + "!";
        QTest::newRow("Backspace at a seam, undone")
            << digits << QString("\x02\b\x1a\x05!") << QString() << digits + "!";
        QTest::newRow("Return at a seam, undone") << digits << QString("\x02\n\x1a\x05!") << QString() << digits + "!";
        QTest::newRow("two lines pasted at a seam")
            << digits << QString("\x02\x16") << QString("a\nb") << "{seam}a\r\nb";
        QTest::newRow("two lines pasted inside a block that goes on")
            << digits << QString("\x03\x16") << QString("a\r\nb") << "{seam+10}a\r\nb";
        QTest::newRow("a long line pasted at the end of a short one")
            << QString("short") << QString("\x05\x16") << digits << "short" + digits;
        QTest::newRow("held characters inside a long line")
            << digits.left(3000) + u16(u"\ufdd0") + digits.mid(3000, 2000) + u16(u"\u2029") + digits.mid(5000)
            << QString("\x05!") << QString()
            << digits.left(3000) + u16(u"\ufdd0") + digits.mid(3000, 2000) + u16(u"\u2029") + digits.mid(5000) + "!";
        QTest::newRow("a surrogate pair across the place a block would end")
            << longLine(4095, false) + u16(u"\U0001F600") + longLine(6000, false) << QString("\x05!") << QString()
            << longLine(4095, false) + u16(u"\U0001F600") + longLine(6000, false) + "!";
    }
    void longTextReadsBack()
    {
        QFETCH(QString, text);
        QFETCH(QString, keys);
        QFETCH(QString, clipboard);
        QFETCH(QString, expected);
        ShownArea area(text);
        QVERIFY(area.isShown());
        NoteTextEdit *edit = area.edit();
        QCOMPARE(edit->text(), text);
        if (!clipboard.isEmpty())
            QGuiApplication::clipboard()->setText(clipboard);
        const Seam seam = firstSeam(edit);
        if (expected.startsWith(u'{')) {
            // A line with no break is held in several blocks, or the row would prove nothing.
            QVERIFY(!text.contains(u'\n'));
            QVERIFY(seam.index > 0);
            const qsizetype close = expected.indexOf(u'}');
            const QString place = expected.mid(1, close - 1);
            const QString rest = expected.mid(close + 1);
            if (place == "seam")
                expected = text.left(seam.index) + rest + text.mid(seam.index);
            else if (place == "seam+10")
                expected = text.left(seam.index + 10) + rest + text.mid(seam.index + 10);
            else if (place == "seam-1")
                expected = text.left(seam.index - 1) + text.mid(seam.index);
            else if (place == "seam+1")
                expected = text.left(seam.index) + text.mid(seam.index + 1);
            else if (place == "seam-word")
                expected = text.left(text.lastIndexOf(u' ', seam.index - 2) + 1) + text.mid(seam.index);
            else if (place == "seam+word")
                expected = text.left(seam.index) + text.mid(text.indexOf(u' ', seam.index) + 1);
            else
                QFAIL("unknown place");
        }
        press(edit, keys);
        QCOMPARE(edit->text().size(), expected.size());
        QCOMPARE(edit->text(), expected);

        // The same keys with the text read after each, as the recovery records read it while
        // a person types: what is kept from one reading to the next follows every key.
        ShownArea readAlong(text);
        QVERIFY(readAlong.isShown());
        if (!clipboard.isEmpty())
            QGuiApplication::clipboard()->setText(clipboard);
        for (const QChar key : keys) {
            press(readAlong.edit(), QString(key));
            const QString readNow = readAlong.edit()->text();
            Q_UNUSED(readNow);
        }
        QCOMPARE(readAlong.edit()->text(), expected);
    }

    // Random keys into a long text, the text read after every key in one area and only at the
    // end in the other: both read back the same text after the same keys.
    void textReadAlongTheKeysIsTheWholeText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<uint>("seed");
        const QString held = u16(u"a\ufdd0b\u2029c\ufffdd\ufdd1e");
        for (uint seed = 1; seed <= 4; ++seed) {
            QTest::addRow("many lines, seed %u", seed) << manyLines(400) << seed;
            QTest::addRow("a long line of digits, seed %u", seed) << longLine(20000, false) << seed;
            QTest::addRow("a long line of words, seed %u", seed) << longLine(20000, true) << seed;
            QTest::addRow("held characters and long lines, seed %u", seed)
                << longLine(9000, true) + held + "\r\n" + held + longLine(9000, false) + "\rend" << seed;
        }
    }
    void textReadAlongTheKeysIsTheWholeText()
    {
        QFETCH(QString, text);
        QFETCH(uint, seed);
        ShownArea alongside(text);
        ShownArea atEnd(text);
        QVERIFY(alongside.isShown());
        QVERIFY(atEnd.isShown());
        QRandomGenerator random(seed);
        const QList<QKeyCombination> moves = {
            Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End, Qt::Key_PageDown,
            Qt::ControlModifier | Qt::Key_End, Qt::ControlModifier | Qt::Key_Home, Qt::ShiftModifier | Qt::Key_Right,
            Qt::ShiftModifier | Qt::Key_Down, Qt::ShiftModifier | Qt::Key_End};
        const QList<QKeyCombination> edits = {
            Qt::Key_Backspace, Qt::Key_Delete, Qt::Key_Return, Qt::ShiftModifier | Qt::Key_Return,
            Qt::ControlModifier | Qt::Key_Backspace, Qt::ControlModifier | Qt::Key_Delete,
            Qt::ControlModifier | Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier | Qt::Key_Z,
            Qt::ControlModifier | Qt::Key_V};
        const QStringList typed = {"x", " ", u16(u"\u2029"), u16(u"\ufdd0"), u16(u"\ufffd"), u16(u"\u00e9"), "Q"};
        const QString pasted = QStringLiteral("pasted\nover two lines ") + longLine(5000, true);
        QGuiApplication::clipboard()->setText(pasted);
        for (int step = 0; step < 300; ++step) {
            const int kind = random.bounded(3);
            // Both areas take the very same key: the generator is asked once per step.
            QKeyCombination key;
            QString letter;
            if (kind == 0) {
                key = moves.at(random.bounded(int(moves.size())));
            } else if (kind == 1) {
                key = edits.at(random.bounded(int(edits.size())));
            } else {
                letter = typed.at(random.bounded(int(typed.size())));
            }
            for (ShownArea *area : {&alongside, &atEnd}) {
                if (letter.isEmpty()) {
                    QTest::keyClick(area->edit(), key.key(), key.keyboardModifiers());
                } else {
                    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, letter);
                    QApplication::sendEvent(area->edit(), &press);
                }
            }
            // Copying all of it reads the document itself, with line feeds.
            NoteTextEdit *edit = alongside.edit();
            const QTextCursor before = edit->textCursor();
            edit->selectAll();
            edit->copy();
            edit->setTextCursor(before);
            QCOMPARE(LineBreaks::toLineFeeds(edit->text()), QGuiApplication::clipboard()->text());
            QGuiApplication::clipboard()->setText(pasted);
        }
        QVERIFY(alongside.edit()->isEdited());
        QCOMPARE(alongside.edit()->text().size(), atEnd.edit()->text().size());
        QCOMPARE(alongside.edit()->text(), atEnd.edit()->text());
    }

    // An area that has the keyboard takes the rest of its text while the program is idle, so
    // the first key finds it there; one without the keyboard keeps its screenful.
    void areaWithTheKeyboardFillsWhenIdle()
    {
        const QString lines = manyLines(30000);
        ShownArea typedInto(lines);
        ShownArea aside(lines);
        QVERIFY(typedInto.isShown());
        QVERIFY(aside.isShown());
        typedInto.edit()->activateWindow();
        typedInto.edit()->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(typedInto.edit()));
        QTRY_VERIFY(!typedInto.edit()->isFillingLazily());
        QCOMPARE(typedInto.filledSoFar()->blockCount(), 30001);
        QVERIFY(aside.edit()->isFillingLazily());
        QVERIFY(aside.filledSoFar()->blockCount() < 30001);
        // Filled so, nothing was changed and nothing is there to undo.
        QVERIFY(!typedInto.edit()->isEdited());
        QVERIFY(!typedInto.filledSoFar()->isUndoAvailable());
        QCOMPARE(typedInto.edit()->textCursor().position(), 0);
        QCOMPARE(typedInto.edit()->text(), lines);
        press(typedInto.edit(), QString("!\x05?"));
        QCOMPARE(typedInto.edit()->text(), "!" + lines + "?");
        press(typedInto.edit(), QString("\x1a\x1a"));
        QCOMPARE(typedInto.edit()->text(), lines);
    }

    // Everything a person or a program does that could reach past the first screenful fills in
    // the rest first; the text then reads back whole after typing at its very end.
    void reachingPastTheScreenfulFillsTheRest_data()
    {
        QTest::addColumn<QString>("reach");
        QTest::newRow("a key") << "key";
        QTest::newRow("a click") << "click";
        QTest::newRow("a double click") << "double click";
        QTest::newRow("the wheel") << "wheel";
        QTest::newRow("a larger area") << "resize";
        QTest::newRow("the document asked for") << "document";
        QTest::newRow("the cursor asked for") << "cursor";
        QTest::newRow("select all called") << "select all";
    }
    void reachingPastTheScreenfulFillsTheRest()
    {
        QFETCH(QString, reach);
        const QString lines = manyLines(3000);
        ShownArea area(lines);
        QVERIFY(area.isShown());
        NoteTextEdit *edit = area.edit();
        QVERIFY(edit->isFillingLazily());
        QVERIFY(area.filledSoFar()->blockCount() < 3000);
        QWidget *viewport = edit->viewport();
        if (reach == "key") {
            QTest::keyClick(edit, Qt::Key_Right);
        } else if (reach == "click") {
            QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(20, 20));
        } else if (reach == "double click") {
            QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(20, 20));
        } else if (reach == "wheel") {
            QWheelEvent wheel(QPointF(20, 20), viewport->mapToGlobal(QPointF(20, 20)), QPoint(), QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(viewport, &wheel);
        } else if (reach == "resize") {
            edit->resize(edit->width(), edit->height() * 4);
        } else if (reach == "document") {
            QCOMPARE(edit->document()->blockCount(), 3001);
        } else if (reach == "cursor") {
            QTextCursor cursor = edit->textCursor();
            QVERIFY(cursor.movePosition(QTextCursor::End));
            QCOMPARE(cursor.blockNumber(), 3000);
        } else if (reach == "select all") {
            edit->selectAll();
        }
        QVERIFY(!edit->isFillingLazily());
        QCOMPARE(area.filledSoFar()->blockCount(), 3001);
        QVERIFY(!edit->isEdited());
        QCOMPARE(edit->text(), lines);
        press(edit, QString("\x05!"));
        QCOMPARE(edit->text(), lines + "!");
    }

    // A text that fits in the area goes in whole at once, as before.
    void shortTextFillsAtOnce()
    {
        ShownArea area(QStringLiteral("milk\r\nbread\r\n"));
        QVERIFY(area.isShown());
        QVERIFY(!area.edit()->isFillingLazily());
        QCOMPARE(area.filledSoFar()->blockCount(), 3);
    }

    // Marked as changed by the program, as a second copy of a file is, the area reads its text
    // from the document, which then holds all of it.
    void markedAsChangedReadsTheWholeText()
    {
        const QString lines = manyLines(3000);
        ShownArea area(lines);
        QVERIFY(area.isShown());
        QVERIFY(area.edit()->isFillingLazily());
        const_cast<QTextDocument *>(area.filledSoFar())->setModified(true);
        QVERIFY(area.edit()->isEdited());
        QCOMPARE(area.edit()->text(), lines);
    }

    // All of a long text selected and copied is all of it, with line feeds, and no break where
    // a long line is held in several blocks.
    void copiedTextIsWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("copied");
        QTest::newRow("many lines") << manyLines(3000) << manyLines(3000).replace("\r\n", "\n");
        QTest::newRow("a long line") << longLine(10000, false) << longLine(10000, false);
        QTest::newRow("a long line of words and a short one")
            << longLine(10000, true) + "\r\nend" << longLine(10000, true) + "\nend";
        QTest::newRow("a held character in a long line")
            << longLine(5000, false) + u16(u"\ufdd1") + longLine(5000, false)
            << longLine(5000, false) + u16(u"\ufdd1") + longLine(5000, false);
    }
    void copiedTextIsWhole()
    {
        QFETCH(QString, text);
        QFETCH(QString, copied);
        ShownArea area(text);
        QVERIFY(area.isShown());
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(area.edit(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(area.edit(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), copied);
    }

    // No block of a long line is longer than a keystroke can lay out at once.
    void longLineIsHeldInShortBlocks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("digits, set") << longLine(100000, false);
        QTest::newRow("words, set") << longLine(100000, true);
    }
    void longLineIsHeldInShortBlocks()
    {
        QFETCH(QString, text);
        ShownArea area(text);
        QVERIFY(area.isShown());
        const QTextDocument *document = area.edit()->document();
        QVERIFY(document->blockCount() > 1);
        for (QTextBlock block = document->firstBlock(); block.isValid(); block = block.next())
            QVERIFY2(block.length() - 1 <= NoteTextEdit::longestBlock, qPrintable(QString::number(block.length())));
        // Cut after a blank where there is one, so no word is drawn in two pieces.
        if (text.contains(u' ')) {
            for (QTextBlock block = document->firstBlock(); block.next().isValid(); block = block.next())
                QVERIFY(block.text().endsWith(u' '));
        }
    }
};

QTEST_MAIN(TestNoteTextBlocks)
#include "tst_notetextblocks.moc"
