#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

// A file's bytes as a test sees them; "<missing>" when there is no such file.
inline QByteArray fileBytes(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Puts a file with exactly these bytes in place, as a user's earlier run would have left it.
inline void putFile(const QString &name, const QByteArray &bytes)
{
    QFile file(name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// A file's bytes written as UTF-8 behind the byte-order mark, as the program writes a text
// that Windows-1252 cannot hold.
inline QByteArray marked(const QByteArray &utf8)
{
    return QByteArray("\xef\xbb\xbf") + utf8;
}

// Runs a test inside a fresh, empty working directory, like a user's notes folder.
class WorkingFolder final
{
public:
    WorkingFolder() : m_previous(QDir::currentPath()) { QDir::setCurrent(m_dir.path()); }
    ~WorkingFolder() { QDir::setCurrent(m_previous); }
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};
