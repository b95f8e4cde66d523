// Runs PipeWire for one test, as root or not, without a desktop session, never touching the user's own servers.
#include "PipeWireDaemon.h"

#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "WaitUntil.h"

namespace {

// Before any test and any thread: the test's own clients write into a home of their own.
[[maybe_unused]] const std::filesystem::path& TestHome = UsePrivateHome();

// The session manager's configuration beside its stock one: no monitors of the machine's ALSA cards, Bluetooth,
// cameras, and no device reservation, so that the test's graph has its own sinks only and never takes or defaults
// to a real card. Fragments in its configuration folder run after the stock ones of the same kind, before
// 90-enable-all.lua starts what is enabled.
constexpr const char* MainFragment = R"(alsa_monitor.enabled = false
alsa_monitor.properties["alsa.reserve"] = false
v4l2_monitor.enabled = false
libcamera_monitor.enabled = false
)";
constexpr const char* BluetoothFragment = "bluez_monitor.enabled = false\n";

void WriteSessionManagerConfig(const std::filesystem::path& ConfigHome)
{
    const std::pair<const char*, const char*> Fragments[] = {{"main.lua.d", MainFragment},
                                                             {"bluetooth.lua.d", BluetoothFragment}};
    for (const auto& [Folder, Text] : Fragments) {
        const auto Dir = ConfigHome / "wireplumber" / Folder;
        std::filesystem::create_directories(Dir);
        std::ofstream(Dir / "51-varnel-test.lua") << Text;
    }
}

std::string SinkNode(const TPipeWireSink& Sink)
{
    return "{ factory.name=support.null-audio-sink node.name=" + Sink.Name + " node.description=\"" + Sink.Description
           + "\" media.class=Audio/Sink object.linger=true audio.rate=" + std::to_string(Sink.Rate)
           + " audio.channels=" + std::to_string(Sink.Channels)
           + (Sink.Channels == 2 ? " audio.position=[FL FR]" : " audio.position=[MONO]") + " }";
}

// pw-metadata prints "update: id:0 key:'default.audio.sink' value:'{"name":"varnel_test"}' type:'Spa:String:JSON'".
std::string DefaultNameIn(const std::string& Printed)
{
    const std::string Key = "key:'default.audio.sink' value:'{\"name\":\"";
    const size_t At = Printed.find(Key);
    if (At == std::string::npos)
        return "";
    const size_t Start = At + Key.size();
    return Printed.substr(Start, Printed.find('"', Start) - Start);
}

}  // namespace

TPipeWireDaemon::TPipeWireDaemon(TPipeWireOptions Options) : Options(std::move(Options))
{
    std::filesystem::create_directories(Dir.File("runtime"));
    ::chmod(Dir.File("runtime").c_str(), 0700);
    WriteSessionManagerConfig(Dir.File("config"));
    Bus = std::make_unique<TChildProcess>("/usr/bin/dbus-daemon",
                                          std::vector<std::string>{"--session", "--nofork", "--nopidfile",
                                                                   "--address=unix:path=" + Dir.File("bus").string()},
                                          TChildOptions{Environment()});
    if (!WaitUntil([this] { return std::filesystem::exists(Dir.File("bus")); }) || !Start())
        throw std::runtime_error("the test's PipeWire did not start; its logs: " + Dir.Path().string());
}

TPipeWireDaemon::~TPipeWireDaemon()
{
    Stop();
    Bus->Signal(SIGTERM);
    Bus->Wait();
}

std::string TPipeWireDaemon::Remote() const { return Dir.File("runtime/pipewire-0").string(); }

std::string TPipeWireDaemon::PulseServer() const { return "unix:" + Dir.File("runtime/pulse/native").string(); }

std::vector<std::string> TPipeWireDaemon::ClientEnvironment() const
{
    return {"XDG_RUNTIME_DIR=" + Dir.File("runtime").string(), "PIPEWIRE_REMOTE=" + Remote(),
            "PULSE_SERVER=" + PulseServer(), "DBUS_SESSION_BUS_ADDRESS=unix:path=" + Dir.File("bus").string()};
}

// Its own home, configuration and state folders: wireplumber keeps the chosen default output there, and a test
// starts from none.
std::vector<std::string> TPipeWireDaemon::Environment() const
{
    const std::string Home = Dir.Path().string();
    std::vector<std::string> Variables{"HOME=" + Home, "XDG_CONFIG_HOME=" + Home + "/config",
                                       "XDG_STATE_HOME=" + Home + "/state", "XDG_DATA_HOME=" + Home + "/data"};
    const std::vector<std::string> Client = ClientEnvironment();
    Variables.insert(Variables.end(), Client.begin(), Client.end());
    return Variables;
}

bool TPipeWireDaemon::StartServer(const std::string& Name, const std::filesystem::path& Socket)
{
    // Its log to a file: a pipe that nobody reads while it runs would fill and stop it.
    const std::string Command = "exec /usr/bin/" + Name + " 2>>'" + Dir.File(Name + ".log").string() + "'";
    Servers.emplace_back(Name, std::make_unique<TChildProcess>("/bin/sh", std::vector<std::string>{"-c", Command},
                                                               TChildOptions{Environment()}));
    return Socket.empty() || WaitUntil([&Socket] { return std::filesystem::exists(Socket); });
}

// pipewire, then the session manager that links streams to sinks and keeps the default, then the pulse server;
// then the sinks, and a wait until the session manager has made the first one the default.
bool TPipeWireDaemon::Start()
{
    std::filesystem::remove(Remote());
    if (!StartServer("pipewire", Remote()) || !StartServer("wireplumber", {}))
        return false;
    if (Options.WithPulse && !StartServer("pipewire-pulse", Dir.File("runtime/pulse/native")))
        return false;
    for (const TPipeWireSink& Sink : Options.Sinks)
        if (!AddSink(Sink))
            return false;
    return Options.Sinks.empty() || WaitUntil([this] { return DefaultSink() == Options.Sinks.front().Name; });
}

void TPipeWireDaemon::Stop()
{
    while (!Servers.empty()) {
        Servers.back().second->Signal(SIGTERM);
        Servers.back().second->Wait();
        Servers.pop_back();
    }
}

bool TPipeWireDaemon::Answers() const { return Run("pw-cli", {"info", "0"}).Status == 0; }

pid_t TPipeWireDaemon::ProcessId(const std::string& Server) const
{
    for (const auto& [Name, Process] : Servers)
        if (Name == Server)
            return Process->ProcessId();
    return -1;
}

TChildResult TPipeWireDaemon::Run(const std::string& Tool, const std::vector<std::string>& Args) const
{
    return RunChild("/usr/bin/" + Tool, Args, {Environment()});
}

bool TPipeWireDaemon::AddSink(const TPipeWireSink& Sink) const
{
    return Run("pw-cli", {"create-node", "adapter", SinkNode(Sink)}).Status == 0
           && WaitUntil([&] { return NodeIdOf(Sink.Name) != 0; });
}

bool TPipeWireDaemon::RemoveSink(const std::string& Name) const
{
    const uint32_t Id = NodeIdOf(Name);
    return Id != 0 && DestroyNode(Id);
}

bool TPipeWireDaemon::DestroyNode(uint32_t Id) const
{
    return Run("pw-cli", {"destroy", std::to_string(Id)}).Status == 0;
}

bool TPipeWireDaemon::SetDefaultSink(const std::string& Name) const
{
    return Run("pw-metadata", {"-n", "default", "0", "default.configured.audio.sink", "{ \"name\": \"" + Name + "\" }",
                               "Spa:String:JSON"})
                   .Status
               == 0
           && WaitUntil([&] { return DefaultSink() == Name; });
}

std::string TPipeWireDaemon::DefaultSink() const { return DefaultNameIn(Run("pw-metadata", {"-n", "default"}).Out); }

// pw-link -l -I lists each input port, with the ports linked into it on the lines below:
//   "  45 varnel_test:playback_FL" then "  52   |<- varnel:output_FL".
std::vector<std::string> TPipeWireDaemon::NodesPlayingOn(const std::string& Sink) const
{
    std::vector<std::string> Nodes;
    std::istringstream Lines(Run("pw-link", {"-l", "-i"}).Out);
    bool OnSink = false;
    for (std::string Line; std::getline(Lines, Line);) {
        const size_t Arrow = Line.find("|<- ");
        if (Arrow == std::string::npos) {
            OnSink = Line.rfind(Sink + ":", 0) == 0;
            continue;
        }
        const std::string Node = Line.substr(Arrow + 4, Line.find(':', Arrow) - Arrow - 4);
        if (OnSink && std::find(Nodes.begin(), Nodes.end(), Node) == Nodes.end())
            Nodes.push_back(Node);
    }
    return Nodes;
}

// pw-cli ls Node prints "\tid 42, type PipeWire:Interface:Node/3" and then the node's properties, among them
// "node.name = \"varnel_test\"".
uint32_t TPipeWireDaemon::NodeIdOf(const std::string& Name) const
{
    std::istringstream Lines(Run("pw-cli", {"ls", "Node"}).Out);
    uint32_t Id = 0;
    for (std::string Line; std::getline(Lines, Line);) {
        if (const size_t At = Line.find("id "); At != std::string::npos && Line.find("type ") != std::string::npos)
            Id = static_cast<uint32_t>(std::stoul(Line.substr(At + 3)));
        else if (Line.find("node.name = \"" + Name + "\"") != std::string::npos)
            return Id;
    }
    return 0;
}
