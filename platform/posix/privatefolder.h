#pragma once

#include <QByteArray>
#include <QString>

// A folder that holds the program's own state (the lock, the hand-over socket, the recovery
// records): the user's alone. It is never a symbolic link, always owned by this user and open
// to nobody else (0700), and whoever holds one reaches the files in it through its descriptor,
// so nothing another program puts at its path can redirect a write.
class PrivateFolder final
{
public:
    PrivateFolder() = default;
    PrivateFolder(PrivateFolder &&other) noexcept;
    PrivateFolder &operator=(PrivateFolder &&other) noexcept;
    PrivateFolder(const PrivateFolder &) = delete;
    PrivateFolder &operator=(const PrivateFolder &) = delete;
    ~PrivateFolder();

    // Opens the folder at an absolute path, making it and any missing parent (0700, each made
    // durable in its own parent) first. Parents that exist are used as they are; the folder
    // itself, and its parent when anyone else could write there, are checked.
    static PrivateFolder open(const QByteArray &absolutePath);

    // No folder, and why: for a place the environment does not give.
    static PrivateFolder unavailable(QString problem);

    // A folder inside this one, made when it is missing and checked as above.
    PrivateFolder child(const QByteArray &name) const;

    // A folder of the working folder that is already there, checked as above but never made
    // nor changed: for taking over what an earlier version left.
    static PrivateFolder existingInWorkingFolder(const QByteArray &name);
    // The same inside this folder.
    PrivateFolder existingChild(const QByteArray &name) const;

    bool isValid() const { return m_fd >= 0; }
    // Open as long as this object lives; the files in it are reached through it.
    int descriptor() const { return m_fd; }
    QByteArray nativePath() const { return m_path; }
    // The path as the user reads it, for messages.
    QString path() const;
    // Why the folder cannot be used, in words a user understands (it belongs to another user,
    // it is a symbolic link, the system's own reason); empty when it can.
    QString problem() const { return m_problem; }

    // The names in the folder, "." and ".." left out.
    QList<QByteArray> names() const;
    // True when name is a regular file of this user's, looked at without following a link.
    bool holdsOwnFile(const QByteArray &name) const;
    // Removes the folder child, opened from this one, when it is empty and its name still
    // leads to it, and makes that durable.
    bool removeEmptyChild(const PrivateFolder &child) const;
    // The same for a folder opened by existingInWorkingFolder().
    static bool removeEmptyFromWorkingFolder(const PrivateFolder &child);

private:
    PrivateFolder(int fd, QByteArray path) : m_fd(fd), m_path(std::move(path)) {}
    static PrivateFolder refused(QByteArray path, QString problem);
    static bool removeEmptyAt(int parent, const PrivateFolder &child);
    enum class Making { MakeAndClose, UseAsItIs };
    static PrivateFolder openIn(int parent, const QByteArray &parentPath, const QByteArray &name,
                                Making making = Making::MakeAndClose);

    int m_fd = -1;
    QByteArray m_path;
    QString m_problem;
};
