#pragma once

class QWidget;

// What screen readers and other assistive technology see of the program's windows.
namespace Accessibility {

// Leaves a widget that only keeps the program's state, and is never shown, out of the
// accessible tree: its parent does not list it, and it carries no name, text or value, so
// its changes reach no screen reader either. Call it before the window is first shown.
void keepFromScreenReaders(QWidget *widget);

} // namespace Accessibility
