#pragma once

#include <QPlainTextEdit>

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

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;

private:
    void fill(const QString &text);
    // Inserts at the cursor, replacing the selection, as one step to undo.
    void insertAtCursor(const QString &text);

    QString m_setText;
    bool m_fillsAtFirstShow = false;
    bool m_shownOnce = false;
    // A text waits in m_setText for the first show (see setFillsAtFirstShow).
    bool m_fillAtShow = false;
};
