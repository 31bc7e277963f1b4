#include "notes/notetextedit.h"

#include "io/linebreaks.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <limits>
#include <utility>
#include <vector>

namespace {
// The character a stand-in holds, in its character format.
constexpr int heldCharacter = QTextFormat::UserProperty + 1;
// A block that goes on with the line of the block before it: no line break between the two.
constexpr int goesOnWithLine = QTextFormat::UserProperty + 2;
constexpr QChar standIn = QChar::ReplacementCharacter;
// How far back from the end of a long line's block a blank is looked for, to cut there.
constexpr qsizetype blankReach = 200;

// The document's own frame and paragraph marks, and the stand-in itself.
bool isHeldApart(QChar c)
{
    return c == u'\xFDD0' || c == u'\xFDD1' || c == QChar::ParagraphSeparator || c == standIn;
}

bool holdsAnyApart(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), isHeldApart);
}

bool goesOn(const QTextBlock &block)
{
    return block.blockFormat().boolProperty(goesOnWithLine);
}

// Where an insertion stopped: the first character left out, and whether it goes on with the
// line of the last block inserted.
struct Stop
{
    qsizetype at;
    bool goesOnWithLine;
};

// Inserts text[from...] at the cursor in one pass: each character held apart as a marked
// stand-in, each line break (CR LF, a lone CR or LF) as a block that starts a line, and a line
// longer than the longest block as blocks that go on with it, cut after a blank where there is
// one near the end. The text keeps the format at the cursor, without the marks. With a budget,
// stops at the first line break or cut after that many characters.
Stop insertShown(QTextCursor &cursor, const QString &text, qsizetype from, bool startsGoingOn,
                 qsizetype budget = std::numeric_limits<qsizetype>::max())
{
    QTextCharFormat plain = cursor.charFormat();
    plain.clearProperty(heldCharacter);
    QTextBlockFormat lineStart = cursor.blockFormat();
    lineStart.clearProperty(goesOnWithLine);
    QTextBlockFormat goingOn = lineStart;
    goingOn.setProperty(goesOnWithLine, true);
    if (startsGoingOn)
        cursor.insertBlock(goingOn, plain);
    // Inside a block that goes on with a line, insertText() would give the blocks of the line
    // breaks it inserts that block's format; elsewhere it may make them itself.
    bool inGoingOn = goesOn(cursor.block());
    qsizetype lineLength = cursor.positionInBlock();
    qsizetype run = from;
    const qsizetype size = text.size();
    const QChar *chars = text.constData();
    auto flush = [&](qsizetype to) {
        if (to > run)
            cursor.insertText(QString::fromRawData(chars + run, to - run), plain);
        run = to;
    };
    for (qsizetype i = from; i < size; ++i) {
        const QChar c = chars[i];
        if (c == u'\n' || c == u'\r') {
            if (i - from >= budget) {
                flush(i);
                return {i, false};
            }
            lineLength = 0;
            // A CR LF pair, or a lone CR, is one line break; insertText() would take a lone CR
            // for one too, but that is its own business, so the block is made here.
            if (inGoingOn || c == u'\r') {
                flush(i);
                cursor.insertBlock(lineStart, plain);
                if (c == u'\r' && i + 1 < size && chars[i + 1] == u'\n')
                    ++i;
                run = i + 1;
                inGoingOn = false;
            }
            continue;
        }
        if (isHeldApart(c)) {
            flush(i);
            QTextCharFormat held = plain;
            held.setProperty(heldCharacter, int(c.unicode()));
            cursor.insertText(QString(standIn), held);
            run = i + 1;
        }
        if (++lineLength < NoteTextEdit::longestBlock)
            continue;
        qsizetype cut = i + 1;
        for (qsizetype j = i; j >= std::max(run, i + 1 - blankReach); --j) {
            if (chars[j] == u' ') {
                cut = j + 1;
                break;
            }
        }
        // A surrogate pair stays in one block, to be drawn as one character.
        if (cut == i + 1 && c.isHighSurrogate())
            cut = i;
        flush(cut);
        if (i + 1 - from >= budget)
            return {cut, true};
        cursor.insertBlock(goingOn, plain);
        inGoingOn = true;
        lineLength = i + 1 - cut;
    }
    flush(size);
    return {size, false};
}

// The text between two document positions: blocks joined with CR LF unless the second goes on
// with the line of the first, a soft line break (Shift+Enter) as CR LF too, stand-ins as the
// characters they hold. The document's own conversion to plain text would turn held
// characters into line breaks and no-break spaces into blanks. The raw text has one character
// for each document position.
QString textBetween(const QTextDocument *document, int from, int to)
{
    const QString raw = document->toRawText();
    to = std::min<int>(to, raw.size());
    // The seams inside lines, in document order: the block separator before each block that
    // goes on with a line.
    std::vector<int> seams;
    for (QTextBlock block = document->findBlock(from).next(); block.isValid() && block.position() <= to;
         block = block.next()) {
        if (goesOn(block))
            seams.push_back(block.position() - 1);
    }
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
    // One pass, copying the runs between the characters it changes; a line break takes two.
    QString text;
    text.reserve(qsizetype(to - from) + document->blockCount() + 16);
    const QChar *chars = raw.constData();
    auto next = held.cbegin();
    auto seam = seams.cbegin();
    qsizetype run = from;
    for (qsizetype at = from; at < to; ++at) {
        const QChar c = chars[at];
        if (c != QChar::ParagraphSeparator && c != QChar::LineSeparator && c != standIn)
            continue;
        text.append(chars + run, at - run);
        run = at + 1;
        if (next != held.cend() && next->first == at) {
            text.append(next->second);
            ++next;
        } else if (c == standIn) {
            text.append(c);
        } else if (seam != seams.cend() && *seam == at) {
            ++seam;
        } else {
            text.append(QLatin1String("\r\n"));
        }
    }
    text.append(chars + run, to - run);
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
    // A program that marks the text as changed will read it from the document next.
    connect(QPlainTextEdit::document(), &QTextDocument::modificationChanged, this, [this](bool changed) {
        if (changed)
            completeFilling();
    });
    connect(QPlainTextEdit::document(), &QTextDocument::contentsChanged, this, [this] { m_editedText.reset(); });
}

QString NoteTextEdit::text() const
{
    if (!isEdited())
        return m_setText;
    // Every character the user typed is kept (plain text would turn no-break spaces into
    // blanks). An unpaired surrogate stays as it is here; the file gets U+FFFD for it.
    // Saving and the recovery records may each ask for it before the next change.
    if (!m_editedText) {
        const QTextDocument *whole = document();
        m_editedText = textBetween(whole, 0, whole->characterCount() - 1);
    }
    return *m_editedText;
}

void NoteTextEdit::setText(const QString &text)
{
    m_setText = text;
    m_fillAtShow = m_fillsAtFirstShow && !m_shownOnce && !text.isEmpty();
    fill(m_fillAtShow ? QString() : text);
}

void NoteTextEdit::fill(const QString &text)
{
    m_restFrom = -1;
    // Until the area has its size, nothing says what a screenful is; a screen reader gets all.
    const bool lazily = m_shownOnce && !QAccessible::isActive();
    QTextDocument *filled = QPlainTextEdit::document();
    // As setPlainText does: nothing of this is a step the user could undo.
    filled->setUndoRedoEnabled(false);
    QPlainTextEdit::setPlainText(QString());
    QTextCursor cursor(filled);
    cursor.beginEditBlock();
    const Stop stop = insertShown(cursor, text, 0, false,
                                  lazily ? screenfulLength() : std::numeric_limits<qsizetype>::max());
    cursor.endEditBlock();
    filled->setUndoRedoEnabled(true);
    QPlainTextEdit::moveCursor(QTextCursor::Start);
    filled->setModified(false);
    // The rest waits in the text as it was set, which the area keeps anyway.
    if (stop.at < text.size()) {
        m_restFrom = stop.at;
        m_restGoesOnWithLine = stop.goesOnWithLine;
        m_filledFor = viewport()->size();
    }
}

qsizetype NoteTextEdit::screenfulLength() const
{
    // Every line of the area holds at most one character for each pixel of its width, and
    // every block takes a line at the least; twice that is a screenful with room to spare.
    const int lines = viewport()->height() / std::max(1, fontMetrics().lineSpacing()) + 2;
    return std::max<qsizetype>(longestBlock, 2 * qsizetype(lines) * std::max(1, viewport()->width()));
}

void NoteTextEdit::completeFilling()
{
    if (m_restFrom < 0)
        return;
    const qsizetype from = std::exchange(m_restFrom, -1);
    QTextDocument *filled = QPlainTextEdit::document();
    const bool modified = filled->isModified();
    // Numbers, not a cursor: a cursor would move along with the insertion.
    const int anchor = QPlainTextEdit::textCursor().anchor();
    const int position = QPlainTextEdit::textCursor().position();
    const int scrolled = verticalScrollBar()->value();
    // The text was there all along as far as anyone listening knows: nothing changed.
    const QSignalBlocker quiet(this);
    filled->setUndoRedoEnabled(false);
    QTextCursor cursor(filled);
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    insertShown(cursor, m_setText, from, m_restGoesOnWithLine);
    cursor.endEditBlock();
    filled->setUndoRedoEnabled(true);
    // A cursor at the end of the part filled has moved on with the insertion; it goes back.
    QTextCursor after(filled);
    after.setPosition(anchor);
    after.setPosition(position, QTextCursor::KeepAnchor);
    QPlainTextEdit::setTextCursor(after);
    verticalScrollBar()->setValue(scrolled);
    filled->setModified(modified);
}

QTextDocument *NoteTextEdit::document() const
{
    // Filling in the rest changes nothing anyone can tell from the text.
    const_cast<NoteTextEdit *>(this)->completeFilling();
    return QPlainTextEdit::document();
}

QTextCursor NoteTextEdit::textCursor() const
{
    const_cast<NoteTextEdit *>(this)->completeFilling();
    return QPlainTextEdit::textCursor();
}

QString NoteTextEdit::toPlainText() const
{
    const_cast<NoteTextEdit *>(this)->completeFilling();
    return QPlainTextEdit::toPlainText();
}

void NoteTextEdit::moveCursor(QTextCursor::MoveOperation operation, QTextCursor::MoveMode mode)
{
    completeFilling();
    QPlainTextEdit::moveCursor(operation, mode);
}

void NoteTextEdit::selectAll()
{
    completeFilling();
    QPlainTextEdit::selectAll();
}

void NoteTextEdit::setFillsAtFirstShow(bool fills)
{
    m_fillsAtFirstShow = fills;
}

bool NoteTextEdit::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::ContextMenu:
    // A smaller font would show more lines than were filled for.
    case QEvent::FontChange:
        completeFilling();
        break;
    default:
        break;
    }
    return QPlainTextEdit::event(event);
}

bool NoteTextEdit::viewportEvent(QEvent *event)
{
    // A click or a drop may land anywhere, and the wheel or a drag may scroll past the part filled.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::DragEnter:
    case QEvent::Drop:
    case QEvent::ContextMenu:
        completeFilling();
        break;
    default:
        break;
    }
    return QPlainTextEdit::viewportEvent(event);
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

void NoteTextEdit::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    // Grown past the screenful it was filled for, the area could show the end of the part filled.
    if (isFillingLazily()
        && (viewport()->width() > m_filledFor.width() || viewport()->height() > m_filledFor.height()))
        completeFilling();
}

void NoteTextEdit::focusInEvent(QFocusEvent *event)
{
    // A screen reader started after the text was set reads from the whole document.
    if (QAccessible::isActive())
        completeFilling();
    QPlainTextEdit::focusInEvent(event);
}

void NoteTextEdit::keyPressEvent(QKeyEvent *event)
{
    if (!isReadOnly() && deleteAcrossSeam(event)) {
        event->accept();
        return;
    }
    // Return inside a block that goes on with a line would give the new block that mark, and
    // so no line break.
    if (!isReadOnly() && event->matches(QKeySequence::InsertParagraphSeparator)) {
        QTextCursor cursor = textCursor();
        if (goesOn(QPlainTextEdit::document()->findBlock(cursor.selectionStart()))) {
            QTextBlockFormat lineStart = cursor.blockFormat();
            lineStart.clearProperty(goesOnWithLine);
            cursor.beginEditBlock();
            cursor.removeSelectedText();
            cursor.insertBlock(lineStart);
            cursor.endEditBlock();
            setTextCursor(cursor);
            ensureCursorVisible();
            event->accept();
            return;
        }
    }
    // The text area would start a new line for U+2029 and drop U+FDD0 and U+FDD1 unseen.
    const bool shortcut = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    if (!isReadOnly() && !shortcut && holdsAnyApart(event->text())) {
        insertAtCursor(event->text());
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

bool NoteTextEdit::deleteAcrossSeam(QKeyEvent *event)
{
    // The keys the text area itself takes for one character back and one forward.
    const bool back = event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier);
    const bool forward = event->matches(QKeySequence::Delete);
    const bool wordBack = event->matches(QKeySequence::DeleteStartOfWord);
    const bool wordForward = event->matches(QKeySequence::DeleteEndOfWord);
    if (!back && !forward && !wordBack && !wordForward)
        return false;
    const QTextCursor cursor = textCursor();
    if (cursor.hasSelection())
        return false;
    if (wordBack || wordForward) {
        // The seam alone would go: the key takes the word on its far side, as with no seam.
        QTextCursor across = cursor;
        if (wordBack && cursor.positionInBlock() == 0 && goesOn(cursor.block()))
            across.setPosition(cursor.position() - 1);
        else if (wordForward && cursor.atBlockEnd() && goesOn(cursor.block().next()))
            across.setPosition(cursor.position() + 1);
        else
            return false;
        setTextCursor(across);
        QPlainTextEdit::keyPressEvent(event);
        return true;
    }
    // Taking the seam away would change nothing in the text: the key takes the character the
    // user sees beside the cursor, on the far side of every seam in between.
    QTextCursor at = cursor;
    if (back) {
        if (cursor.positionInBlock() != 0 || !goesOn(cursor.block()))
            return false;
        while (at.positionInBlock() == 0 && goesOn(at.block()))
            at.setPosition(at.position() - 1);
        at.deletePreviousChar();
    } else {
        auto seamFollows = [](const QTextCursor &c) { return c.atBlockEnd() && goesOn(c.block().next()); };
        if (!seamFollows(cursor))
            return false;
        while (seamFollows(at))
            at.setPosition(at.position() + 1);
        at.deleteChar();
    }
    ensureCursorVisible();
    return true;
}

void NoteTextEdit::inputMethodEvent(QInputMethodEvent *event)
{
    const QString &committed = event->commitString();
    if (isReadOnly() || (!holdsAnyApart(committed) && !committed.contains(u'\n') && !committed.contains(u'\r')
                         && committed.size() < longestBlock)) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    // The committed text goes in here, in the place the input method names; what it is still
    // composing goes on as usual.
    QTextCursor cursor = textCursor();
    QTextDocument *whole = QPlainTextEdit::document();
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    if (event->replacementLength() > 0) {
        const int from = cursor.position() + event->replacementStart();
        cursor.setPosition(std::clamp(from, 0, whole->characterCount() - 1));
        cursor.setPosition(std::clamp(from + event->replacementLength(), 0, whole->characterCount() - 1),
                           QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
    }
    insertShown(cursor, committed, 0, false);
    cursor.endEditBlock();
    setTextCursor(cursor);
    QInputMethodEvent composing(event->preeditString(), event->attributes());
    QPlainTextEdit::inputMethodEvent(&composing);
    ensureCursorVisible();
}

void NoteTextEdit::insertFromMimeData(const QMimeData *source)
{
    // All text comes in through one door, which knows held characters, line breaks and long lines.
    if (isReadOnly() || !source->hasText()) {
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
    insertShown(cursor, text, 0, false);
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

bool NoteTextEdit::isEdited() const
{
    return QPlainTextEdit::document()->isModified();
}
