// Runs a program as a user's shell would, without a display, and collects its exit status and output.
#include "ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string_view>

// POSIX does not require any header to declare environ, so it is declared here.
extern char** environ;

namespace {

// Each name is matched together with its '=', so only that exact variable is dropped and a longer
// name starting with the same letters is kept.
bool IsDisplayVariable(std::string_view Entry)
{
    for (const std::string_view Name : {"DISPLAY=", "WAYLAND_DISPLAY=", "QT_QPA_PLATFORM="})
        if (Entry.substr(0, Name.size()) == Name)
            return true;
    return false;
}

// "NAME=" of a NAME=VALUE entry.
std::string_view NameOf(std::string_view Entry) { return Entry.substr(0, Entry.find('=') + 1); }

// Names are compared up to and including '='. For an entry with no '=', find gives npos, and npos
// + 1 wraps to 0, so its name is empty and matches any other such entry.
bool IsNamedIn(std::string_view Entry, const std::vector<std::string>& Extra)
{
    return std::any_of(Extra.begin(), Extra.end(),
                       [&](const std::string& Own) { return NameOf(Own) == NameOf(Entry); });
}

// The test's own NAME=VALUE wins over an inherited one of the same name: a PULSE_SERVER or VARNEL_AUDIO in the
// developer's shell never reaches a child that the test points elsewhere.
std::vector<std::string> ChildEnvironment(const std::vector<std::string>& Extra)
{
    std::vector<std::string> Entries;
    for (char** Entry = environ; *Entry; ++Entry)
        if (!IsDisplayVariable(*Entry) && !IsNamedIn(*Entry, Extra))
            Entries.emplace_back(*Entry);
    // The test's own entries go after the inherited ones; inherited entries with the same names
    // were left out above.
    Entries.insert(Entries.end(), Extra.begin(), Extra.end());
    return Entries;
}

// The pointers reach into Texts' buffers, so they stay valid only while Texts lives unchanged; the
// final null ends the list, as execve requires.
std::vector<char*> Pointers(std::vector<std::string>& Texts)
{
    std::vector<char*> List;
    for (std::string& Text : Texts)
        List.push_back(Text.data());
    List.push_back(nullptr);
    return List;
}

// Drains whichever pipe has data; a closed pipe is set to -1.
void ReadSome(int& Pipe, std::string& Into)
{
    char Chunk[65536];
    const ssize_t Count = ::read(Pipe, Chunk, sizeof Chunk);
    // A count of 0 is end of file. A read cut short by a signal leaves the pipe open for the next
    // poll, and any other failure closes it as well.
    if (Count > 0) {
        Into.append(Chunk, static_cast<size_t>(Count));
    } else if (Count == 0 || errno != EINTR) {
        ::close(Pipe);
        Pipe = -1;
    }
}

}  // namespace

TChildProcess::TChildProcess(const std::string& Program, const std::vector<std::string>& Args,
                             const TChildOptions& Options)
{
    std::vector<std::string> Argv{Program};
    Argv.insert(Argv.end(), Args.begin(), Args.end());
    std::vector<std::string> Environment = ChildEnvironment(Options.Environment);
    // The vectors are built before fork, so the child only copies descriptors, sets the limit and
    // calls exec, without allocating.
    std::vector<char*> ArgPointers = Pointers(Argv);
    std::vector<char*> EnvPointers = Pointers(Environment);
    int Out[2], Err[2];
    // With O_CLOEXEC the original pipe ends close at exec; the copies dup2 makes on descriptors 1
    // and 2 do not have the flag and stay open.
    if (::pipe2(Out, O_CLOEXEC) != 0 || ::pipe2(Err, O_CLOEXEC) != 0)
        throw std::runtime_error("no pipe for the child");
    // If fork fails, Pid is -1, the write ends are still closed below, and Wait then sees end of
    // file at once and returns a Status of -1.
    Pid = ::fork();
    if (Pid == 0) {  // only async-signal-safe calls until exec
        ::dup2(Out[1], STDOUT_FILENO);
        ::dup2(Err[1], STDERR_FILENO);
        if (Options.FileSizeLimit >= 0) {
            // The soft and hard limits are set alike, so the child cannot raise its own limit
            // back.
            const rlimit Limit{static_cast<rlim_t>(Options.FileSizeLimit), static_cast<rlim_t>(Options.FileSizeLimit)};
            ::setrlimit(RLIMIT_FSIZE, &Limit);
        }
        ::execve(Program.c_str(), ArgPointers.data(), EnvPointers.data());
        ::_exit(127);
    }
    ::close(Out[1]);
    ::close(Err[1]);
    // The parent keeps only the read ends, so each pipe reaches end of file once every process
    // holding a write end has closed it.
    OutPipe = Out[0];
    ErrPipe = Err[0];
}

TChildProcess::~TChildProcess()
{
    // Wait after the kill reaps the child, so no zombie is left; once Wait has run, Pid is -1 and
    // this block is skipped.
    if (Pid > 0) {
        ::kill(Pid, SIGKILL);
        Wait();
    }
}

void TChildProcess::Signal(int Number) const
{
    // Once Wait has reaped the child, Pid is -1, so no signal can reach a later process that
    // reuses the number.
    if (Pid > 0)
        ::kill(Pid, Number);
}

TChildResult TChildProcess::Wait()
{
    TChildResult Result;
    // Both pipes are read until they close, so the child never blocks on a full pipe while the
    // parent waits for it.
    while (OutPipe >= 0 || ErrPipe >= 0) {
        // poll ignores a descriptor of -1, so a pipe that is already closed is simply left out.
        pollfd Pipes[2] = {{OutPipe, POLLIN, 0}, {ErrPipe, POLLIN, 0}};
        if (::poll(Pipes, 2, -1) < 0)
            continue;
        // A hangup also sets revents; the read that follows then returns 0 and closes the pipe.
        if (Pipes[0].revents)
            ReadSome(OutPipe, Result.Out);
        if (Pipes[1].revents)
            ReadSome(ErrPipe, Result.Err);
    }
    int Status = 0;
    // Only a normal exit sets Status; a child ended by a signal leaves it at -1.
    if (Pid > 0 && ::waitpid(Pid, &Status, 0) == Pid && WIFEXITED(Status))
        Result.Status = WEXITSTATUS(Status);
    Pid = -1;
    return Result;
}
