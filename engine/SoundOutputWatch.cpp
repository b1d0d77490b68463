/*
 * Keeps a connection to the PulseAudio server and a count of its sinks. The server's answers are
 * handled only while outputPresent() turns the main loop, so they arrive on the caller's thread
 * and need no lock. A new connection goes from connect() through stateChanged(), once ready, to
 * askForSinks(), whose callback sets m_sinks; later sink events lead back to askForSinks().
 * serverReached() reads the state that the last outputPresent() left.
 */
#include "engine/SoundOutputWatch.h"

#include <QElapsedTimer>

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/subscribe.h>

namespace {
bool ended(pa_context_state_t state)
{
    return state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED;
}
} // namespace

SoundOutputWatch::SoundOutputWatch()
    : m_loop(pa_mainloop_new())
{
}

SoundOutputWatch::~SoundOutputWatch()
{
    disconnect();
    pa_mainloop_free(m_loop);
}

bool SoundOutputWatch::outputPresent()
{
    if (m_context && ended(pa_context_get_state(m_context)))
        disconnect();
    if (!m_context)
        connect();
    // What has come, without waiting; after a new connection, until it is known whether the
    // server is there and what it has.
    QElapsedTimer waited;
    waited.start();
    // A settled connection gets only this pass, so while a new listing is under way the last count
    // still stands.
    while (pa_mainloop_iterate(m_loop, 0, nullptr) > 0) { }
    while (!settled() && waited.elapsed() < ConnectMilliseconds) {
        const qint64 left = ConnectMilliseconds - waited.elapsed();
        // The limit can pass between the two clock reads, and a negative timeout would wait
        // without end: a left of -1 is raised to 1, which gives 1000 microseconds.
        if (pa_mainloop_prepare(m_loop, int(qMax<qint64>(left, 1) * 1000)) < 0 || pa_mainloop_poll(m_loop) < 0
            || pa_mainloop_dispatch(m_loop) < 0)
            break;
    }
    if (ended(pa_context_get_state(m_context)))
        return false;
    return pa_context_get_state(m_context) == PA_CONTEXT_READY && m_sinks > 0;
}

bool SoundOutputWatch::serverReached() const
{
    return m_context && pa_context_get_state(m_context) == PA_CONTEXT_READY;
}

bool SoundOutputWatch::settled() const
{
    const pa_context_state_t state = pa_context_get_state(m_context);
    return ended(state) || (state == PA_CONTEXT_READY && m_sinks >= 0);
}

void SoundOutputWatch::connect()
{
    // -1 keeps settled() false until a listing ends; 0 would read as a server without outputs.
    m_sinks = -1;
    m_listing = false;
    m_listAgain = false;
    m_context = pa_context_new(pa_mainloop_get_api(m_loop), "Zorvat");
    pa_context_set_state_callback(m_context, &SoundOutputWatch::stateChanged, this);
    pa_context_set_subscribe_callback(
        m_context,
        [](pa_context* context, pa_subscription_event_type_t type, uint32_t index, void* self) {
            sinkEvent(context, int(type), index, self);
        },
        this);
    // Never start a server of its own: the outputs are the ones the machine's server has.
    pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
}

void SoundOutputWatch::disconnect()
{
    if (!m_context)
        return;
    // The callbacks go first, or pa_context_disconnect() would call stateChanged() as the state
    // changes.
    pa_context_set_state_callback(m_context, nullptr, nullptr);
    pa_context_set_subscribe_callback(m_context, nullptr, nullptr);
    pa_context_disconnect(m_context);
    pa_context_unref(m_context);
    m_context = nullptr;
    m_sinks = -1;
    m_listing = false;
    m_listAgain = false;
}

void SoundOutputWatch::stateChanged(pa_context* context, void* self)
{
    if (pa_context_get_state(context) != PA_CONTEXT_READY)
        return;
    auto* watch = static_cast<SoundOutputWatch*>(self);
    // Subscribed before the listing is asked for, so a sink that appears meanwhile raises an event
    // and is listed again.
    pa_operation_unref(pa_context_subscribe(context, PA_SUBSCRIPTION_MASK_SINK, nullptr, nullptr));
    watch->askForSinks();
}

void SoundOutputWatch::sinkEvent(pa_context*, int type, unsigned, void* self)
{
    const int kind = type & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
    if (kind == PA_SUBSCRIPTION_EVENT_NEW || kind == PA_SUBSCRIPTION_EVENT_REMOVE)
        static_cast<SoundOutputWatch*>(self)->askForSinks();
}

void SoundOutputWatch::askForSinks()
{
    // One listing at a time; a change during it is listed again after it.
    if (m_listing) {
        // Three changes during one listing set the same flag and cost one more listing, not three.
        m_listAgain = true;
        return;
    }
    m_listing = true;
    m_listAgain = false;
    m_counting = 0;
    pa_operation* listing = pa_context_get_sink_info_list(
        m_context,
        [](pa_context*, const pa_sink_info* sink, int last, void* self) {
            auto* watch = static_cast<SoundOutputWatch*>(self);
            if (last) {
                watch->m_listing = false;
                // A failed listing counts as 0, not -1, so settled() turns true and the look stops
                // waiting.
                watch->m_sinks = last < 0 ? 0 : watch->m_counting;
                if (watch->m_listAgain)
                    watch->askForSinks();
                return;
            }
            if (sink)
                ++watch->m_counting;
        },
        this);
    if (listing)
        pa_operation_unref(listing);
    else
        m_listing = false;
}
