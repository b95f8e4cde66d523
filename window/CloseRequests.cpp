// Turns SIGTERM, SIGINT and SIGHUP, and the end of the desktop session, into a close request of one window.
#include "CloseRequests.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QWidget>

namespace {

constexpr int ClosingSignals[] = {SIGTERM, SIGINT, SIGHUP};

int WakePipe[2] = {-1, -1};  // read end, write end; the handler's only link to the window thread

// Async-signal-safe: one byte into a non-blocking pipe. A full pipe already holds a wake-up.
void WakeWindowThread(int)
{
    const int Saved = errno;
    const char Byte = 1;
    [[maybe_unused]] const ssize_t Ignored = ::write(WakePipe[1], &Byte, 1);
    errno = Saved;
}

void SetHandlers(void (*Handler)(int), int Flags)
{
    struct sigaction Action {};
    Action.sa_handler = Handler;
    Action.sa_flags = Flags;
    sigemptyset(&Action.sa_mask);
    for (const int Signal : ClosingSignals)
        ::sigaction(Signal, &Action, nullptr);
}

void DrainPipe()
{
    char Bytes[64];
    while (::read(WakePipe[0], Bytes, sizeof Bytes) > 0) {
    }
}

}  // namespace

TCloseRequests::TCloseRequests(QWidget& Window) : Window(Window)
{
    if (::pipe2(WakePipe, O_NONBLOCK | O_CLOEXEC) == 0) {
        Notifier = new QSocketNotifier(WakePipe[0], QSocketNotifier::Read, this);
        connect(Notifier, &QSocketNotifier::activated, this, &TCloseRequests::SignalArrived);
        // SA_RESETHAND: a second signal while the close hangs ends the program the default way.
        SetHandlers(WakeWindowThread, SA_RESTART | SA_RESETHAND);
    }
    connect(qApp, &QGuiApplication::commitDataRequest, this, &TCloseRequests::SessionEnds);
    connect(qApp, &QCoreApplication::aboutToQuit, this, &TCloseRequests::SessionEnds);
}

TCloseRequests::~TCloseRequests()
{
    if (!Notifier)
        return;
    SetHandlers(SIG_DFL, 0);
    delete Notifier;
    ::close(WakePipe[0]);
    ::close(WakePipe[1]);
    WakePipe[0] = WakePipe[1] = -1;
}

void TCloseRequests::SignalArrived()
{
    DrainPipe();
    Window.close();
}

// The session manager asks to save, or the application is told to quit: the open window closes as at a
// close request, which saves. A window already closed has saved.
void TCloseRequests::SessionEnds()
{
    if (Window.isVisible())
        Window.close();
}
