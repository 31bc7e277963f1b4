#pragma once

#include "notes/noteslots.h"

#include <QWidget>

#include <array>

class QLabel;
class QPlainTextEdit;

// The print window: a window that is never shown, holding the page as it goes to the printer,
// the title and one multi-line box for each note's text. It carries no colours of its own, so
// whatever theme colours the notes stays off the page.
class PrintWindow final : public QWidget
{
    Q_OBJECT

public:
    explicit PrintWindow(QWidget *parent = nullptr);

    // Box 1 to 10. The text keeps its CR LF line breaks; each box starts with one blank.
    QString boxText(int number) const;
    void setBoxText(int number, const QString &text);
    QFont boxFont() const;

    QString titleText() const;
    QFont titleFont() const;

    QPlainTextEdit *box(int number) const;

private:
    QLabel *m_title;
    std::array<QPlainTextEdit *, NoteSlots::count> m_boxes{};
    std::array<QString, NoteSlots::count> m_texts;
};
