#pragma once

#include <QWidget>

class NoteTextEdit;
class QPushButton;

// One note on the screen: a pale yellow pad with no title bar or border at a fixed place, a
// push-pin at its top, a text area and a Delete button.
class NoteWindow final : public QWidget
{
    Q_OBJECT

public:
    explicit NoteWindow(int slot, QWidget *parent = nullptr);

    int slot() const { return m_slot; }

    // Shows the note for the user to type in, as New Pinlet does: it takes the keyboard even
    // when no window of the program holds it, as after the note that held it was deleted.
    void showForTyping();

    QString text() const;
    void setText(const QString &text);

    QColor backColour() const;
    void setBackColour(const QColor &colour);
    QColor textBackColour() const;
    void setTextBackColour(const QColor &colour);

    NoteTextEdit *textEdit() const { return m_text; }
    QPushButton *deleteButton() const { return m_delete; }

signals:
    void deleteClicked(int slot);
    // The user changed the note's text; a text set by the program does not count.
    void textEdited(int slot);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    int m_slot;
    NoteTextEdit *m_text;
    QPushButton *m_delete;
    bool m_showingForTyping = false;
};
