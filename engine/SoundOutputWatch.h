#pragma once

struct pa_context;
struct pa_mainloop;

// Whether the sound server is there and has an output, as it is now. A server that ends (a
// crash, a restart of the desktop's sound, the end of a session) is seen at the next look, and a
// server that comes back is found again: the watch connects anew whenever it has no connection.
// Qt's own list of devices does neither; it keeps the outputs of a server that is gone.
//
// Used from one thread. A look waits only while it connects, and then for a bounded time.
class SoundOutputWatch
{
public:
    // The longest a look waits for the server to answer a new connection.
    static constexpr int ConnectMilliseconds = 1000;

    SoundOutputWatch();
    ~SoundOutputWatch();
    SoundOutputWatch(const SoundOutputWatch&) = delete;
    SoundOutputWatch& operator=(const SoundOutputWatch&) = delete;

    // Takes in what the server said since the last look; true while it has at least one output.
    bool outputPresent();
    // Whether the last look reached a server (with outputs or without).
    bool serverReached() const;

private:
    static void stateChanged(pa_context* context, void* self);
    static void sinkEvent(pa_context* context, int type, unsigned index, void* self);
    void connect();
    void disconnect();
    void askForSinks();
    bool settled() const;

    pa_mainloop* m_loop;
    pa_context* m_context = nullptr;
    // The outputs the server listed last; -1 until its first answer.
    int m_sinks = -1;
    // The outputs counted by the listing under way.
    int m_counting = 0;
    bool m_listing = false;
    bool m_listAgain = false;
};
