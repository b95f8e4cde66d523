// Turns SIGTERM, SIGINT and SIGHUP, and the end of the desktop session, into a close request of one window.
#pragma once

#include <QObject>

class QSessionManager;
class QSocketNotifier;
class QWidget;

// While it lives, each of those signals closes Window as its close box would, so that the window's close
// handler saves the settings. The signal handler only writes to a pipe; the close runs on the window thread
// once the event loop sees the pipe. A second signal of the same kind ends the program the default way, so a
// stuck close can still be ended. One instance per process.
class TCloseRequests : public QObject {
    Q_OBJECT

public:
    explicit TCloseRequests(QWidget& Window);
    ~TCloseRequests() override;
    TCloseRequests(const TCloseRequests&) = delete;
    TCloseRequests& operator=(const TCloseRequests&) = delete;

private:
    void SignalArrived();
    void SessionEnds();

    QWidget& Window;
    QSocketNotifier* Notifier = nullptr;
};
