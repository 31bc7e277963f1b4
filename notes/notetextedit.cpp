#include "notes/notetextedit.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

namespace {
const QString crLf = QStringLiteral("\r\n");

// The character a stand-in holds, in its character format.
constexpr int heldCharacter = QTextFormat::UserProperty + 1;
constexpr QChar standIn = QChar::ReplacementCharacter;

// The document's own frame and paragraph marks, and the stand-in itself.
bool isHeldApart(QChar c)
{
    return c == u'\xFDD0' || c == u'\xFDD1' || c == QChar::ParagraphSeparator || c == standIn;
}

bool holdsAnyApart(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), isHeldApart);
}

// The text as the text area holds it: CR LF and a lone CR both become LF. One pass, where
// two replace() calls would move the rest of a long text again for every thousand breaks.
QString withLineFeeds(const QString &text)
{
    QString shown(text.size(), Qt::Uninitialized);
    QChar *out = shown.data();
    const QChar *in = text.constData();
    const QChar *end = in + text.size();
    while (in != end) {
        const QChar c = *in++;
        if (c == u'\r') {
            *out++ = u'\n';
            if (in != end && *in == u'\n')
                ++in;
        } else {
            *out++ = c;
        }
    }
    shown.truncate(out - shown.constData());
    return shown;
}

// Inserts the text at the cursor, each character held apart as a marked stand-in; the rest
// takes the format at the cursor, so text typed next to a stand-in is not marked by the
// insertion itself.
void insertHoldingApart(QTextCursor &cursor, const QString &text)
{
    QTextCharFormat plain = cursor.charFormat();
    plain.clearProperty(heldCharacter);
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!isHeldApart(c))
            continue;
        if (i > start)
            cursor.insertText(text.sliced(start, i - start), plain);
        QTextCharFormat held = plain;
        held.setProperty(heldCharacter, int(c.unicode()));
        cursor.insertText(QString(standIn), held);
        start = i + 1;
    }
    if (start < text.size())
        cursor.insertText(text.sliced(start), plain);
}

// A piece of the document as the note's text: each marked stand-in as the character it
// holds. A character typed next to a stand-in may take its format; it is not a stand-in
// unless it is U+FFFD, and a U+FFFD that is typed is always inserted marked.
QString unheld(const QTextFragment &fragment)
{
    QString text = fragment.text();
    const QVariant held = fragment.charFormat().property(heldCharacter);
    if (held.isValid())
        text.replace(standIn, QChar(char16_t(held.toInt())));
    return text;
}

// The text between two document positions: blocks joined with CR LF, a soft line break
// (Shift+Enter) as CR LF too, stand-ins as their characters. The document's own conversion
// to plain text would turn the held characters into line breaks or blanks.
QString textBetween(const QTextDocument *document, int from, int to)
{
    QString text;
    for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        if (block.position() > from)
            text += crLf;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int start = std::max(from, fragment.position());
            const int end = std::min(to, fragment.position() + fragment.length());
            if (start < end)
                text += unheld(fragment).sliced(start - fragment.position(), end - start);
        }
    }
    text.replace(QChar::LineSeparator, crLf);
    return text;
}
} // namespace

NoteTextEdit::NoteTextEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Tab moves on to the Delete button, as in any form's text box.
    setTabChangesFocus(true);
}

QString NoteTextEdit::text() const
{
    if (!isEdited())
        return m_setText;
    // Every character the user typed is kept (plain text would turn no-break spaces into
    // blanks). An unpaired surrogate stays as it is here; the file gets U+FFFD for it.
    return textBetween(document(), 0, document()->characterCount() - 1);
}

void NoteTextEdit::setText(const QString &text)
{
    m_setText = text;
    m_fillAtShow = m_fillsAtFirstShow && !m_shownOnce && !text.isEmpty();
    fill(m_fillAtShow ? QString() : text);
}

void NoteTextEdit::fill(const QString &text)
{
    const QString shown = withLineFeeds(text);
    if (!holdsAnyApart(shown)) {
        setPlainText(shown);
    } else {
        // As setPlainText does: nothing of this is a step the user could undo.
        document()->setUndoRedoEnabled(false);
        setPlainText(QString());
        QTextCursor cursor(document());
        cursor.beginEditBlock();
        insertHoldingApart(cursor, shown);
        cursor.endEditBlock();
        document()->setUndoRedoEnabled(true);
        moveCursor(QTextCursor::Start);
    }
    document()->setModified(false);
}

void NoteTextEdit::setFillsAtFirstShow(bool fills)
{
    m_fillsAtFirstShow = fills;
}

void NoteTextEdit::showEvent(QShowEvent *event)
{
    // The children are shown first, so the viewport has its real size by now.
    m_shownOnce = true;
    if (m_fillAtShow) {
        m_fillAtShow = false;
        fill(m_setText);
    }
    QPlainTextEdit::showEvent(event);
}

void NoteTextEdit::keyPressEvent(QKeyEvent *event)
{
    // The text area would start a new line for U+2029 and drop U+FDD0 and U+FDD1 unseen.
    const bool shortcut = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    if (!isReadOnly() && !shortcut && holdsAnyApart(event->text())) {
        insertAtCursor(event->text());
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void NoteTextEdit::inputMethodEvent(QInputMethodEvent *event)
{
    if (isReadOnly() || !holdsAnyApart(event->commitString())) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    // The committed text goes in here, in the place the input method names; what it is still
    // composing goes on as usual.
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    if (event->replacementLength() > 0) {
        const int from = cursor.position() + event->replacementStart();
        cursor.setPosition(std::clamp(from, 0, document()->characterCount() - 1));
        cursor.setPosition(std::clamp(from + event->replacementLength(), 0, document()->characterCount() - 1),
                           QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    insertHoldingApart(cursor, event->commitString());
    cursor.endEditBlock();
    setTextCursor(cursor);
    QInputMethodEvent composing(event->preeditString(), event->attributes());
    QPlainTextEdit::inputMethodEvent(&composing);
    ensureCursorVisible();
}

void NoteTextEdit::insertFromMimeData(const QMimeData *source)
{
    if (isReadOnly() || !source->hasText() || !holdsAnyApart(source->text())) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    insertAtCursor(source->text());
}

QMimeData *NoteTextEdit::createMimeDataFromSelection() const
{
    // Copied or dragged text carries the held characters themselves, not their stand-ins.
    const QTextCursor cursor = textCursor();
    auto *data = new QMimeData;
    data->setText(textBetween(document(), cursor.selectionStart(), cursor.selectionEnd())
                      .replace(crLf, QStringLiteral("\n")));
    return data;
}

void NoteTextEdit::insertAtCursor(const QString &text)
{
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    insertHoldingApart(cursor, withLineFeeds(text));
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

bool NoteTextEdit::isEdited() const
{
    return document()->isModified();
}
