#include "notes/notetextedit.h"

namespace {
const QString crLf = QStringLiteral("\r\n");
}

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
    QString shown = text;
    shown.replace(crLf, QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    setPlainText(shown);
    document()->setModified(false);
}

bool NoteTextEdit::isEdited() const
{
    return document()->isModified();
}
