// Linked into every QtTest program: the program's state (its recovery records) goes to a
// fresh folder of the test process's own, never to the user's ~/.local/state, and so does the
// trash that deleted notes go to, never the user's ~/.local/share/Trash; the folder goes when
// the process ends.
#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

class PrivateState final
{
public:
    PrivateState() : m_owner(::getpid())
    {
        if (!m_dir.isValid())
            qFatal("cannot make a private state folder: %s", qPrintable(m_dir.errorString()));
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_dir.path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/data")));
    }
    ~PrivateState()
    {
        // A child forked by a test ends without taking its parent's folder with it.
        if (::getpid() != m_owner)
            m_dir.setAutoRemove(false);
    }

private:
    QTemporaryDir m_dir{QStringLiteral("/tmp/pinlets-test-state-XXXXXX")};
    pid_t m_owner;
};

const PrivateState privateState;

} // namespace
