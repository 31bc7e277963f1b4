#include "notes/notetextedit.h"

namespace {
const QString crLf = QStringLiteral("\r\n");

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
    // The raw text keeps every character the user typed (plain text would turn no-break
    // spaces into blanks); its paragraph and line separators become CR LF.
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, crLf);
    text.replace(QChar::LineSeparator, crLf);
    return text;
}

void NoteTextEdit::setText(const QString &text)
{
    m_setText = text;
    m_fillAtShow = m_fillsAtFirstShow && !m_shownOnce && !text.isEmpty();
    setPlainText(m_fillAtShow ? QString() : withLineFeeds(text));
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
        setPlainText(withLineFeeds(m_setText));
        document()->setModified(false);
    }
    QPlainTextEdit::showEvent(event);
}

bool NoteTextEdit::isEdited() const
{
    return document()->isModified();
}
