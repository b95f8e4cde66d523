// Process counters from /proc and a peer program started beside the benchmark.
#include "ProcessCost.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <thread>

// The process's environment, which EnvironmentWith copies so that the peer inherits everything
// this process has.
extern char** environ;

namespace {

// Pid 0 stands for this process, as it does for clock_getcpuclockid.
std::filesystem::path ProcFolder(pid_t Pid) { return Pid == 0 ? "/proc/self" : "/proc/" + std::to_string(Pid); }

// The process CPU-time clock adds up user and system time across all threads. The result is
// nullopt when the pid is gone or the clock cannot be read.
std::optional<double> CpuSecondsOf(pid_t Pid)
{
    clockid_t Clock;
    timespec Time{};
    if (clock_getcpuclockid(Pid, &Clock) != 0 || clock_gettime(Clock, &Time) != 0)
        return std::nullopt;
    return Time.tv_sec + Time.tv_nsec * 1e-9;
}

uint64_t VoluntarySwitchesOf(const std::filesystem::path& TaskStatus)
{
    static const std::string Key = "voluntary_ctxt_switches:";
    std::ifstream In(TaskStatus);
    for (std::string Line; std::getline(In, Line);)
        if (Line.compare(0, Key.size(), Key) == 0)
            return std::stoull(Line.substr(Key.size()));
    return 0;  // the thread ended while it was read
}

// Only threads listed under task now are counted. The result is nullopt when the process's folder
// cannot be opened.
std::optional<uint64_t> WakeupsOf(pid_t Pid)
{
    std::error_code Error;
    std::filesystem::directory_iterator Tasks(ProcFolder(Pid) / "task", Error);
    if (Error)
        return std::nullopt;
    uint64_t Sum = 0;
    for (const auto& Task : Tasks)
        Sum += VoluntarySwitchesOf(Task.path() / "status");
    return Sum;
}

// This process's environment with Additions after it; a later entry of the same name wins in getenv.
std::vector<std::string> EnvironmentWith(const std::vector<std::string>& Additions)
{
    std::vector<std::string> All;
    for (char** Entry = environ; *Entry; ++Entry)
        All.emplace_back(*Entry);
    for (const std::string& Addition : Additions) {
        // The name keeps its '=', so "AUDIODEV=" matches only that variable and not a longer name
        // that starts the same way. Any inherited entry of that name is erased first, so the child
        // sees exactly one value.
        const std::string Name = Addition.substr(0, Addition.find('=') + 1);
        std::erase_if(All, [&](const std::string& Entry) { return Entry.compare(0, Name.size(), Name) == 0; });
        All.push_back(Addition);
    }
    return All;
}

// The pointers point into the strings' own buffers and end in nullptr, as execvpe expects. They
// are valid only while Strings lives unchanged.
std::vector<char*> PointersTo(std::vector<std::string>& Strings)
{
    std::vector<char*> Pointers;
    for (std::string& Text : Strings)
        Pointers.push_back(Text.data());
    Pointers.push_back(nullptr);
    return Pointers;
}

}  // namespace

std::optional<TProcessCount> ReadProcessCount(pid_t Pid)
{
    const auto Time = std::chrono::steady_clock::now();
    const auto Cpu = CpuSecondsOf(Pid);
    const auto Wakeups = WakeupsOf(Pid);
    if (!Cpu || !Wakeups)
        return std::nullopt;
    return TProcessCount{Time, *Cpu, *Wakeups};
}

// These are rates per second of wall time. For example, 0.02 CPU seconds and 100 switches over a 2
// s window give 0.01 and 50.
TProcessCost CostBetween(const TProcessCount& Before, const TProcessCount& After)
{
    const double Seconds = std::chrono::duration<double>(After.Time - Before.Time).count();
    return {(After.CpuSeconds - Before.CpuSeconds) / Seconds,
            static_cast<double>(After.Wakeups - Before.Wakeups) / Seconds};
}

TPeerProcess::TPeerProcess(const std::vector<std::string>& Arguments, const std::vector<std::string>& Environment)
{
    // The copies live until after fork, because Argv and Envp point into them.
    std::vector<std::string> ArgumentCopies = Arguments;
    std::vector<std::string> EnvironmentCopies = EnvironmentWith(Environment);
    const std::vector<char*> Argv = PointersTo(ArgumentCopies);
    const std::vector<char*> Envp = PointersTo(EnvironmentCopies);
    // Opened before fork. With O_CLOEXEC this descriptor closes at exec, while the dup2 copies on
    // stdout and stderr stay open.
    const int Quiet = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    Child = ::fork();
    if (Child == 0) {
        ::dup2(Quiet, STDOUT_FILENO);
        ::dup2(Quiet, STDERR_FILENO);
        ::execvpe(Argv[0], Argv.data(), Envp.data());
        ::_exit(127);
    }
    if (Quiet >= 0)
        ::close(Quiet);
}

TPeerProcess::~TPeerProcess()
{
    // Nothing needs ending when fork failed (Child is -1) or Running has already reaped the child.
    if (Child <= 0 || Reaped)
        return;
    ::kill(Child, SIGTERM);
    ::waitpid(Child, nullptr, 0);
}

bool TPeerProcess::Running()
{
    if (Child <= 0 || Reaped)
        return false;
    // With WNOHANG the call returns at once. It returns Child only when the child has ended and
    // been reaped, so no later wait is made on it.
    Reaped = ::waitpid(Child, nullptr, WNOHANG) == Child;
    return !Reaped;
}

std::optional<TProcessCost> CostOver(pid_t Pid, std::chrono::duration<double> Window)
{
    return CostsOver({Pid}, Window).front();
}

std::vector<std::optional<TProcessCost>> CostsOver(const std::vector<pid_t>& Pids, std::chrono::duration<double> Window)
{
    // Every first reading is taken before the one shared sleep, so all processes are measured over
    // the same window.
    std::vector<std::optional<TProcessCount>> Before;
    for (const pid_t Pid : Pids)
        Before.push_back(ReadProcessCount(Pid));
    std::this_thread::sleep_for(Window);
    std::vector<std::optional<TProcessCost>> Costs;
    for (size_t I = 0; I < Pids.size(); ++I) {
        const auto After = ReadProcessCount(Pids[I]);
        Costs.push_back(Before[I] && After ? std::optional(CostBetween(*Before[I], *After)) : std::nullopt);
    }
    return Costs;
}
