// Starts a program and reports how long it took, from its exec, until the X server mapped its
// first top-level window of a given title, then its resident and peak memory.
//
//   pinlets-waitmap [--title NAME] [--settle MS] [--timeout MS] [--log FILE] [--verbose]
//                   -- PROGRAM [ARGS...]
//
// Prints one line: "map_us=N rss_kb=N hwm_kb=N". With no title, any top-level window counts.
// The watch on the root window is in force before the fork, so no map can be missed, and the
// clock starts in the child right before execvp, so the fork is not counted.

#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

long long nowMicroseconds()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    const auto cookie = xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

std::string textProperty(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t property)
{
    const auto cookie = xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024);
    xcb_get_property_reply_t *reply = xcb_get_property_reply(connection, cookie, nullptr);
    std::string text;
    if (reply && reply->format == 8)
        text.assign(static_cast<const char *>(xcb_get_property_value(reply)),
                    static_cast<std::size_t>(xcb_get_property_value_length(reply)));
    std::free(reply);
    return text;
}

// The window's title as a desktop would show it: the UTF-8 name when set, else WM_NAME.
std::string windowTitle(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t netWmName)
{
    std::string title = textProperty(connection, window, netWmName);
    return title.empty() ? textProperty(connection, window, XCB_ATOM_WM_NAME) : title;
}

// VmRSS and VmHWM of a process, in kB; -1 when unreadable.
void readMemory(pid_t pid, long &rss, long &hwm)
{
    rss = hwm = -1;
    const std::string path = "/proc/" + std::to_string(pid) + "/status";
    FILE *status = std::fopen(path.c_str(), "r");
    if (!status)
        return;
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
        std::sscanf(line, "VmRSS: %ld kB", &rss);
        std::sscanf(line, "VmHWM: %ld kB", &hwm);
    }
    std::fclose(status);
}

void stopChild(pid_t child)
{
    // Killed outright: a polite signal would make a notes program save, and change the
    // folder the next run starts from.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

int usage()
{
    std::fprintf(stderr, "usage: pinlets-waitmap [--title NAME] [--settle MS] [--timeout MS] [--log FILE] "
                         "[--verbose] -- PROGRAM [ARGS...]\n");
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    const char *title = nullptr;
    const char *log = "/dev/null";
    int settleMs = 1000;
    int timeoutMs = 30000;
    bool verbose = false;
    int first = 1;
    for (; first < argc; ++first) {
        const std::string arg = argv[first];
        if (arg == "--") {
            ++first;
            break;
        }
        if (first + 1 >= argc && arg != "--verbose")
            return usage();
        if (arg == "--title")
            title = argv[++first];
        else if (arg == "--settle")
            settleMs = std::atoi(argv[++first]);
        else if (arg == "--timeout")
            timeoutMs = std::atoi(argv[++first]);
        else if (arg == "--log")
            log = argv[++first];
        else if (arg == "--verbose")
            verbose = true;
        else
            return usage();
    }
    if (first >= argc)
        return usage();

    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "pinlets-waitmap: cannot open the display\n");
        return 2;
    }
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    const auto selected = xcb_change_window_attributes_checked(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
    if (xcb_generic_error_t *error = xcb_request_check(connection, selected)) {
        std::fprintf(stderr, "pinlets-waitmap: cannot watch the root window (error %d)\n", error->error_code);
        return 2;
    }
    const xcb_atom_t netWmName = internAtom(connection, "_NET_WM_NAME");

    // The child writes its exec time here; a shared page outlives the exec in the parent.
    auto *execTime = static_cast<long long *>(
        mmap(nullptr, sizeof(long long), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (execTime == MAP_FAILED) {
        std::perror("pinlets-waitmap: mmap");
        return 2;
    }
    *execTime = 0;

    const pid_t child = fork();
    if (child < 0) {
        std::perror("pinlets-waitmap: fork");
        return 2;
    }
    if (child == 0) {
        const int out = open(log, O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (out >= 0) {
            dup2(out, STDOUT_FILENO);
            dup2(out, STDERR_FILENO);
            close(out);
        }
        close(xcb_get_file_descriptor(connection));
        *execTime = nowMicroseconds();
        execvp(argv[first], argv + first);
        std::fprintf(stderr, "pinlets-waitmap: cannot run %s: %s\n", argv[first], std::strerror(errno));
        _exit(127);
    }

    const long long deadline = nowMicroseconds() + static_cast<long long>(timeoutMs) * 1000;
    long long mappedAt = 0;
    const int fd = xcb_get_file_descriptor(connection);
    while (!mappedAt) {
        xcb_generic_event_t *event = xcb_poll_for_event(connection);
        if (!event) {
            if (xcb_connection_has_error(connection))
                break;
            const long long left = deadline - nowMicroseconds();
            if (left <= 0)
                break;
            if (waitpid(child, nullptr, WNOHANG) == child) {
                std::fprintf(stderr, "pinlets-waitmap: %s ended before mapping a window\n", argv[first]);
                return 1;
            }
            pollfd wait{fd, POLLIN, 0};
            poll(&wait, 1, static_cast<int>(left / 1000 < 100 ? left / 1000 + 1 : 100));
            continue;
        }
        const long long at = nowMicroseconds();
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const auto *map = reinterpret_cast<const xcb_map_notify_event_t *>(event);
            // The watch on the root reports its children only: the top-level windows.
            if (!map->override_redirect) {
                const std::string name = windowTitle(connection, map->window, netWmName);
                if (verbose)
                    std::fprintf(stderr, "pinlets-waitmap: %lld us: mapped 0x%x \"%s\"\n", at - *execTime,
                                 map->window, name.c_str());
                if (!title || name == title)
                    mappedAt = at;
            } else if (verbose) {
                std::fprintf(stderr, "pinlets-waitmap: %lld us: mapped override-redirect 0x%x\n",
                             at - *execTime, map->window);
            }
        }
        std::free(event);
    }
    if (!mappedAt) {
        std::fprintf(stderr, "pinlets-waitmap: no window%s%s%s mapped within %d ms\n", title ? " \"" : "",
                     title ? title : "", title ? "\"" : "", timeoutMs);
        stopChild(child);
        return 1;
    }

    // Memory keeps growing for a moment after the map (first paint, fonts): let it settle.
    usleep(static_cast<useconds_t>(settleMs) * 1000);
    long rss = 0;
    long hwm = 0;
    readMemory(child, rss, hwm);
    stopChild(child);
    xcb_disconnect(connection);
    std::printf("map_us=%lld rss_kb=%ld hwm_kb=%ld\n", mappedAt - *execTime, rss, hwm);
    return rss < 0 ? 1 : 0;
}
