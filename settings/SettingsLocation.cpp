// Where the settings file lives: beside the executable where that works, else in the user's XDG config folder.
#include "SettingsLocation.h"

#include "ProfileFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::string_view ConfigFolderName = "varnel";
constexpr std::string_view ConfigFileName = "varnel.ini";

std::string FolderOf(std::string_view Path)
{
    const size_t Slash = Path.rfind('/');
    if (Slash == std::string_view::npos)
        return ".";
    return Slash == 0 ? "/" : std::string(Path.substr(0, Slash));
}

// Anything at the path counts, a link that leads nowhere included: the save writes through it.
bool Exists(const std::string& Path)
{
    struct stat Status {};
    return ::lstat(Path.c_str(), &Status) == 0;
}

// Judged for the effective user, the one a save runs as.
bool IsWritableFolder(const std::string& Folder)
{
    return ::faccessat(AT_FDCWD, Folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0;
}

bool IsAbsolute(const std::optional<std::string>& Path) { return Path && !Path->empty() && (*Path)[0] == '/'; }

// The XDG config folder, or nothing when neither it nor a home folder is known.
std::optional<std::string> ConfigHome(const TSettingsEnvironment& Environment)
{
    if (IsAbsolute(Environment.XdgConfigHome))
        return Environment.XdgConfigHome;
    if (IsAbsolute(Environment.Home))
        return *Environment.Home + "/.config";
    return std::nullopt;
}

std::optional<std::string> Variable(const char* Name)
{
    const char* Value = std::getenv(Name);
    return Value ? std::optional<std::string>(Value) : std::nullopt;
}

// HOME, or the home folder of the password database where HOME is not set.
std::optional<std::string> HomeFolder()
{
    if (std::optional<std::string> Home = Variable("HOME"))
        return Home;
    std::vector<char> Buffer(16384);
    passwd Entry{};
    passwd* Found = nullptr;
    if (::getpwuid_r(::getuid(), &Entry, Buffer.data(), Buffer.size(), &Found) != 0 || !Found || !Found->pw_dir)
        return std::nullopt;
    return std::string(Found->pw_dir);
}

}  // namespace

std::string SettingsFilePath(std::string_view ExecutablePath, const TSettingsEnvironment& Environment)
{
    std::string Beside = IniFileName(ExecutablePath);
    if (Exists(Beside) || IsWritableFolder(FolderOf(Beside)))
        return Beside;
    const std::optional<std::string> Config = ConfigHome(Environment);
    if (!Config)
        return Beside;  // nowhere better; the save fails there as it would anyway
    return *Config + "/" + std::string(ConfigFolderName) + "/" + std::string(ConfigFileName);
}

TSettingsEnvironment ProcessSettingsEnvironment() { return {Variable("XDG_CONFIG_HOME"), HomeFolder()}; }

std::string SettingsFilePath(std::string_view ExecutablePath)
{
    const std::string Path = SettingsFilePath(ExecutablePath, ProcessSettingsEnvironment());
    if (Path != IniFileName(ExecutablePath))
        MakeSettingsFolder(Path);
    return Path;
}

bool MakeSettingsFolder(std::string_view SettingsPath)
{
    const std::string Folder = FolderOf(SettingsPath);
    struct stat Status {};
    if (::stat(Folder.c_str(), &Status) == 0)
        return S_ISDIR(Status.st_mode);
    if (Folder != "/" && Folder != "." && !MakeSettingsFolder(Folder))
        return false;
    return ::mkdir(Folder.c_str(), 0700) == 0 || errno == EEXIST;
}
