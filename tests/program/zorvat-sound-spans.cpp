// Records and measures what a sound server played, for the whole-program tests and benchmarks.
//
//   zorvat-sound-spans record RAW     reads 48000 Hz mono 16-bit samples from standard input (parec
//                                     on a null sink's monitor) into RAW until end of input; each
//                                     read adds "SAMPLES EPOCH_US" to RAW.stamps: the samples
//                                     recorded so far and the real time they had arrived by
//   zorvat-sound-spans spans RAW      prints one line per stretch of sound, "START_MS END_MS" from
//                                     the first sample; with RAW.stamps, first "origin EPOCH_MS",
//                                     the real time of the first sample
//
// Sound is a sample louder than LEVEL (1000 of 32767, about -30 dB); a stretch ends after HOLD_MS
// (10) of quieter samples, so the zero crossings of a tone do not cut it. Both can be set in the
// environment as SPANS_LEVEL and SPANS_HOLD_MS.
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
constexpr double SampleRate = 48000;

long environment(const char* name, long fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? std::strtol(value, nullptr, 10) : fallback;
}

int record(const std::string& path)
{
    std::FILE* raw = std::fopen(path.c_str(), "wb");
    std::FILE* stamps = std::fopen((path + ".stamps").c_str(), "w");
    if (!raw || !stamps) {
        std::fprintf(stderr, "zorvat-sound-spans: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        return 1;
    }
    std::vector<char> buffer(1 << 16);
    long long bytes = 0;
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        std::fwrite(buffer.data(), 1, size_t(got), raw);
        bytes += got;
        std::fprintf(stamps, "%lld %lld\n", bytes / 2,
                     (long long)std::chrono::duration_cast<std::chrono::microseconds>(now).count());
        std::fflush(raw);
        std::fflush(stamps);
    }
    std::fclose(raw);
    std::fclose(stamps);
    return 0;
}

int spans(const std::string& path)
{
    std::ifstream raw(path, std::ios::binary);
    if (!raw) {
        std::fprintf(stderr, "zorvat-sound-spans: cannot read %s\n", path.c_str());
        return 1;
    }
    std::vector<int16_t> samples;
    int16_t sample = 0;
    while (raw.read(reinterpret_cast<char*>(&sample), sizeof sample))
        samples.push_back(sample);

    // A sample cannot have arrived before it was recorded, so each read bounds the time of the
    // first sample from above; the earliest bound is the one least delayed on its way.
    std::ifstream stamps(path + ".stamps");
    long long count = 0;
    long long micros = 0;
    bool haveOrigin = false;
    double origin = 0;
    while (stamps >> count >> micros) {
        const double bound = micros / 1000.0 - count / SampleRate * 1000.0;
        if (!haveOrigin || bound < origin)
            origin = bound;
        haveOrigin = true;
    }
    if (haveOrigin)
        std::printf("origin %.1f\n", origin);

    const long level = environment("SPANS_LEVEL", 1000);
    const long hold = long(environment("SPANS_HOLD_MS", 10) * SampleRate / 1000);
    long long start = -1;
    long long last = -1;
    const auto ms = [](long long index) { return index / SampleRate * 1000.0; };
    for (long long i = 0; i < (long long)samples.size(); ++i) {
        if (std::abs(samples[size_t(i)]) <= level)
            continue;
        if (start >= 0 && i - last > hold) {
            std::printf("%.1f %.1f\n", ms(start), ms(last + 1));
            start = -1;
        }
        if (start < 0)
            start = i;
        last = i;
    }
    if (start >= 0)
        std::printf("%.1f %.1f\n", ms(start), ms(last + 1));
    return 0;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "record") == 0)
        return record(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "spans") == 0)
        return spans(argv[2]);
    std::fprintf(stderr, "usage: zorvat-sound-spans record RAW | spans RAW\n");
    return 2;
}
