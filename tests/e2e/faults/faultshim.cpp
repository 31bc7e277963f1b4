// An LD_PRELOAD library that makes chosen file-system calls fail, so the end-to-end tests can
// give the real program an I/O error or a full disk on one note file and see what it does.
//
// PINLETS_FAULT holds one or more rules separated by commas, each CALL:ERRNO:NAME
//   CALL   write (also covers pwrite, pwrite64 and writev), fdatasync, fsync, close or rename
//          (also covers renameat, renameat2 and linkat, the calls that give a finished
//          temporary file its name)
//   ERRNO  a name (EIO, ENOSPC, EDQUOT, EROFS, EPERM, EACCES, EINTR, EFBIG) or a number
//   NAME   a piece of the file's name that selects the files hit: "Note1.TXT" hits Note1.TXT
//          and any temporary file named after it, never Note10.TXT. Only files directly in the
//          working folder (the notes folder) are hit, never those in a folder below it, so the
//          program's own records in a hidden folder keep working.
// e.g. PINLETS_FAULT="write:ENOSPC:Note1.TXT,close:EIO:Note12.TXT"
//
// For calls on a descriptor the name is the one /proc/self/fd shows for it; a rename is hit
// when either of its two names matches. A failing close still closes the descriptor, as the
// kernel does when a close reports a delayed write error; a failing write writes nothing.
// Every fault made is written to standard error as "faultshim: CALL NAME -> ERRNO", so a test
// can tell that its fault was really made. A close fault hits only descriptors open for
// writing: reading a note must keep working while its save fails.

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace {

enum class Call { Write, Fdatasync, Fsync, Close, Rename };

struct Rule {
    Call call;
    int error;
    std::string name;
};

struct Errno {
    const char *name;
    int value;
};

constexpr std::array knownErrors{Errno{"EIO", EIO},       Errno{"ENOSPC", ENOSPC}, Errno{"EDQUOT", EDQUOT},
                                 Errno{"EROFS", EROFS},   Errno{"EPERM", EPERM},   Errno{"EACCES", EACCES},
                                 Errno{"EINTR", EINTR},   Errno{"EFBIG", EFBIG}};

bool parseCall(std::string_view word, Call *call)
{
    if (word == "write")
        *call = Call::Write;
    else if (word == "fdatasync")
        *call = Call::Fdatasync;
    else if (word == "fsync")
        *call = Call::Fsync;
    else if (word == "close")
        *call = Call::Close;
    else if (word == "rename")
        *call = Call::Rename;
    else
        return false;
    return true;
}

int parseErrno(const std::string &word)
{
    for (const Errno &known : knownErrors) {
        if (word == known.name)
            return known.value;
    }
    char *end = nullptr;
    const long value = strtol(word.c_str(), &end, 10);
    return (end && *end == '\0' && value > 0) ? int(value) : 0;
}

const char *errnoName(int error)
{
    for (const Errno &known : knownErrors) {
        if (known.value == error)
            return known.name;
    }
    return "errno";
}

using WriteFn = ssize_t (*)(int, const void *, size_t);
using PwriteFn = ssize_t (*)(int, const void *, size_t, off_t);
using WritevFn = ssize_t (*)(int, const struct iovec *, int);
using FdFn = int (*)(int);
using RenameFn = int (*)(const char *, const char *);
using RenameatFn = int (*)(int, const char *, int, const char *);
using Renameat2Fn = int (*)(int, const char *, int, const char *, unsigned int);
using LinkatFn = int (*)(int, const char *, int, const char *, int);

template<typename Fn>
Fn next(const char *symbol)
{
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, symbol));
}

WriteFn realWrite()
{
    static const WriteFn fn = next<WriteFn>("write");
    return fn;
}

// The rules, read once at the first call; a function-local static is safe when a worker thread
// makes that first call.
const std::vector<Rule> &rules()
{
    static const std::vector<Rule> parsed = [] {
        std::vector<Rule> out;
        const char *env = getenv("PINLETS_FAULT");
        if (!env)
            return out;
        std::string_view rest(env);
        while (!rest.empty()) {
            const size_t comma = rest.find(',');
            const std::string_view item = rest.substr(0, comma);
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
            const size_t first = item.find(':');
            const size_t second = first == std::string_view::npos ? first : item.find(':', first + 1);
            Rule rule{};
            if (second == std::string_view::npos || !parseCall(item.substr(0, first), &rule.call)
                || (rule.error = parseErrno(std::string(item.substr(first + 1, second - first - 1)))) == 0) {
                fprintf(stderr, "faultshim: ignoring rule \"%.*s\"\n", int(item.size()), item.data());
                continue;
            }
            rule.name = std::string(item.substr(second + 1));
            out.push_back(rule);
        }
        return out;
    }();
    return parsed;
}

std::string readLink(const char *link)
{
    char target[4096];
    const ssize_t n = readlink(link, target, sizeof target - 1);
    return n > 0 ? std::string(target, size_t(n)) : std::string();
}

std::string folderOfFd(int fd)
{
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    return readLink(link);
}

// NAME, opened relative to folder descriptor DIR, as a path from the working folder; a file
// outside the working folder keeps its absolute path.
std::string fromWorkingFolder(int dir, std::string_view name)
{
    std::string path(name);
    if (path.empty() || path[0] != '/') {
        if (dir == AT_FDCWD)
            return path;
        path = folderOfFd(dir) + "/" + path;
    }
    const std::string here = readLink("/proc/self/cwd");
    if (!here.empty() && path.size() > here.size() + 1 && path.compare(0, here.size(), here) == 0
        && path[here.size()] == '/')
        return path.substr(here.size() + 1);
    return path;
}

// The rule for CALL that hits the file at PATH (from the working folder), or nullptr.
const Rule *ruleFor(Call call, std::string_view path)
{
    if (path.substr(0, 2) == "./")
        path.remove_prefix(2);
    if (path.find('/') != std::string_view::npos)
        return nullptr;
    for (const Rule &rule : rules()) {
        if (rule.call == call && !rule.name.empty() && path.find(rule.name) != std::string_view::npos)
            return &rule;
    }
    return nullptr;
}

bool anyRuleFor(Call call)
{
    for (const Rule &rule : rules()) {
        if (rule.call == call)
            return true;
    }
    return false;
}

void report(const char *call, std::string_view name, int error)
{
    char line[4300];
    const int n = snprintf(line, sizeof line, "faultshim: %s %.*s -> %s\n", call, int(name.size()), name.data(),
                           errnoName(error));
    if (n > 0)
        realWrite()(STDERR_FILENO, line, size_t(n) < sizeof line ? size_t(n) : sizeof line - 1);
}

// The errno to fail a call on descriptor FD with, or 0 to let it through.
int faultForFd(Call call, const char *callName, int fd)
{
    if (!anyRuleFor(call))
        return 0;
    const int saved = errno;
    const std::string name = fromWorkingFolder(AT_FDCWD, folderOfFd(fd));
    const Rule *rule = name.empty() ? nullptr : ruleFor(call, name);
    errno = saved;
    if (!rule)
        return 0;
    report(callName, name, rule->error);
    return rule->error;
}

int faultForNames(const char *callName, int fromDir, const char *from, int toDir, const char *to)
{
    if (!anyRuleFor(Call::Rename))
        return 0;
    const int saved = errno;
    const std::string fromPath = from ? fromWorkingFolder(fromDir, from) : std::string();
    const std::string toPath = to ? fromWorkingFolder(toDir, to) : std::string();
    errno = saved;
    const Rule *rule = from ? ruleFor(Call::Rename, fromPath) : nullptr;
    if (!rule && to)
        rule = ruleFor(Call::Rename, toPath);
    if (!rule)
        return 0;
    report(callName, to ? toPath : fromPath, rule->error);
    return rule->error;
}

} // namespace

extern "C" {

ssize_t write(int fd, const void *buf, size_t count)
{
    if (const int error = faultForFd(Call::Write, "write", fd)) {
        errno = error;
        return -1;
    }
    return realWrite()(fd, buf, count);
}

ssize_t pwrite(int fd, const void *buf, size_t count, off_t offset)
{
    static const PwriteFn real = next<PwriteFn>("pwrite");
    if (const int error = faultForFd(Call::Write, "pwrite", fd)) {
        errno = error;
        return -1;
    }
    return real(fd, buf, count, offset);
}

ssize_t pwrite64(int fd, const void *buf, size_t count, off_t offset)
{
    static const PwriteFn real = next<PwriteFn>("pwrite64");
    if (const int error = faultForFd(Call::Write, "pwrite64", fd)) {
        errno = error;
        return -1;
    }
    return real(fd, buf, count, offset);
}

ssize_t writev(int fd, const struct iovec *iov, int iovcnt)
{
    static const WritevFn real = next<WritevFn>("writev");
    if (const int error = faultForFd(Call::Write, "writev", fd)) {
        errno = error;
        return -1;
    }
    return real(fd, iov, iovcnt);
}

int fdatasync(int fd)
{
    static const FdFn real = next<FdFn>("fdatasync");
    if (const int error = faultForFd(Call::Fdatasync, "fdatasync", fd)) {
        errno = error;
        return -1;
    }
    return real(fd);
}

int fsync(int fd)
{
    static const FdFn real = next<FdFn>("fsync");
    if (const int error = faultForFd(Call::Fsync, "fsync", fd)) {
        errno = error;
        return -1;
    }
    return real(fd);
}

int close(int fd)
{
    static const FdFn real = next<FdFn>("close");
    const int flags = fcntl(fd, F_GETFL);
    const int error = (flags != -1 && (flags & O_ACCMODE) != O_RDONLY) ? faultForFd(Call::Close, "close", fd) : 0;
    const int result = real(fd);
    if (error) {
        errno = error;
        return -1;
    }
    return result;
}

int rename(const char *from, const char *to)
{
    static const RenameFn real = next<RenameFn>("rename");
    if (const int error = faultForNames("rename", AT_FDCWD, from, AT_FDCWD, to)) {
        errno = error;
        return -1;
    }
    return real(from, to);
}

int renameat(int fromDir, const char *from, int toDir, const char *to)
{
    static const RenameatFn real = next<RenameatFn>("renameat");
    if (const int error = faultForNames("renameat", fromDir, from, toDir, to)) {
        errno = error;
        return -1;
    }
    return real(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char *from, int toDir, const char *to, unsigned int flags)
{
    static const Renameat2Fn real = next<Renameat2Fn>("renameat2");
    if (const int error = faultForNames("renameat2", fromDir, from, toDir, to)) {
        errno = error;
        return -1;
    }
    return real(fromDir, from, toDir, to, flags);
}

int linkat(int fromDir, const char *from, int toDir, const char *to, int flags)
{
    static const LinkatFn real = next<LinkatFn>("linkat");
    // An O_TMPFILE descriptor is linked under its name by an empty source or /proc path, so
    // only the new name tells which file it becomes.
    if (const int error = faultForNames("linkat", fromDir, nullptr, toDir, to)) {
        errno = error;
        return -1;
    }
    return real(fromDir, from, toDir, to, flags);
}

} // extern "C"
