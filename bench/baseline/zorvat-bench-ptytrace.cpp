// The baseline's serial port: a pseudo-terminal whose other end is watched. Every byte that a
// job writes to the port becomes a trace line in the virtual bell device's form,
// "YYYY-MM-DDTHH:MM:SS.mmm TX hh" in local time, stamped as it arrives.
// usage: zorvat-bench-ptytrace TRACE
// Prints the port's device path on its first output line, then runs until it is ended.

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: zorvat-bench-ptytrace TRACE\n");
        return 2;
    }
    std::FILE* trace = std::fopen(argv[1], "a");
    if (!trace) {
        std::perror(argv[1]);
        return 1;
    }
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) {
        std::perror("posix_openpt");
        return 1;
    }
    const char* device = ptsname(master);
    // Held open so that the port keeps its line while jobs open and close it.
    const int port = device ? open(device, O_RDWR | O_NOCTTY) : -1;
    if (port < 0) {
        std::perror("ptsname");
        return 1;
    }
    termios raw {};
    tcgetattr(port, &raw);
    cfmakeraw(&raw);
    tcsetattr(port, TCSANOW, &raw);
    std::printf("%s\n", device);
    std::fflush(stdout);

    unsigned char buffer[256];
    for (;;) {
        const ssize_t count = read(master, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        timespec now {};
        clock_gettime(CLOCK_REALTIME, &now);
        tm local {};
        localtime_r(&now.tv_sec, &local);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%S", &local);
        for (ssize_t i = 0; i < count; ++i)
            std::fprintf(trace, "%s.%03ld TX %02x\n", stamp, now.tv_nsec / 1000000, buffer[i]);
        std::fflush(trace);
    }
    return 0;
}
