// Times a program's start-up to its first window on an X server (Xvfb in the benchmarks), and
// takes its resident size once the window is up.
// usage: zorvat-bench-firstmap [--settle MS] [--smaps FILE] TIMEOUT_MS PROGRAM [ARG...]
//
// Watches the root window for top-level windows, then starts PROGRAM. Each managed (not
// override-redirect) window gets a Damage object as soon as the server reports it created, so
// the first drawing into it is reported too. Prints one line:
//   PAINT_MS MAP_MS CPU_MS RSS_KB HWM_KB
// PAINT_MS: from just before the program's process is created to the first drawing into a mapped
// managed window (its first paint, on the screen: Xvfb has no compositor); MAP_MS: to the map of
// that window; CPU_MS: the program's scheduler run time, all threads, up to the first paint;
// RSS_KB and HWM_KB: its VmRSS and VmHWM --settle MS after the first paint (default 0). With
// --smaps, /proc/PID/smaps is copied to FILE at that moment. Prints "timeout" or "exited" when no
// window was painted. The program is ended afterwards.

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <set>
#include <string>
#include <sys/wait.h>
#include <thread>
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

// Scheduler run time of all the process's threads, in ms (/proc/PID/task/*/schedstat).
double runMilliseconds(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* folder = opendir(tasks.c_str());
    if (!folder)
        return -1;
    unsigned long long ns = 0;
    while (const dirent* entry = readdir(folder)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream stat(tasks + "/" + entry->d_name + "/schedstat");
        unsigned long long taskNs = 0;
        if (stat >> taskNs)
            ns += taskNs;
    }
    closedir(folder);
    return ns / 1e6;
}

// One "Name:  N kB" line of /proc/PID/status, in kB.
long statusKilobytes(pid_t pid, const char* name)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::size_t length = std::strlen(name);
    while (std::getline(status, line)) {
        if (line.compare(0, length, name) == 0 && line.size() > length && line[length] == ':')
            return std::atol(line.c_str() + length + 1);
    }
    return -1;
}

void copyFile(const std::string& from, const char* to)
{
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary);
    out << in.rdbuf();
}
} // namespace

int main(int argc, char* argv[])
{
    int settleMs = 0;
    const char* smapsFile = nullptr;
    int arg = 1;
    for (; arg + 1 < argc && std::strncmp(argv[arg], "--", 2) == 0; arg += 2) {
        if (std::strcmp(argv[arg], "--settle") == 0)
            settleMs = std::atoi(argv[arg + 1]);
        else if (std::strcmp(argv[arg], "--smaps") == 0)
            smapsFile = argv[arg + 1];
        else
            break;
    }
    if (argc - arg < 2) {
        std::fprintf(stderr, "usage: zorvat-bench-firstmap [--settle MS] [--smaps FILE] TIMEOUT_MS PROGRAM [ARG...]\n");
        return 2;
    }
    const int timeoutMs = std::atoi(argv[arg]);
    char** command = argv + arg + 1;

    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "zorvat-bench-firstmap: cannot connect to the X server (DISPLAY)\n");
        return 1;
    }
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection, &xcb_damage_id);
    if (!damage || !damage->present) {
        std::fprintf(stderr, "zorvat-bench-firstmap: the X server has no Damage extension\n");
        return 1;
    }
    // The server speaks Damage to a client only after it has asked for the version.
    std::free(xcb_damage_query_version_reply(
        connection, xcb_damage_query_version(connection, XCB_DAMAGE_MAJOR_VERSION, XCB_DAMAGE_MINOR_VERSION), nullptr));
    const uint8_t damageNotify = damage->first_event + XCB_DAMAGE_NOTIFY;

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
        execvp(command[0], command);
        _exit(127);
    }

    const int fd = xcb_get_file_descriptor(connection);
    std::set<xcb_window_t> watched;
    std::set<xcb_window_t> mapped;
    double paintedAfter = -1;
    double mappedAfter = -1;
    double cpuMs = -1;
    bool exited = false;
    while (paintedAfter < 0 && !exited) {
        const double left = timeoutMs - millisecondsSince(start);
        if (left <= 0)
            break;
        pollfd watch { fd, POLLIN, 0 };
        // Short waits so that a program that ends without a window is noticed.
        if (poll(&watch, 1, left < 50 ? static_cast<int>(left) + 1 : 50) < 0 && errno != EINTR)
            break;
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const uint8_t type = event->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                const auto* created = reinterpret_cast<xcb_create_notify_event_t*>(event);
                if (!created->override_redirect && created->parent == root) {
                    // Reported once, when the window first gets drawn into.
                    xcb_damage_create(connection, xcb_generate_id(connection), created->window,
                                      XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
                    xcb_flush(connection);
                    watched.insert(created->window);
                }
            } else if (type == XCB_MAP_NOTIFY) {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                if (watched.count(map->window)) {
                    mapped.insert(map->window);
                    if (mappedAfter < 0)
                        mappedAfter = millisecondsSince(start);
                }
            } else if (type == damageNotify && paintedAfter < 0) {
                const auto* drawn = reinterpret_cast<xcb_damage_notify_event_t*>(event);
                if (mapped.count(drawn->drawable)) {
                    paintedAfter = millisecondsSince(start);
                    cpuMs = runMilliseconds(pid);
                }
            }
            std::free(event);
        }
        if (xcb_connection_has_error(connection))
            break;
        exited = paintedAfter < 0 && waitpid(pid, nullptr, WNOHANG) == pid;
    }

    if (paintedAfter >= 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));
        const long rss = statusKilobytes(pid, "VmRSS");
        const long hwm = statusKilobytes(pid, "VmHWM");
        if (smapsFile)
            copyFile("/proc/" + std::to_string(pid) + "/smaps", smapsFile);
        std::printf("%.1f %.1f %.1f %ld %ld\n", paintedAfter, mappedAfter, cpuMs, rss, hwm);
    } else {
        std::printf(exited ? "exited\n" : mappedAfter >= 0 ? "mapped but not painted\n" : "timeout\n");
    }
    std::fflush(stdout);
    if (!exited)
        endProgram(pid);
    xcb_disconnect(connection);
    return paintedAfter >= 0 ? 0 : 1;
}
