#pragma once

class QTextBrowser;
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

// Lists the links on a text browser's page as objects of their own, each with the role of a
// link, its words as its name, its target as its value and a press that follows it as a click
// does. Qt's AT-SPI bridge carries no hypertext, so a reader would otherwise find only the
// page's text, with nothing in it to follow.
void exposeLinks(QTextBrowser *browser);

} // namespace Accessibility
