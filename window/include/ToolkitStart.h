// The toolkit's start: a display that does not answer ends the program with one line and status 1, not Qt's abort.
#pragma once

// While it lives and until Started, the toolkit's messages are held back; should the toolkit give up for want of a
// display or a platform (DISPLAY=:55 where no server listens, "-platform nosuch"), the program prints one line
// saying why and exits with status 1 at once, leaving no core. Made right before the QApplication.
class TToolkitStart {
public:
    TToolkitStart();
    ~TToolkitStart();  // as Started, when it was not called
    TToolkitStart(const TToolkitStart&) = delete;
    TToolkitStart& operator=(const TToolkitStart&) = delete;

    // The toolkit runs: its handler is back, and the messages held back go to it in their order.
    void Started();
};
