// Measures how long this machine keeps a waiting thread from running: one thread per processor,
// each bound to its processor, wakes every few milliseconds and notes how late it woke. The
// longest lateness so far, in whole ms, is kept in FILE (replaced whole at each new longest), until
// the witness is killed.
//
// A whole-program test allows the program's timers this much on top of their own bound: a
// program can be no more punctual than the machine lets any thread be (a busy shared host, a
// virtual machine whose processors wait for the host).
//
// Usage: stall_witness FILE

#include <pthread.h>
#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {
constexpr long PeriodNanoseconds = 5'000'000;

std::atomic<long> longest { -1 };
std::mutex writing;

long nanoseconds(const timespec& t)
{
    return t.tv_sec * 1'000'000'000L + t.tv_nsec;
}

void note(const std::string& path, long lateMilliseconds)
{
    std::lock_guard<std::mutex> lock(writing);
    if (lateMilliseconds <= longest)
        return;
    longest = lateMilliseconds;
    const std::string partial = path + ".part";
    if (FILE* file = std::fopen(partial.c_str(), "w")) {
        std::fprintf(file, "%ld\n", lateMilliseconds);
        std::fclose(file);
        std::rename(partial.c_str(), path.c_str());
    }
}

void watch(int processor, const std::string& path)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(processor, &set);
    pthread_setaffinity_np(pthread_self(), sizeof set, &set);
    timespec due {};
    clock_gettime(CLOCK_MONOTONIC, &due);
    for (;;) {
        long next = nanoseconds(due) + PeriodNanoseconds;
        due.tv_sec = next / 1'000'000'000L;
        due.tv_nsec = next % 1'000'000'000L;
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr);
        timespec woke {};
        clock_gettime(CLOCK_MONOTONIC, &woke);
        const long late = nanoseconds(woke) - nanoseconds(due);
        note(path, late / 1'000'000);
        // After a long stall, aim from now rather than catch up tick by tick.
        if (late > PeriodNanoseconds)
            due = woke;
    }
}
} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: stall_witness FILE\n");
        return 2;
    }
    const std::string path = argv[1];
    note(path, 0);
    std::vector<std::thread> threads;
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    for (int processor = 0; processor < processors; ++processor)
        threads.emplace_back(watch, processor, path);
    for (std::thread& thread : threads)
        thread.join();
    return 0;
}
