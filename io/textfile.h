#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <functional>

#include <optional>

// Whole-file reads and writes of the program's small text files. A file is opened and closed
// within one call; nothing stays open between two events. Paths are relative to the working
// folder and may have folder parts ("sub/Note3.TXT"); the working folder's own name is never
// looked at, so a folder whose name is not valid UTF-8 works like any other. Every function
// is plain POSIX underneath and safe to call from any thread.
namespace TextFile {

// Far above any real note; a larger file is neither read nor written over.
constexpr qint64 sizeLimit = 16 * 1024 * 1024;

enum class ReadStatus {
    Read,       // bytes holds the whole file
    Missing,        // no such file
    NotRegularFile, // a directory, device, FIFO or socket, or a link to one: never opened
    Unreadable,     // a regular file the system refused to read, or whose read failed
    TooLarge,       // a regular file larger than the limit it was read with
};

struct ReadResult
{
    ReadStatus status = ReadStatus::Missing;
    QByteArray bytes;

    friend bool operator==(const ReadResult &, const ReadResult &) = default;
};

// Reads a regular file whole, up to limit bytes. Never blocks on a FIFO or device and never
// reads from anything but a regular file.
ReadResult readFile(const QString &path, qint64 limit = sizeLimit);

// At most the first limit bytes of a regular file; a longer file is cut there, not refused.
// Nothing when the file is missing or unreadable.
std::optional<QByteArray> readPrefix(const QString &path, qint64 limit);

// The whole content of a regular file within the size limit, or nothing.
std::optional<QByteArray> read(const QString &path);

// Why a write did not happen.
enum class WriteFailure {
    None,
    ReadOnly,       // the file has no write bit, or the system refuses this user
    NotRegularFile, // the file is, or points to, a directory, device, FIFO or socket
    Unreadable,     // the file's content could not be read, so it is not written over
    TooLarge,       // the file is larger than the size limit, so it is not written over
    System,         // a system call failed; error holds its errno
    ChangedElsewhere, // someone else's text is in the file and has no other file to go to yet
    ChangedWhileSaving, // the file changed while the new bytes were written, and is left as it is
};

// Contextually true when the bytes were written, reached the disk, took the file's place
// and that rename was made durable too.
struct WriteResult
{
    WriteFailure failure = WriteFailure::None;
    int error = 0;

    explicit operator bool() const { return failure == WriteFailure::None; }
};

// Replaces the file's content without ever leaving half of it behind: the bytes go to a
// temporary file in the same folder, are synced, take the file's place by rename, and the
// folder is synced. The file's permission bits (and owner, where the system allows) stay.
// A symbolic link to a regular file keeps the link and replaces the file it points to.
// On any failure the temporary file is removed and the file is left byte for byte as it was.
//
// The temporary file is named ".<name>.pinlets-save-XXXXXX" (six letters or digits) beside
// the file, a name no other program and no user file uses; removeLeftovers() relies on it.
//
// beforeReplacing, when given, runs once the new bytes are synced beside the file and just
// before they take its place, and only then: what it puts on the disk is there before the
// file changes, while its work and the write of the bytes may have gone on side by side. It
// says whether the bytes may take the file's place still: false leaves the file as it is
// (someone else changed it meanwhile), and the write fails as ChangedWhileSaving.
WriteResult writeAtomically(const QString &path, const QByteArray &bytes,
                            const std::function<bool()> &beforeReplacing = {});

// The program's own files, in a folder already opened and checked (see PrivateFolder): name
// is a bare name in it and no symbolic link is followed, so a link put in the file's place is
// replaced by a write, never written through. A new file is the user's alone (0600), and a
// file of another user's there reads as Unreadable.
ReadResult readFileAt(int folder, const QByteArray &name, qint64 limit = sizeLimit);
WriteResult writeAtomicallyAt(int folder, const QByteArray &name, const QByteArray &bytes);
// The same for a file of two parts, written one after the other, so that a large one is not
// copied into one buffer first.
WriteResult writeAtomicallyAt(int folder, const QByteArray &name, QByteArrayView head, QByteArrayView rest);
// Removes the file and syncs the folder; true when it is gone, as a missing file is.
bool removeAt(int folder, const QByteArray &name);
// Gives the file, or folder, a new name in the same folder, never over anything that has it,
// and syncs the folder; false, with both names as they were or a file under both, when it
// cannot.
bool renameAt(int folder, const QByteArray &from, const QByteArray &to);

// Removes every temporary file that an interrupted writeAtomically() left in the folder
// (matching ".*.pinlets-save-XXXXXX" exactly, regular files only) and nothing else, then syncs
// the folder once.
void removeLeftovers(const QString &folder);

// Removes the file and syncs the folder that held it; true once the removal is durable. A
// missing file, or one that cannot be removed, is left alone.
bool remove(const QString &path);
// Removes a file of the working folder by its bare name and syncs the folder, so the name
// stays gone after a crash; true when it is gone, as a missing file is.
bool removeDurably(const QString &name);

// Syncs the folder ("" for the working folder), so that the names last made, renamed or
// removed in it stay after a power cut. Contextually true when that is done, or when the
// folder cannot be synced at all (a file system without folder sync, a folder this user may
// only pass through); error holds the errno otherwise.
WriteResult syncFolder(const QString &folder);

} // namespace TextFile
