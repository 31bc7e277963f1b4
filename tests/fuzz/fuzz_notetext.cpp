// A note's text area, for libFuzzer: any text set into it, then one character typed at its
// start or its end, reads back as that text with the character added, line breaks as CR LF.
// The same holds for the text repeated past the longest block, in a shown area of a
// note's size, where a long text goes in a screenful first and a long line in several blocks.
// Any broken promise aborts, with the input.
#include "notes/notetextedit.h"

#include <QApplication>
#include <QKeyEvent>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

void require(bool holds, const char *promise, const QString &text, const QString &got, const QString &expected)
{
    if (holds)
        return;
    auto hex = [](const QString &s) { return QByteArray(reinterpret_cast<const char *>(s.utf16()), s.size() * 2).toHex(' '); };
    std::fprintf(stderr, "broken: %s\ntext (UTF-16LE): %s\ngot:      %s\nexpected: %s\n", promise,
                 hex(text).constData(), hex(got).constData(), hex(expected).constData());
    std::abort();
}

// The text as an edited note gives it back: every line break (CR LF, a lone CR or LF, and
// U+2028, which the text area shows as one) becomes CR LF.
QString withCrLf(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            continue;
        if (c == u'\r' || c == u'\n' || c == QChar::LineSeparator)
            out += QLatin1String("\r\n");
        else
            out += c;
    }
    return out;
}

// Stand-ins and what they hold, letters next to them, and a line break.
constexpr char16_t typeable[] = {u'x', 0xFFFD, 0xFDD0, 0xFDD1, 0x2029, 0xFEFF};

// Made once and never destroyed: at exit, Qt's objects would go in an order it does not expect.
NoteTextEdit *textArea()
{
    static NoteTextEdit *edit = [] {
        static int argc = 1;
        static char name[] = "fuzz_notetext";
        static char *argv[] = {name, nullptr};
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
        return new NoteTextEdit;
    }();
    return edit;
}

NoteTextEdit *shownTextArea()
{
    static NoteTextEdit *edit = [] {
        textArea();
        auto *shown = new NoteTextEdit;
        shown->resize(185, 105);
        shown->show();
        return shown;
    }();
    return edit;
}

void typeInto(NoteTextEdit &edit, const QString &text, bool atStart, QChar typed)
{
    edit.setText(text);
    require(edit.text() == text, "a text set reads back as set", text, edit.text(), text);
    edit.moveCursor(atStart ? QTextCursor::Start : QTextCursor::End);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(typed));
    QApplication::sendEvent(&edit, &press);
    require(edit.isEdited(), "a typed character edits the text", text, edit.text(), text);
    const QString expected = atStart ? typed + withCrLf(text) : withCrLf(text) + typed;
    require(edit.text() == expected, "a typed character adds itself and nothing else", text, edit.text(), expected);
}

} // namespace

// The text area and Qt's font caches live for the whole run; leaks are not what this looks for.
extern "C" const char *__asan_default_options()
{
    return "detect_leaks=0";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    NoteTextEdit &edit = *textArea();
    if (size < 1)
        return 0;
    const bool atStart = data[0] & 0x80;
    const QChar typed(typeable[(data[0] & 0x7f) % std::size(typeable)]);
    QString text(static_cast<qsizetype>((size - 1) / 2), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(char16_t(data[1 + 2 * i] | (data[2 + 2 * i] << 8)));

    typeInto(edit, text, atStart, typed);
    if (!text.isEmpty()) {
        QString longText = text;
        while (longText.size() <= 2 * NoteTextEdit::longestBlock)
            longText += text;
        typeInto(*shownTextArea(), longText, atStart, typed);
    }
    return 0;
}
