// One connection to the PipeWire server: a thread loop of libpipewire, its context and core, and waits with a
// deadline.
#pragma once

#include <pipewire/pipewire.h>

#include <chrono>
#include <functional>
#include <string>

// How long a connection, a round trip or a stream's start may take before the server counts as hung; a local
// server answers in milliseconds.
inline constexpr std::chrono::milliseconds GraphPatience{2000};

// A client of the graph with the properties a desktop mixer shows (application name, icon). Its loop thread sleeps
// until the server sends something. Never starts a server: none running means no connection.
class TPipeWireConnection {
public:
    // Remote: the server's socket, a path or a name in the runtime folder; empty for libpipewire's own choice
    // (PIPEWIRE_REMOTE, then pipewire-0).
    explicit TPipeWireConnection(const std::string& Remote);
    ~TPipeWireConnection();
    TPipeWireConnection(const TPipeWireConnection&) = delete;
    TPipeWireConnection& operator=(const TPipeWireConnection&) = delete;

    // The core answered a first round trip.
    bool Ready() const { return Connected; }
    pw_thread_loop* Loop() const { return ThreadLoop; }
    pw_core* Core() const { return FCore; }
    // The server went away or ended the connection; under the loop's lock.
    bool Broken() const { return FBroken; }
    // True on the loop thread, inside any event of this connection.
    bool OnLoopThread() const { return pw_thread_loop_in_thread(ThreadLoop); }

    // With the loop locked and off its thread: sleeps until Done holds or GraphPatience has passed since Since;
    // true when Done holds. Whatever changes Done must signal the loop (Wake).
    bool WaitLocked(const std::function<bool()>& Done, std::chrono::steady_clock::time_point Since);
    // With the loop locked: a round trip to the server, so that everything asked before it has been answered.
    bool RoundTrip();
    // Wakes a waiter of WaitLocked; called from the loop's events.
    void Wake() { pw_thread_loop_signal(ThreadLoop, false); }
    // Runs Changed on the loop thread whenever the server goes away (after Broken turns true).
    void OnBroken(std::function<void()> Changed) { BrokenReport = std::move(Changed); }

    // Holds the loop's lock, so that no event runs meanwhile; on the loop thread the lock is held already.
    class TLock {
    public:
        explicit TLock(const TPipeWireConnection& Connection)
            : Loop(Connection.OnLoopThread() ? nullptr : Connection.ThreadLoop)
        {
            if (Loop)
                pw_thread_loop_lock(Loop);
        }
        ~TLock()
        {
            if (Loop)
                pw_thread_loop_unlock(Loop);
        }
        TLock(const TLock&) = delete;
        TLock& operator=(const TLock&) = delete;

    private:
        pw_thread_loop* Loop;
    };

private:
    static void Done(void* Self, uint32_t Id, int Sequence);
    static void Error(void* Self, uint32_t Id, int Sequence, int Result, const char* Message);

    pw_thread_loop* ThreadLoop;
    pw_context* Context = nullptr;
    pw_core* FCore = nullptr;
    spa_hook CoreListener{};
    int LastDone = -1;
    bool Connected = false;
    bool FBroken = false;
    std::function<void()> BrokenReport;
};
