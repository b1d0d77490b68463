// Stands in for the service manager's notification socket: binds a datagram socket at PATH and
// writes each assignment the service sends to OUTPUT as "MILLISECONDS NAME=VALUE", one per line,
// where MILLISECONDS is the real time of its arrival since the epoch (the service's own clock may
// be a fake one; this one is not), so a benchmark can time the service's start.
//
// usage: notify_listener PATH OUTPUT
#include <sys/socket.h>
#include <sys/un.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: notify_listener PATH OUTPUT\n");
        return 2;
    }
    const int socketFd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    if (socketFd < 0 || std::strlen(argv[1]) >= sizeof address.sun_path) {
        std::perror("notify_listener: socket");
        return 1;
    }
    std::strcpy(address.sun_path, argv[1]);
    ::unlink(argv[1]);
    if (::bind(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        std::perror("notify_listener: bind");
        return 1;
    }
    std::FILE* output = std::fopen(argv[2], "w");
    if (!output) {
        std::perror("notify_listener: output");
        return 1;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t size = ::recv(socketFd, buffer, sizeof buffer, 0);
        if (size < 0) {
            if (errno == EINTR)
                continue;
            std::perror("notify_listener: recv");
            return 1;
        }
        const auto milliseconds
            = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                  .count();
        std::string message(buffer, static_cast<size_t>(size));
        size_t from = 0;
        while (from < message.size()) {
            size_t end = message.find('\n', from);
            if (end == std::string::npos)
                end = message.size();
            if (end > from)
                std::fprintf(output, "%lld %s\n", static_cast<long long>(milliseconds),
                             message.substr(from, end - from).c_str());
            from = end + 1;
        }
        std::fflush(output);
    }
}
