#include "widgets/returnkeyfilter.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>

ReturnKeyFilter::ReturnKeyFilter(QObject *parent) : QObject(parent) { }

void ReturnKeyFilter::installOnApplication()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || app->findChild<ReturnKeyFilter *>(QString(), Qt::FindDirectChildrenOnly))
        return;
    app->installEventFilter(new ReturnKeyFilter(app));
}

bool ReturnKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    // The key came to the button that holds its window's keyboard focus, not passed up to it.
    auto *button = qobject_cast<QPushButton *>(watched);
    if (!button || button->window()->focusWidget() != button || !button->isEnabled())
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return false;
    if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    // A held key presses once: a repeat must not run Delete on the note that comes next.
    if (!key->isAutoRepeat())
        button->animateClick();
    return true;
}
