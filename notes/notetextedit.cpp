#include "notes/notetextedit.h"

#include "io/linebreaks.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <utility>
#include <vector>

namespace {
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

// The text between two document positions: blocks joined with CR LF, a soft line break
// (Shift+Enter) as CR LF too, stand-ins as the characters they hold. The document's own
// conversion to plain text would turn held characters into line breaks and no-break spaces
// into blanks. The raw text has one character for each document position.
QString textBetween(const QTextDocument *document, int from, int to)
{
    const QString raw = document->toRawText();
    to = std::min<int>(to, raw.size());
    // The stand-ins, in document order: each U+FFFD whose format holds a character. A letter
    // typed next to one may take its format too, but only a U+FFFD is read as a stand-in, and
    // a U+FFFD that comes in is always inserted marked with itself.
    std::vector<std::pair<int, QChar>> held;
    QTextBlock block;
    QTextBlock::iterator fragments;
    for (qsizetype at = raw.indexOf(standIn, from); at >= 0 && at < to; at = raw.indexOf(standIn, at + 1)) {
        if (!block.contains(int(at))) {
            block = document->findBlock(int(at));
            fragments = block.begin();
        }
        while (!fragments.atEnd()
               && fragments.fragment().position() + fragments.fragment().length() <= at)
            ++fragments;
        if (fragments.atEnd())
            continue;
        const QVariant character = fragments.fragment().charFormat().property(heldCharacter);
        if (character.isValid())
            held.emplace_back(int(at), QChar(char16_t(character.toInt())));
    }
    // One pass; a line break may take two characters.
    QString text(2 * qsizetype(to - from), Qt::Uninitialized);
    QChar *out = text.data();
    auto next = held.cbegin();
    for (int at = from; at < to; ++at) {
        const QChar c = raw.at(at);
        if (next != held.cend() && next->first == at) {
            *out++ = next->second;
            ++next;
        } else if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) {
            *out++ = u'\r';
            *out++ = u'\n';
        } else {
            *out++ = c;
        }
    }
    text.truncate(out - text.constData());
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
    const QString shown = LineBreaks::toLineFeeds(text);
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
    data->setText(LineBreaks::toLineFeeds(textBetween(document(), cursor.selectionStart(), cursor.selectionEnd())));
    return data;
}

void NoteTextEdit::insertAtCursor(const QString &text)
{
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    insertHoldingApart(cursor, LineBreaks::toLineFeeds(text));
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

bool NoteTextEdit::isEdited() const
{
    return document()->isModified();
}
