#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cerrno>
#include <cstddef>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

// A file descriptor closed when it goes out of scope; AT_FDCWD stands for the working folder
// and is never closed.
class Descriptor final
{
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : m_fd(fd) {}
    Descriptor(Descriptor &&other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor &operator=(Descriptor &&other) noexcept
    {
        if (this != &other) {
            reset();
            m_fd = std::exchange(other.m_fd, -1);
        }
        return *this;
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    ~Descriptor() { reset(); }

    int get() const { return m_fd; }
    bool isValid() const { return m_fd >= 0 || m_fd == AT_FDCWD; }
    // Hands the descriptor over, so that its close can be checked by the caller.
    int release() { return std::exchange(m_fd, -1); }

private:
    void reset()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    int m_fd = -1;
};

// Writes all the bytes, going on after an interrupted or short write; false with the error
// in *error when the file takes no more.
inline bool writeAll(int fd, QByteArrayView bytes, int *error)
{
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t put = ::write(fd, data, static_cast<std::size_t>(left));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            *error = errno;
            return false;
        }
        if (put == 0) {
            *error = ENOSPC;
            return false;
        }
        data += put;
        left -= put;
    }
    return true;
}
