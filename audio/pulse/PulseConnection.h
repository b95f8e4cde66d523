// One connection to the sound server: a threaded main loop of libpulse, its context, and waits with a deadline.
#pragma once

#include <pulse/pulseaudio.h>

#include <chrono>
#include <functional>
#include <string>

// How long a connection, an operation or a stream's start may take before the server counts as hung; a local
// server answers in milliseconds.
inline constexpr std::chrono::milliseconds ServerPatience{2000};

// A client of the server with the properties a desktop mixer shows (application name, desktop entry id, icon). Its
// loop thread sleeps until the server sends something. Never starts a server: none running means no connection.
class TPulseConnection {
public:
    // Server: an address as libpulse takes it; empty for libpulse's own choice (PULSE_SERVER, then the user's).
    explicit TPulseConnection(const std::string& Server);
    ~TPulseConnection();
    TPulseConnection(const TPulseConnection&) = delete;
    TPulseConnection& operator=(const TPulseConnection&) = delete;

    // The context is ready for requests.
    bool Ready() const { return Connected; }
    pa_threaded_mainloop* Loop() const { return MainLoop; }
    pa_context* Context() const { return Client; }
    // True on the loop thread, inside any callback of this connection.
    bool OnLoopThread() const { return pa_threaded_mainloop_in_thread(MainLoop) != 0; }

    // With the loop locked and off its thread: sleeps until Done holds or ServerPatience has passed since Since;
    // true when Done holds. Whatever changes Done must signal the loop (Wake).
    bool WaitLocked(const std::function<bool()>& Done, std::chrono::steady_clock::time_point Since);
    // Runs the operation to its end with the loop locked, within ServerPatience; true when it ended. Takes it over.
    bool Complete(pa_operation* Operation);
    // Wakes a waiter of WaitLocked; called from the loop's callbacks.
    void Wake() { pa_threaded_mainloop_signal(MainLoop, 0); }

    // Holds the loop's lock, so that no callback runs meanwhile; on the loop thread, inside a callback, the lock is
    // held already.
    class TLock {
    public:
        explicit TLock(const TPulseConnection& Connection)
            : Loop(Connection.OnLoopThread() ? nullptr : Connection.MainLoop)
        {
            if (Loop)
                pa_threaded_mainloop_lock(Loop);
        }
        ~TLock()
        {
            if (Loop)
                pa_threaded_mainloop_unlock(Loop);
        }
        TLock(const TLock&) = delete;
        TLock& operator=(const TLock&) = delete;

    private:
        pa_threaded_mainloop* Loop;
    };

private:
    static void StateChanged(pa_context* Context, void* Self);
    static void OperationChanged(pa_operation* Operation, void* Self);
    static void DeadlinePassed(pa_mainloop_api* Api, pa_time_event* Event, const timeval* When, void* Self);

    pa_threaded_mainloop* MainLoop;
    pa_context* Client = nullptr;
    bool Connected = false;
};

// The context has ended: the server went away or refused it.
inline bool HasEnded(pa_context_state_t State) { return !PA_CONTEXT_IS_GOOD(State); }
