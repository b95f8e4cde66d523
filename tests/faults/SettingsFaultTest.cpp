// The settings file under failure, through the main window's close and the next start: the close always goes on,
// the file is either the old one or the new one whole, and the next start reads whatever valid keys there are.
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <filesystem>
#include <optional>
#include <random>
#include <set>

#include "FaultFixture.h"
#include "ProfileFile.h"

namespace {

namespace fs = std::filesystem;

// A full disk: writes of regular files fail past Bytes (EFBIG, the signal ignored) while the object lives.
class TDiskFull {
public:
    explicit TDiskFull(rlim_t Bytes) : SavedSignal(std::signal(SIGXFSZ, SIG_IGN))
    {
        ::getrlimit(RLIMIT_FSIZE, &Saved);
        rlimit Limited = Saved;
        Limited.rlim_cur = Bytes;
        ::setrlimit(RLIMIT_FSIZE, &Limited);
    }
    ~TDiskFull()
    {
        ::setrlimit(RLIMIT_FSIZE, &Saved);
        std::signal(SIGXFSZ, SavedSignal);
    }
    TDiskFull(const TDiskFull&) = delete;
    TDiskFull& operator=(const TDiskFull&) = delete;

private:
    rlimit Saved{};
    void (*SavedSignal)(int);
};

// Room for the old file below, not for a whole new one.
constexpr rlim_t FullDiskBytes = 64;

// What lies at a path: nothing, a folder, or a file and its bytes.
std::string PathState(const fs::path& Path)
{
    if (fs::is_directory(Path))
        return "folder";
    if (!fs::is_regular_file(Path))
        return "nothing";
    std::ifstream In(Path, std::ios::binary);
    return "file:" + std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

// Every name below Folder, so that a temporary file left behind shows.
std::set<std::string> NamesBelow(const fs::path& Folder)
{
    std::set<std::string> Names;
    for (const auto& Entry : fs::recursive_directory_iterator(Folder))
        Names.insert(fs::relative(Entry.path(), Folder).string());
    return Names;
}

void WriteFile(const fs::path& Path, const std::string& Bytes) { std::ofstream(Path, std::ios::binary) << Bytes; }

const std::string ValidKeys = "\n[Settings]\nfreq=440\n";

std::string Garbage(size_t Bytes)
{
    std::mt19937 Random(2024);
    std::string Text(Bytes, '\0');
    for (char& C : Text)
        C = static_cast<char>(Random());
    return Text;
}

std::string TenMegabytesOfText()
{
    std::string Text = "[Notes]\n";
    for (int Line = 0; Text.size() < 10 * 1024 * 1024; ++Line)
        Text += "note" + std::to_string(Line) + "=" + std::string(60, 'n') + "\n";
    return Text;
}

struct TSettingsCase {
    const char* Name;
    fs::path (*Prepare)(const fs::path& Folder);  // lays out the folder, gives the settings path
    bool DiskFullAtClose;
    double StartFrequency;  // Hz, what the first start reads
    bool Replaced;          // the close writes the new file
};

void PrintTo(const TSettingsCase& Case, std::ostream* Out) { *Out << Case.Name; }

const TSettingsCase SettingsCases[] = {
    // Root ignores permission bits, so the folders that refuse are a file standing where the folder should be
    // (ENOTDIR) and a folder of the process file system, which takes no new files from anyone.
    {"ParentIsARegularFile",
     [](const fs::path& Folder) {
         WriteFile(Folder / "plain", "not a folder\n");
         return Folder / "plain" / "varnel.ini";
     },
     false, 1000, false},
    {"FolderTakesNoNewFiles", [](const fs::path&) { return fs::path("/proc/varnel-fault-test.ini"); }, false, 1000,
     false},
    {"DiskFullHalfWay",
     [](const fs::path& Folder) {
         WriteFile(Folder / "varnel.ini", ValidKeys);
         return Folder / "varnel.ini";
     },
     true, 440, false},
    {"SettingsFileIsAFolder",
     [](const fs::path& Folder) {
         fs::create_directory(Folder / "varnel.ini");
         WriteFile(Folder / "varnel.ini" / "kept", "x");
         return Folder / "varnel.ini";
     },
     false, 1000, false},
    // A pipe would hold a reader that opens it blocking until some writer comes.
    {"SettingsFileIsAPipe",
     [](const fs::path& Folder) {
         ::mkfifo((Folder / "varnel.ini").c_str(), 0600);
         return Folder / "varnel.ini";
     },
     false, 1000, true},
    {"BinaryGarbage",
     [](const fs::path& Folder) {
         WriteFile(Folder / "varnel.ini", Garbage(65536) + ValidKeys + Garbage(4096));
         return Folder / "varnel.ini";
     },
     false, 440, true},
    {"TenMegabytesOfText",
     [](const fs::path& Folder) {
         WriteFile(Folder / "varnel.ini", TenMegabytesOfText() + ValidKeys);
         return Folder / "varnel.ini";
     },
     false, 440, true},
};

class SettingsFault : public FaultFixture, public testing::WithParamInterface<TSettingsCase> {
protected:
    void OpenAt(const fs::path& Path)
    {
        Form = std::make_unique<TMainForm>(Path.string());
        Form->show();
    }
};

TEST_P(SettingsFault, CloseGoesOnAndTheNextStartReadsTheValidKeys)
{
    const TSettingsCase& Case = GetParam();
    const fs::path Path = Case.Prepare(Dir.Path());
    const std::string Old = PathState(Path);
    const std::set<std::string> Names = NamesBelow(Dir.Path());
    UseDevices({StereoDevice()});
    OpenAt(Path);
    EXPECT_EQ(Engine().Frequency(), Case.StartFrequency);
    Type(Edit("EditFrequency"), "880");
    PowerOn();

    {
        std::optional<TDiskFull> Full;
        if (Case.DiskFullAtClose)
            Full.emplace(FullDiskBytes);
        EXPECT_TRUE(Form->close());
    }
    EXPECT_EQ(Form->CurrentEngine(), nullptr);
    EXPECT_FALSE(Driver->IsOpen());
    if (Case.Replaced) {
        const TProfileFile Saved(Path.string());
        EXPECT_EQ(Saved.ReadFloat("Settings", "freq", 0), 880);
        EXPECT_EQ(Saved.ReadString("Setup", "pre-buffer"), "500");  // the last key of the save
    } else {
        EXPECT_EQ(PathState(Path), Old);
    }
    EXPECT_EQ(NamesBelow(Dir.Path()), Names);

    Form.reset();
    OpenAt(Path);
    EXPECT_EQ(Engine().Frequency(), Case.Replaced ? 880 : Case.StartFrequency);
}

INSTANTIATE_TEST_SUITE_P(Files, SettingsFault, testing::ValuesIn(SettingsCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// ---- a mode list far longer than the file's values ----

struct TModeEntry {
    const char* Text;
    TPCMFormat Mode;
};

constexpr TModeEntry ModeCycle[] = {
    {"16/44.1", {16, 44100, 2}}, {"24/96", {24, 96000, 2}},   {"16/48 m", {16, 48000, 1}},
    {"8/11.025", {8, 11025, 2}}, {"32/192", {32, 192000, 2}},
};

constexpr size_t ReadLimit = 2047;   // characters of one value the file gives back
constexpr size_t PrintLimit = 1024;  // characters the printed mode list holds at most

struct TModeList {
    std::string Text;
    TPCMFormats Modes;
};

// The first Count entries of the cycle, repeated, as text and as modes.
TModeList ModeList(size_t Count)
{
    TModeList List;
    for (size_t Index = 0; Index < Count; ++Index) {
        const TModeEntry& Entry = ModeCycle[Index % std::size(ModeCycle)];
        List.Text += (Index ? "; " : "") + std::string(Entry.Text);
        List.Modes.push_back(Entry.Mode);
    }
    return List;
}

// The most entries of the cycle whose text fits in Limit characters.
size_t EntriesWithin(size_t Limit)
{
    size_t Count = 0;
    while (ModeList(Count + 1).Text.size() <= Limit)
        ++Count;
    return Count;
}

class LongModeList : public FaultFixture {};

// Loaded as far as the file reads a value, saved as far as the printer holds whole entries, and the saved list
// then reads back unchanged.
TEST_F(LongModeList, FiveThousandEntriesLoadSaveAndReloadWhole)
{
    const TModeList Written = ModeList(5000);
    WriteIni("[Setup]\nmodes=" + Written.Text + "\n" + ValidKeys);
    UseDevices({MonoDevice()});
    Open();
    EXPECT_EQ(Engine().Frequency(), 440);  // keys behind the long line still read
    const size_t WholeRead = EntriesWithin(ReadLimit);
    const TPCMFormats Loaded = Form->CurrentFormats();
    ASSERT_GE(Loaded.size(), WholeRead);
    EXPECT_LE(Loaded.size(), WholeRead + 1);  // the entry cut at the limit may still read as a mode
    EXPECT_TRUE(std::equal(Written.Modes.begin(), Written.Modes.begin() + WholeRead, Loaded.begin()));
    EXPECT_EQ(Label("LabelPCMParams")->Caption(), "16-bit, 48 kHz, mono");  // the first the device plays
    PowerOn();
    EXPECT_TRUE(Form->close());
    EXPECT_FALSE(Driver->IsOpen());

    const TModeList Saved = ModeList(EntriesWithin(PrintLimit));
    EXPECT_EQ(TProfileFile(IniPath()).ReadString("Setup", "modes"), Saved.Text);
    Form.reset();
    Open();
    EXPECT_EQ(Form->CurrentFormats(), Saved.Modes);
    Form->close();
    EXPECT_EQ(TProfileFile(IniPath()).ReadString("Setup", "modes"), Saved.Text);
}

}  // namespace
