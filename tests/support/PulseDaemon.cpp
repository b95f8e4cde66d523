// Runs PulseAudio for one test, as root or not, without a desktop session, never touching the user's own server.
#include "PulseDaemon.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "CaptureFiles.h"
#include "WaitUntil.h"

namespace {

// Before any test and any thread: the test's own clients write into a home of their own.
[[maybe_unused]] const std::filesystem::path& TestHome = UsePrivateHome();

// The module line of a null sink. norewinds: without it the monitor loses the first milliseconds of a stream,
// which the sink rewinds to mix in after the monitor passed them on.
std::string NullSinkModule(const TNullSink& Sink)
{
    return "sink_name=" + Sink.Name + " format=" + Sink.Format + " rate=" + std::to_string(Sink.Rate)
           + " channels=" + std::to_string(Sink.Channels) + " norewinds=1 sink_properties='device.description=\""
           + Sink.Description + "\"'";
}

bool Connects(const std::string& Socket)
{
    const int Fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    std::strncpy(Address.sun_path, Socket.c_str(), sizeof Address.sun_path - 1);
    const bool Connected = ::connect(Fd, reinterpret_cast<const sockaddr*>(&Address), sizeof Address) == 0;
    ::close(Fd);
    return Connected;
}

}  // namespace

TPulseDaemon::TPulseDaemon(std::vector<TNullSink> Sinks)
    : Sinks(std::move(Sinks)), Socket(Dir.File("native").string()), FServer("unix:" + Socket)
{
    if (!Start())
        throw std::runtime_error("the test's PulseAudio daemon did not answer; its log: " + Dir.File("log").string());
}

TPulseDaemon::~TPulseDaemon() { Stop(); }

// No configuration file (-n): no sound cards, no suspend on idle, no D-Bus; its runtime and state folders are the
// test's own, and it stays until stopped. Its audio thread takes real-time priority where it may, as a desktop's
// server does: without it, under load, the server's messages come apart and a client wakes more often.
bool TPulseDaemon::Start()
{
    std::vector<std::string> Args{"--daemonize=no", "--system=no", "--exit-idle-time=-1", "-n",
                                  "--log-target=file:" + Dir.File("log").string()};
    for (const TNullSink& Sink : Sinks)
        Args.push_back("--load=module-null-sink " + NullSinkModule(Sink));
    Args.push_back("--load=module-native-protocol-unix auth-anonymous=1 socket=" + Socket);
    Args.push_back("--load=module-cli-protocol-unix");  // for pacmd: pactl cannot end a stream
    std::filesystem::create_directories(Dir.File("runtime"));
    Process = std::make_unique<TChildProcess>("/usr/bin/pulseaudio", Args, TChildOptions{Environment()});
    return WaitUntil([this] { return Answers(); });
}

void TPulseDaemon::Stop()
{
    if (!Process)
        return;
    Process->Signal(SIGTERM);
    Process->Wait();
    Process.reset();
}

bool TPulseDaemon::Answers() const { return Connects(Socket); }

std::vector<std::string> TPulseDaemon::Environment() const
{
    const std::string Home = Dir.Path().string();
    // No session bus: on a desktop the daemon would claim the user's server's name there and quit when it is taken
    // (by that server, or by a sibling test's daemon under ctest -j).
    return {"HOME=" + Home,
            "XDG_RUNTIME_DIR=" + Home + "/runtime",
            "PULSE_RUNTIME_PATH=" + Home + "/runtime",
            "XDG_CONFIG_HOME=" + Home + "/config",
            "PULSE_STATE_PATH=" + Home + "/state",
            "DBUS_SESSION_BUS_ADDRESS=unix:path=" + Home + "/no-session-bus"};
}

TChildResult TPulseDaemon::Pacmd(const std::vector<std::string>& Args) const
{
    return RunChild("/usr/bin/pacmd", Args, {Environment()});
}

TChildResult TPulseDaemon::Pactl(const std::vector<std::string>& Args) const
{
    std::vector<std::string> Told{"--server=" + FServer};  // never the user's server, whatever the shell says
    Told.insert(Told.end(), Args.begin(), Args.end());
    return RunChild("/usr/bin/pactl", Told, {ClientEnvironment()});
}

int TPulseDaemon::LoadNullSink(const TNullSink& Sink) const
{
    const TChildResult Loaded = Pactl({"load-module", "module-null-sink", NullSinkModule(Sink)});
    return Loaded.Status == 0 ? std::stoi(Loaded.Out) : -1;
}

bool TPulseDaemon::UnloadSink(const std::string& Name) const
{
    const std::string Listed = Pactl({"list", "sinks"}).Out;
    const size_t Sink = Listed.find("Name: " + Name + "\n");
    const std::string Owner = "Owner Module: ";
    const size_t Module = Sink == std::string::npos ? Sink : Listed.find(Owner, Sink);
    if (Module == std::string::npos)
        return false;
    return Pactl({"unload-module", std::to_string(std::stoi(Listed.substr(Module + Owner.size())))}).Status == 0;
}

int TPulseDaemon::FirstSinkInput() const
{
    const TChildResult Listed = Pactl({"list", "short", "sink-inputs"});
    return Listed.Status == 0 && !Listed.Out.empty() ? std::stoi(Listed.Out) : -1;
}

// parec dups the file onto its output; a short fragment keeps what it holds back small.
TMonitorRecording::TMonitorRecording(const TPulseDaemon& Daemon, const TNullSink& Sink, std::filesystem::path File)
    : TMonitorRecording(Daemon.Server(), Sink, std::move(File))
{
}

TMonitorRecording::TMonitorRecording(const std::string& Server, const TNullSink& Sink, std::filesystem::path File,
                                     int LatencyMsec)
    : File(std::move(File)),
      Recorder("/usr/bin/parec",
               {"--server=" + Server, "--raw", "--device=" + Sink.Name + ".monitor", "--format=" + Sink.Format,
                "--rate=" + std::to_string(Sink.Rate), "--channels=" + std::to_string(Sink.Channels),
                "--latency-msec=" + std::to_string(LatencyMsec), this->File.string()},
               {{"PULSE_SERVER=" + Server}})
{
}

TMonitorRecording::~TMonitorRecording() { Stop(); }

bool TMonitorRecording::Started() const
{
    return WaitUntil([this] { return Bytes() > 0; });
}

uintmax_t TMonitorRecording::Bytes() const { return CapturedBytes(File); }

std::vector<char> TMonitorRecording::Stop()
{
    Recorder.Signal(SIGINT);
    Recorder.Wait();
    return ReadBytes(File);
}
