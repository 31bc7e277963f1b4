#pragma once

class QWidget;

// What screen readers and other assistive technology see of the program's windows.
namespace Accessibility {

// Leaves a widget that only keeps the program's state, and is never shown, out of the
// accessible tree: its parent does not list it, and it carries no name, text or value, so
// its changes reach no screen reader either.
void keepFromScreenReaders(QWidget *widget);

// Leaves a label out of the accessible tree whose words the control beside it carries as its
// own name, so that a screen reader says them once, with the control and its state. The label
// stays on the screen as it is.
void leaveWordsToControl(QWidget *label);

// Presents a top-level window made straight from QWidget as a window, as the control window
// and the message boxes are, rather than as the plain area Qt takes such a widget for.
void presentAsWindow(QWidget *window);

} // namespace Accessibility
