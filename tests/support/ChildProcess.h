// Runs a program as a user's shell would, without a display, and collects its exit status and output.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

struct TChildResult {
    int Status = -1;  // the exit status; -1 when it ended by a signal or never ran
    std::string Out;  // standard output
    std::string Err;  // standard error
};

struct TChildOptions {
    std::vector<std::string> Environment;  // NAME=VALUE over this process's, less the display variables
    long FileSizeLimit = -1;               // bytes a file it writes may reach; -1: no limit
};

// DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM are always taken out of its environment.
class TChildProcess {
public:
    TChildProcess(const std::string& Program, const std::vector<std::string>& Args, const TChildOptions& Options = {});
    ~TChildProcess();  // kills it if it still runs
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    void Signal(int Number) const;
    pid_t ProcessId() const { return Pid; }
    // Reads its output to the end and waits for it to end.
    TChildResult Wait();

private:
    pid_t Pid = -1;
    int OutPipe = -1;
    int ErrPipe = -1;
};

inline TChildResult RunChild(const std::string& Program, const std::vector<std::string>& Args,
                             const TChildOptions& Options = {})
{
    return TChildProcess(Program, Args, Options).Wait();
}
