#pragma once

#include <QPlainTextEdit>

// A note's text area: multi-line, borderless, wrapping at its width, no scroll bars. Its text
// uses CR LF line breaks, and a text that was set and not edited since reads back exactly as
// it was set, whatever line breaks it held.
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
    // show, when the area has its real width: it is laid out once, not at a width it never
    // shows and then all over again. text() answers at once all the same. Only for a text
    // area that is shown before anything paints it or reads its document: a note's.
    void setFillsAtFirstShow(bool fills);

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_setText;
    bool m_fillsAtFirstShow = false;
    bool m_shownOnce = false;
    // A text waits in m_setText for the first show (see setFillsAtFirstShow).
    bool m_fillAtShow = false;
};
