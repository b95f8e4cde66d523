// A connection to the PipeWire server on a thread loop of its own, with bounded waits.
#include "PipeWireConnection.h"

#include <malloc.h>

#include <cerrno>
#include <mutex>

namespace {

// Blocks of this size and more are mapped each of its own and unmapped when freed (bytes; glibc's default).
constexpr int OwnMappingFrom = 128 * 1024;

// libpipewire is set up once a process, on first use, and kept until the process ends. The allocator's threshold
// for blocks of their own is fixed at its default: glibc otherwise raises it to the largest such block freed, and
// the converter buffers libpipewire allocates on each connection's loop thread then come from that thread's heap
// arena and stay resident there after the connection ends (about 9 MB at the window's first server restart, more
// at later ones, each in an arena of its own).
void InitOnce()
{
    static std::once_flag Once;
    std::call_once(Once, [] {
        mallopt(M_MMAP_THRESHOLD, OwnMappingFrom);
        pw_init(nullptr, nullptr);
    });
}

// What a mixer shows for the client; the stream adds what plays.
pw_properties* ClientProperties()
{
    return pw_properties_new(PW_KEY_APP_NAME, "Varnel", PW_KEY_APP_ID, "org.varnel.Varnel", PW_KEY_APP_ICON_NAME,
                             "org.varnel.Varnel", nullptr);
}

timespec DeadlineOf(pw_thread_loop* Loop, std::chrono::steady_clock::time_point Since)
{
    const auto Left = GraphPatience - (std::chrono::steady_clock::now() - Since);
    timespec Deadline{};
    pw_thread_loop_get_time(Loop, &Deadline,
                            std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::nanoseconds>(Left).count()));
    return Deadline;
}

pw_core_events CoreEventsOf(decltype(pw_core_events::done) Done, decltype(pw_core_events::error) Error)
{
    pw_core_events Events{};
    Events.version = PW_VERSION_CORE_EVENTS;
    Events.done = Done;
    Events.error = Error;
    return Events;
}

}  // namespace

TPipeWireConnection::TPipeWireConnection(const std::string& Remote)
{
    InitOnce();
    ThreadLoop = pw_thread_loop_new("varnel-pipewire", nullptr);
    if (!ThreadLoop)
        return;
    Context = pw_context_new(pw_thread_loop_get_loop(ThreadLoop), ClientProperties(), 0);
    if (!Context || pw_thread_loop_start(ThreadLoop) < 0)
        return;
    TLock Held(*this);
    pw_properties* Properties =
        Remote.empty() ? nullptr : pw_properties_new(PW_KEY_REMOTE_NAME, Remote.c_str(), nullptr);
    FCore = pw_context_connect(Context, Properties, 0);
    if (!FCore)
        return;
    static const pw_core_events Events = CoreEventsOf(&TPipeWireConnection::Done, &TPipeWireConnection::Error);
    pw_core_add_listener(FCore, &CoreListener, &Events, this);
    Connected = RoundTrip();
}

// Stop order: the core leaves the server with the loop locked, then the loop stops and everything is freed.
TPipeWireConnection::~TPipeWireConnection()
{
    if (!ThreadLoop)
        return;
    {
        TLock Held(*this);
        if (FCore) {
            spa_hook_remove(&CoreListener);
            pw_core_disconnect(FCore);
        }
    }
    pw_thread_loop_stop(ThreadLoop);
    if (Context)
        pw_context_destroy(Context);
    pw_thread_loop_destroy(ThreadLoop);
}

bool TPipeWireConnection::WaitLocked(const std::function<bool()>& Done, std::chrono::steady_clock::time_point Since)
{
    timespec Deadline = DeadlineOf(ThreadLoop, Since);
    while (!Done())
        if (pw_thread_loop_timed_wait_full(ThreadLoop, &Deadline) == -ETIMEDOUT)
            return Done();
    return true;
}

bool TPipeWireConnection::RoundTrip()
{
    const auto Since = std::chrono::steady_clock::now();
    const int Sequence = pw_core_sync(FCore, PW_ID_CORE, 0);
    if (Sequence < 0)
        return false;
    return WaitLocked([&] { return LastDone == Sequence || FBroken; }, Since) && !FBroken;
}

void TPipeWireConnection::Done(void* Self, uint32_t Id, int Sequence)
{
    auto& This = *static_cast<TPipeWireConnection*>(Self);
    if (Id != PW_ID_CORE)
        return;
    This.LastDone = Sequence;
    This.Wake();
}

// An error on the core itself is the connection's end (the server gone: -EPIPE); others belong to one object,
// whose owner hears of it through its own events.
void TPipeWireConnection::Error(void* Self, uint32_t Id, int, int Result, const char*)
{
    auto& This = *static_cast<TPipeWireConnection*>(Self);
    if (Id != PW_ID_CORE || Result != -EPIPE || This.FBroken)
        return;
    This.FBroken = true;
    This.Wake();
    if (This.BrokenReport)
        This.BrokenReport();
}
