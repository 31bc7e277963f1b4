#pragma once

#include <QFileSystemWatcher>
#include <QObject>
#include <QStringList>
#include <QTimer>

// Watches the notes folder (the working folder) for other programs' changes to the note files,
// the colour file and the sync programs' conflict copies, and says so once they have settled:
// a sync client may still be writing a file when the first change is seen, so nothing is
// reported until the folder has been quiet for a while and those files look the same twice.
class NotesFolderWatch final : public QObject
{
    Q_OBJECT

public:
    // How long the folder must be quiet, and how often it is looked at when the system cannot
    // watch it (the folder was removed, or the system's watches ran out).
    static constexpr int settleMs = 300;
    static constexpr int lookEveryMs = 2000;

    // otherFiles: names beside the note files that are watched too (the colour file).
    explicit NotesFolderWatch(const QStringList &otherFiles, QObject *parent = nullptr);

    // True while every watch is in place and no looking at intervals is needed.
    bool isWatching() const { return !m_look.isActive(); }

signals:
    void changed();

private:
    bool matters(const QString &name) const;
    void noticed();
    void settle();
    // Watches the folder and each of its files that exists again: a file replaced by rename
    // keeps the watch on the old one, and a file made since has none yet.
    void rewatch();
    // The names, sizes and times of the files that matter, to tell a change and a file that
    // is still being written.
    QStringList lookAtFiles() const;

    QStringList m_otherFiles;
    QFileSystemWatcher m_watcher;
    QTimer m_settle;
    QTimer m_look;
    QStringList m_lastLook;
    QStringList m_reported;
    bool m_pending = false;
};
