#pragma once

#include <QString>

#include <optional>

// The folder that holds the note files. The whole program names its files relative to the
// working folder, so choosing the notes folder means changing into it, once, at the start.
namespace NotesFolder {

// $XDG_DATA_HOME/pinlets, or ~/.local/share/pinlets when XDG_DATA_HOME is unset, empty or
// relative (the base-directory convention ignores a relative one). Nothing when HOME is unset
// or empty too: there is then no data folder of the user's to find. Needs no application
// object.
std::optional<QString> userFolder();

// Makes path the working folder, creating it and any missing parents with mode 0700 first.
// Returns an empty string when it is done, or why it could not be; the working folder is then
// unchanged.
QString enter(const QString &path);

} // namespace NotesFolder
