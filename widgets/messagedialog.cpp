#include "widgets/messagedialog.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

#include <algorithm>

namespace {

// A question asks for no close box: a titled dialog without a close button and without the
// system menu leaves the close function out of the hints the window manager reads.
Qt::WindowFlags flagsFor(MessageDialog::Kind kind)
{
    const Qt::WindowFlags dialog = Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint;
    if (kind == MessageDialog::Kind::Question)
        return dialog | Qt::CustomizeWindowHint;
    return dialog | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
}

} // namespace

MessageDialog::MessageDialog(Kind kind, const QString &title, const QString &text, QWidget *parent)
    : QDialog(parent, flagsFor(kind)), m_kind(kind)
{
    setObjectName(QStringLiteral("messageBox"));
    setWindowTitle(title);
    setAccessibleName(title);
    // Read out with the title when the box appears, before the buttons.
    setAccessibleDescription(text);
    setModal(true);

    auto *icon = new QLabel(this);
    icon->setObjectName(QStringLiteral("messageIcon"));
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    const QStyle::StandardPixmap picture =
        kind == Kind::Question ? QStyle::SP_MessageBoxQuestion : QStyle::SP_MessageBoxInformation;
    icon->setPixmap(style()->standardIcon(picture, nullptr, this).pixmap(iconSize, iconSize));
    icon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    icon->setAccessibleName(kind == Kind::Question ? QStringLiteral("Question") : QStringLiteral("Information"));

    m_text = new QLabel(text, this);
    m_text->setObjectName(QStringLiteral("messageText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    m_text->setWordWrap(false);

    m_buttons = new QDialogButtonBox(kind == Kind::Question ? QDialogButtonBox::Yes | QDialogButtonBox::No
                                                            : QDialogButtonBox::Ok,
                                     this);
    m_buttons->setObjectName(QStringLiteral("messageButtons"));
    m_buttons->setCenterButtons(style()->styleHint(QStyle::SH_MessageBox_CenterButtons, nullptr, this));
    connect(m_buttons, &QDialogButtonBox::clicked, this, &MessageDialog::answerWith);

    auto *grid = new QGridLayout(this);
    grid->addWidget(icon, 0, 0, Qt::AlignTop);
    grid->addItem(new QSpacerItem(7, 1, QSizePolicy::Fixed, QSizePolicy::Fixed), 0, 1);
    // The text takes its own height, centred beside the icon, however tall the icon is.
    grid->addWidget(m_text, 0, 2, Qt::AlignVCenter);
    grid->addWidget(m_buttons, 1, 0, 1, 3);
    grid->setSizeConstraint(QLayout::SetFixedSize);

    // Yes is the default and holds the keyboard, so Return answers Yes until Tab moves on.
    QPushButton *first = m_buttons->button(kind == Kind::Question ? QDialogButtonBox::Yes : QDialogButtonBox::Ok);
    first->setDefault(true);
    first->setFocus(Qt::OtherFocusReason);

    fitTextToScreen();
}

void MessageDialog::reject()
{
    // Escape and the close request reject a dialog; a question has no answer for them.
    if (m_kind == Kind::Question)
        return;
    m_answer = QDialogButtonBox::Ok;
    QDialog::reject();
}

void MessageDialog::keyPressEvent(QKeyEvent *event)
{
    // A button's underlined letter answers with that button, with or without Alt.
    const Qt::KeyboardModifiers held = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    if (held == Qt::NoModifier && !event->isAutoRepeat()) {
        for (QAbstractButton *button : m_buttons->buttons()) {
            const QKeySequence mnemonic = QKeySequence::mnemonic(button->text());
            if (!mnemonic.isEmpty() && mnemonic[0].key() == Qt::Key(event->key())) {
                button->animateClick();
                return;
            }
        }
    }
    QDialog::keyPressEvent(event);
}

void MessageDialog::answerWith(QAbstractButton *button)
{
    m_answer = m_buttons->standardButton(button);
    accept();
}

void MessageDialog::fitTextToScreen()
{
    // Wrapped only when one line would be wider than the screen the box appears on.
    const QScreen *shownOn = screen();
    if (!shownOn)
        return;
    const int room = shownOn->availableGeometry().width();
    const int wanted = sizeHint().width();
    if (wanted <= room)
        return;
    const int besideText = wanted - m_text->sizeHint().width();
    m_text->setWordWrap(true);
    m_text->setFixedWidth(std::max(room - besideText, 1));
}
