#pragma once

#include <QBasicTimer>
#include <QPlainTextEdit>

#include <optional>
#include <vector>

class QMimeData;

// A note's text area: multi-line, borderless, wrapping at its width, no scroll bars. Its text
// uses CR LF line breaks, and a text that was set and not edited since reads back exactly as
// it was set, whatever line breaks it held.
//
// The text document keeps U+FDD0, U+FDD1 and U+2029 for its own frame and paragraph marks:
// given one, it would start a new line. So these characters, wherever they come from (the
// note's file, typing, an input method, a paste or a drop), are held in the area as the
// stand-in U+FFFD marked with the character they stand for, and the text reads back with the
// character itself. U+FFFD arriving in a text is held the same way, so a plain U+FFFD is never
// taken for a stand-in.
//
// The text area lays out a whole line at once, so a line longer than a few thousand characters
// is held as several blocks, each after the first marked as going on with the line before it;
// the text reads back, copies and drags with no break there.
//
// A long text set into a shown area goes into the document a screenful first; the rest follows
// before anything could see or change past it (a key, a click, the wheel, a drop, a menu, a
// screen reader, or a call below that hands out the document or its cursor). While the area
// has the keyboard, the rest goes in a step at a time whenever the program is idle, so that
// the first key finds it there.
class NoteTextEdit final : public QPlainTextEdit
{
    Q_OBJECT

public:
    explicit NoteTextEdit(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);

    // True once the user changed the text since it was last set.
    bool isEdited() const;

    // With this set, a text set before the first show goes into the text area only at that
    // show, when the area has its real width, so that it is laid out once, at the width it is
    // seen at. text() answers at once all the same. Only for a text area that is shown before
    // anything paints it or reads its document: a note's.
    void setFillsAtFirstShow(bool fills);

    // True while part of a set text still waits outside the document.
    bool isFillingLazily() const { return m_restFrom >= 0; }

    // These hand out the whole text: they hide QPlainTextEdit's own, which would see only the
    // part filled so far.
    QTextDocument *document() const;
    QTextCursor textCursor() const;
    QString toPlainText() const;
    void moveCursor(QTextCursor::MoveOperation operation, QTextCursor::MoveMode mode = QTextCursor::MoveAnchor);
    void selectAll();

    // The most characters one line of the text puts into one block of the document. A key
    // lays its block out again: about 3 ms for this many characters, 4.5 ms for twice as many.
    static constexpr int longestBlock = 4096;

protected:
    bool event(QEvent *event) override;
    bool viewportEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void timerEvent(QTimerEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;

private:
    void fill(const QString &text);
    // Puts the rest of a lazily filled text into the document, as if it had been there all along.
    void completeFilling();
    // Puts up to about this many more characters of it in.
    void fillMore(qsizetype budget);
    // Keeps the text of each block up to date with a change of the document.
    void blocksChanged(int position, int removed, int added);
    // The number of characters that fill the visible area generously, at the least.
    qsizetype screenfulLength() const;
    // Inserts at the cursor, replacing the selection, as one step to undo.
    void insertAtCursor(const QString &text);
    // Backspace and Delete (a character or a word) at the seam between two blocks of one line
    // take what they would take with no seam there.
    bool deleteAcrossSeam(QKeyEvent *event);

    QString m_setText;
    // The text read back from the document, until the document next changes.
    mutable std::optional<QString> m_editedText;
    // Each block's share of that text, from the first reading after an edit on: a change then
    // costs its own blocks, and reading the text a copy.
    mutable std::optional<std::vector<QString>> m_blockTexts;
    QBasicTimer m_fillTimer;
    // Where the part of m_setText not yet in the document begins (-1: none).
    qsizetype m_restFrom = -1;
    bool m_restGoesOnWithLine = false;
    QSize m_filledFor;
    bool m_fillsAtFirstShow = false;
    bool m_shownOnce = false;
    // A text waits in m_setText for the first show (see setFillsAtFirstShow).
    bool m_fillAtShow = false;
};
