// Times a program's start-up to its first window on an X server (Xvfb in the benchmarks).
// usage: zorvat-bench-firstmap TIMEOUT_MS PROGRAM [ARG...]
//
// Watches the root window for maps of top-level windows, then starts PROGRAM. Prints the
// milliseconds from just before the program's process is created to the moment the server
// reports the first map of a managed (not override-redirect) window: the window is then on the
// screen. Prints "timeout" or "exited" when no window came. The program is ended afterwards.

#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The program's own output would mix with the figure; it is not needed here.
void silenceOutput()
{
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) {
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        close(null);
    }
}

void endProgram(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: zorvat-bench-firstmap TIMEOUT_MS PROGRAM [ARG...]\n");
        return 2;
    }
    const int timeoutMs = std::atoi(argv[1]);

    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "zorvat-bench-firstmap: cannot connect to the X server (DISPLAY)\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    // A round trip makes sure the server watches before the program starts.
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));

    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("fork");
        return 1;
    }
    if (pid == 0) {
        silenceOutput();
        execvp(argv[2], argv + 2);
        _exit(127);
    }

    const int fd = xcb_get_file_descriptor(connection);
    double mappedAfter = -1;
    bool exited = false;
    while (mappedAfter < 0 && !exited) {
        const double left = timeoutMs - millisecondsSince(start);
        if (left <= 0)
            break;
        pollfd watch { fd, POLLIN, 0 };
        // Short waits so that a program that ends without a window is noticed.
        if (poll(&watch, 1, left < 50 ? static_cast<int>(left) + 1 : 50) < 0 && errno != EINTR)
            break;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && mappedAfter < 0) {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                if (!map->override_redirect)
                    mappedAfter = millisecondsSince(start);
            }
            std::free(event);
        }
        if (xcb_connection_has_error(connection))
            break;
        exited = mappedAfter < 0 && waitpid(pid, nullptr, WNOHANG) == pid;
    }

    if (mappedAfter >= 0)
        std::printf("%.1f\n", mappedAfter);
    else
        std::printf(exited ? "exited\n" : "timeout\n");
    std::fflush(stdout);
    if (!exited)
        endProgram(pid);
    xcb_disconnect(connection);
    return mappedAfter >= 0 ? 0 : 1;
}
