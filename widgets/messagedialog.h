#pragma once

#include <QDialog>
#include <QDialogButtonBox>

class QLabel;

// The program's message box: an icon, the text as written and either Yes and No or one OK.
// The text keeps to one line, and to its own line breaks, unless it is wider than the screen.
// A question is answered only by one of its buttons: Escape and the window manager's close
// request do nothing, and the window asks for no close box. A notice closes with Escape too.
class MessageDialog final : public QDialog
{
    Q_OBJECT

public:
    enum class Kind { Question, Information };

    MessageDialog(Kind kind, const QString &title, const QString &text, QWidget *parent = nullptr);

    // The button that answered: Yes, No or Ok; NoButton while unanswered.
    QDialogButtonBox::StandardButton answer() const { return m_answer; }

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void answerWith(QAbstractButton *button);
    void fitTextToScreen();

    Kind m_kind;
    QLabel *m_text;
    QDialogButtonBox *m_buttons;
    QDialogButtonBox::StandardButton m_answer = QDialogButtonBox::NoButton;
};
