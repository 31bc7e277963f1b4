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

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_setText;
    bool m_shownOnce = false;
    // A text set before the first show goes into the text area at that show (see setText).
    bool m_fillAtShow = false;
};
