#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Whole-file reads and writes of the program's small text files. A file is opened and closed
// within one call; nothing stays open between two events.
namespace TextFile {

// The whole content, or nothing when the file is missing or cannot be read.
std::optional<QByteArray> read(const QString &path);

// Replaces the file's content without ever leaving half of it behind: the bytes go to a
// temporary file in the same folder, reach the disk, and then take the file's place, keeping
// its permissions. A file the user may not write is left as it is and the write fails.
// On failure, *error (when given) says why in words a user understands.
bool writeAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// Removes the file; a missing file, or one that cannot be removed, is left alone.
bool remove(const QString &path);

// True when the file exists and its permission bits let this user write it. Unlike access(),
// this also holds for root, who may write anything: a file marked read-only stays read-only.
bool isWritableByPermissions(const QString &path);

} // namespace TextFile
