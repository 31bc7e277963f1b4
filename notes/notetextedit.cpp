#include "notes/notetextedit.h"

#include "io/linebreaks.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimerEvent>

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
// How many characters of a text's rest go in at each idle moment while its area has the keyboard.
constexpr qsizetype idleFillStep = 256 * 1024;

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

// Appends the note's text of the fragment's characters between two document positions: stand-ins
// as the characters they hold, a soft line break (Shift+Enter) as CR LF. The document's own
// conversion to plain text would turn held characters into line breaks and no-break spaces
// into blanks. A letter typed next to a stand-in may take its format too, but only a U+FFFD is
// read as a stand-in, and a U+FFFD that comes in is always inserted marked with itself.
void appendFragment(QString &text, const QTextFragment &fragment, int from, int to)
{
    const int start = std::max(from, fragment.position());
    const int stop = std::min(to, fragment.position() + fragment.length());
    if (stop <= start)
        return;
    const QString characters = fragment.text();
    const QVariant held = fragment.charFormat().property(heldCharacter);
    const QChar *chars = characters.constData() + (start - fragment.position());
    const qsizetype size = stop - start;
    qsizetype run = 0;
    for (qsizetype at = 0; at < size; ++at) {
        const QChar c = chars[at];
        if (c != QChar::LineSeparator && !(c == standIn && held.isValid()))
            continue;
        text.append(chars + run, at - run);
        run = at + 1;
        if (c == QChar::LineSeparator)
            text.append(QLatin1String("\r\n"));
        else
            text.append(QChar(char16_t(held.toInt())));
    }
    text.append(chars + run, size - run);
}

// The text between two document positions: blocks joined with CR LF unless the second goes on
// with the line of the first, fragment by fragment as above. Each block separator is the
// document position just before its block.
QString textBetween(const QTextDocument *document, int from, int to)
{
    to = std::min(to, document->characterCount() - 1);
    QString text;
    text.reserve(std::max(0, to - from) + 16);
    for (QTextBlock block = document->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        const int separator = block.position() - 1;
        if (separator >= from && separator < to && !goesOn(block))
            text.append(QLatin1String("\r\n"));
        for (QTextBlock::iterator fragment = block.begin(); !fragment.atEnd(); ++fragment)
            appendFragment(text, fragment.fragment(), from, to);
    }
    return text;
}

// A block's share of the note's text: the line break before it, if any, and its characters.
QString textOfBlock(const QTextBlock &block)
{
    return textBetween(block.document(), std::max(0, block.position() - 1), block.position() + block.length() - 1);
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
    connect(QPlainTextEdit::document(), &QTextDocument::contentsChange, this, &NoteTextEdit::blocksChanged);
    connect(QPlainTextEdit::document(), &QTextDocument::contentsChanged, this, [this] { m_editedText.reset(); });
}

QString NoteTextEdit::text() const
{
    if (!isEdited())
        return m_setText;
    // Every character the user typed is kept (plain text would turn no-break spaces into
    // blanks). An unpaired surrogate stays as it is here; the file gets U+FFFD for it.
    // Saving and the recovery records may each ask for it before the next change.
    if (m_editedText)
        return *m_editedText;
    const QTextDocument *whole = document();
    if (m_blockTexts && qsizetype(m_blockTexts->size()) != whole->blockCount())
        m_blockTexts.reset();
    if (!m_blockTexts) {
        std::vector<QString> texts;
        texts.reserve(std::size_t(whole->blockCount()));
        for (QTextBlock block = whole->firstBlock(); block.isValid(); block = block.next())
            texts.push_back(textOfBlock(block));
        m_blockTexts = std::move(texts);
    }
    qsizetype size = 0;
    for (const QString &part : *m_blockTexts)
        size += part.size();
    QString text;
    text.reserve(size);
    for (const QString &part : *m_blockTexts)
        text.append(part);
    m_editedText = std::move(text);
    return *m_editedText;
}

void NoteTextEdit::blocksChanged(int position, int removed, int added)
{
    Q_UNUSED(removed);
    m_editedText.reset();
    if (!m_blockTexts)
        return;
    // The blocks from the one the change starts in to the one it ends in replace as many
    // blocks as they are, less the blocks the change added; the rest keep their texts.
    std::vector<QString> &texts = *m_blockTexts;
    const QTextDocument *whole = QPlainTextEdit::document();
    const int last = whole->characterCount() - 1;
    const QTextBlock first = whole->findBlock(std::clamp(position, 0, last));
    const QTextBlock end = whole->findBlock(std::clamp(position + added, 0, last));
    const qsizetype from = first.blockNumber();
    const qsizetype now = qsizetype(end.blockNumber()) - from + 1;
    const qsizetype before = now - (whole->blockCount() - qsizetype(texts.size()));
    if (!first.isValid() || !end.isValid() || now < 1 || before < 1 || from + before > qsizetype(texts.size())) {
        m_blockTexts.reset();
        return;
    }
    std::vector<QString> changed;
    changed.reserve(std::size_t(now));
    for (QTextBlock block = first;; block = block.next()) {
        changed.push_back(textOfBlock(block));
        if (block == end)
            break;
    }
    const auto at = texts.begin() + from;
    const qsizetype common = std::min(before, now);
    std::move(changed.begin(), changed.begin() + common, at);
    if (before > now)
        texts.erase(at + common, at + before);
    else
        texts.insert(at + common, std::make_move_iterator(changed.begin() + common), std::make_move_iterator(changed.end()));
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
    m_fillTimer.stop();
    // Until the area has its size, nothing says what a screenful is; a screen reader gets all.
    const bool lazily = m_shownOnce && !QAccessible::isActive();
    QTextDocument *filled = QPlainTextEdit::document();
    Stop stop{};
    {
        // The document counts as changed until the fill is over: a change told meanwhile would
        // look like typing, and the note's window would report the text it was given as typed.
        // The one change there is, the new text, is told once the document is settled.
        const QSignalBlocker quiet(this);
        // As setPlainText does: nothing of this is a step the user could undo.
        filled->setUndoRedoEnabled(false);
        QPlainTextEdit::setPlainText(QString());
        // The area's own cursor is set aside while the text goes in. Left in the document, it
        // would be carried along to the end of the text, and bringing it back to the start
        // would first find the place it left there to repaint it, which lays out lines far
        // below the screenful the area shows.
        QPlainTextEdit::setTextCursor(QTextCursor());
        QTextCursor cursor(filled);
        cursor.beginEditBlock();
        stop = insertShown(cursor, text, 0, false, lazily ? screenfulLength() : std::numeric_limits<qsizetype>::max());
        cursor.endEditBlock();
        filled->setUndoRedoEnabled(true);
        QPlainTextEdit::setTextCursor(QTextCursor(filled));
        filled->setModified(false);
    }
    emit textChanged();
    m_blockTexts.reset();
    m_editedText.reset();
    // The rest waits in the text as it was set, which the area keeps anyway.
    if (stop.at < text.size()) {
        m_restFrom = stop.at;
        m_restGoesOnWithLine = stop.goesOnWithLine;
        m_filledFor = viewport()->size();
        if (hasFocus())
            m_fillTimer.start(0, this);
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
    fillMore(std::numeric_limits<qsizetype>::max());
}

void NoteTextEdit::fillMore(qsizetype budget)
{
    if (m_restFrom < 0)
        return;
    // Nothing asks for the rest while it goes in.
    const qsizetype from = std::exchange(m_restFrom, -1);
    QTextDocument *filled = QPlainTextEdit::document();
    const bool modified = filled->isModified();
    // Numbers, not a cursor: a cursor would move along with the insertion.
    const int anchor = QPlainTextEdit::textCursor().anchor();
    const int position = QPlainTextEdit::textCursor().position();
    const int scrolled = verticalScrollBar()->value();
    // The text was there all along as far as anyone listening knows: nothing changed. Nothing
    // was typed yet either (a key puts all of the rest in first), so no step to undo is lost.
    const QSignalBlocker quiet(this);
    filled->setUndoRedoEnabled(false);
    QTextCursor cursor(filled);
    cursor.movePosition(QTextCursor::End);
    cursor.beginEditBlock();
    const Stop stop = insertShown(cursor, m_setText, from, m_restGoesOnWithLine, budget);
    cursor.endEditBlock();
    filled->setUndoRedoEnabled(true);
    // A cursor at the end of the part filled has moved on with the insertion; it goes back.
    QTextCursor after(filled);
    after.setPosition(anchor);
    after.setPosition(position, QTextCursor::KeepAnchor);
    QPlainTextEdit::setTextCursor(after);
    verticalScrollBar()->setValue(scrolled);
    filled->setModified(modified);
    if (stop.at < m_setText.size()) {
        m_restFrom = stop.at;
        m_restGoesOnWithLine = stop.goesOnWithLine;
    } else {
        m_fillTimer.stop();
    }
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
    // The keyboard is here: the rest goes in while the program waits for the first key.
    if (isFillingLazily())
        m_fillTimer.start(0, this);
    QPlainTextEdit::focusInEvent(event);
}

void NoteTextEdit::focusOutEvent(QFocusEvent *event)
{
    // A note nobody types into keeps only its screenful.
    m_fillTimer.stop();
    QPlainTextEdit::focusOutEvent(event);
}

void NoteTextEdit::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_fillTimer.timerId()) {
        QPlainTextEdit::timerEvent(event);
        return;
    }
    // A step takes a few milliseconds, so a key pressed meanwhile waits no longer than that.
    fillMore(idleFillStep);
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
