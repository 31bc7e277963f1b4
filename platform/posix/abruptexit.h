#pragma once

#include <functional>

class QObject;

// The last chance to keep the user's data when the process is ended through exit() from inside
// the toolkit, as Qt's xcb backend does when its connection to the display breaks.
namespace AbruptExit {

// Runs save once, at exit(), if the context object still exists then. The windows still exist
// as objects, so save may read their texts and states, but the display may be gone: it must
// not show, hide, paint or ask anything. A later call replaces the save.
void saveOnExit(QObject *context, std::function<void()> save);

} // namespace AbruptExit
