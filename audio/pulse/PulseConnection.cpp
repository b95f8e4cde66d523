// A client connection to the sound server on a threaded main loop of libpulse; bounded waits on it.
#include "PulseConnection.h"

#include <memory>

namespace {

// What a desktop mixer shows for the program: its name, and the desktop entry's id and icon name.
constexpr const char* ApplicationName = "Varnel";
// The same id also serves as the icon name in the client properties below.
constexpr const char* DesktopEntryId = "org.varnel.Varnel";

// Deleter that lets a unique_ptr free a property list when it goes out of scope.
struct TProplistFree {
    void operator()(pa_proplist* List) const { pa_proplist_free(List); }
};

// The returned list is a temporary in the constructor, so it lives only until the end of the full
// expression that creates the context.
std::unique_ptr<pa_proplist, TProplistFree> ClientProperties()
{
    std::unique_ptr<pa_proplist, TProplistFree> List(pa_proplist_new());
    pa_proplist_sets(List.get(), PA_PROP_APPLICATION_NAME, ApplicationName);
    pa_proplist_sets(List.get(), PA_PROP_APPLICATION_ID, DesktopEntryId);
    pa_proplist_sets(List.get(), PA_PROP_APPLICATION_ICON_NAME, DesktopEntryId);
    return List;
}

// Truncates toward zero to whole microseconds, the unit that libpulse's timers take.
pa_usec_t MicrosecondsOf(std::chrono::steady_clock::duration Span)
{
    return static_cast<pa_usec_t>(std::chrono::duration_cast<std::chrono::microseconds>(Span).count());
}

}  // namespace

TPulseConnection::TPulseConnection(const std::string& Server) : MainLoop(pa_threaded_mainloop_new())
{
    Client =
        pa_context_new_with_proplist(pa_threaded_mainloop_get_api(MainLoop), ApplicationName, ClientProperties().get());
    pa_context_set_state_callback(Client, &TPulseConnection::StateChanged, this);
    // Taken before connecting, so the connect call itself counts against ServerPatience.
    const auto Since = std::chrono::steady_clock::now();
    // On failure the constructor returns early and Connected stays false, so Ready reports no
    // connection.
    if (pa_context_connect(Client, Server.empty() ? nullptr : Server.c_str(), PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0
        || pa_threaded_mainloop_start(MainLoop) < 0)
        return;
    TLock Held(*this);
    // True only when the context reached READY in time; a context that failed or terminated ends
    // the wait early but still leaves this false.
    Connected =
        WaitLocked(
            [this] {
                return pa_context_get_state(Client) == PA_CONTEXT_READY || HasEnded(pa_context_get_state(Client));
            },
            Since)
        && pa_context_get_state(Client) == PA_CONTEXT_READY;
}

// Stop order: the context goes while the loop is locked, then the loop thread is joined.
TPulseConnection::~TPulseConnection()
{
    {
        TLock Held(*this);
        // Cleared first so that teardown does not call Wake on an object being destroyed.
        pa_context_set_state_callback(Client, nullptr, nullptr);
        pa_context_disconnect(Client);
        pa_context_unref(Client);
    }
    // Stop comes after the lock is released: stopping joins the loop thread, and that thread
    // cannot finish while this thread holds its lock.
    pa_threaded_mainloop_stop(MainLoop);
    pa_threaded_mainloop_free(MainLoop);
}

bool TPulseConnection::WaitLocked(const std::function<bool()>& Done, std::chrono::steady_clock::time_point Since)
{
    const auto Deadline = Since + ServerPatience;
    const auto Now = std::chrono::steady_clock::now();
    // Already done, or already past the deadline: no alarm is set and the predicate's current
    // value is returned.
    if (Done() || Now >= Deadline)
        return Done();
    // pa_threaded_mainloop_wait has no timeout, so an alarm at the deadline wakes it through
    // DeadlinePassed; with 500 ms already gone, it fires 1 500 000 µs ahead.
    pa_time_event* Alarm = pa_context_rttime_new(Client, pa_rtclock_now() + MicrosecondsOf(Deadline - Now),
                                                 &TPulseConnection::DeadlinePassed, this);
    // Both conditions are checked again after each wake, since any signal on the loop can end the
    // wait.
    while (!Done() && std::chrono::steady_clock::now() < Deadline)
        pa_threaded_mainloop_wait(MainLoop);
    pa_threaded_mainloop_get_api(MainLoop)->time_free(Alarm);
    return Done();
}

bool TPulseConnection::Complete(pa_operation* Operation)
{
    if (!Operation)
        return false;
    pa_operation_set_state_callback(Operation, &TPulseConnection::OperationChanged, this);
    // Each operation gets a full ServerPatience of its own, counted from now.
    const bool Ended = WaitLocked([Operation] { return pa_operation_get_state(Operation) != PA_OPERATION_RUNNING; },
                                  std::chrono::steady_clock::now());
    if (!Ended)
        pa_operation_cancel(Operation);
    pa_operation_unref(Operation);
    return Ended;
}

// Every callback only wakes the waiter; the waiter's predicate decides what changed.
void TPulseConnection::StateChanged(pa_context*, void* Self) { static_cast<TPulseConnection*>(Self)->Wake(); }

void TPulseConnection::OperationChanged(pa_operation*, void* Self) { static_cast<TPulseConnection*>(Self)->Wake(); }

void TPulseConnection::DeadlinePassed(pa_mainloop_api*, pa_time_event*, const timeval*, void* Self)
{
    static_cast<TPulseConnection*>(Self)->Wake();
}
