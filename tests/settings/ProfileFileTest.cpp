// Settings file layer: lookups, edits that keep the rest of the file, atomic saves and hostile files.
#include "ProfileFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Gives each test its own new folder under the system temp directory and removes it whole
// afterwards, so tests never see each other's files.
class ProfileFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the trailing XXXXXX in place, so the template must be a writable
        // buffer; data() on a non-const std::string gives one.
        std::string Template = (fs::temp_directory_path() / "varnel-profile-XXXXXX").string();
        // ASSERT in SetUp stops the test before its body if the folder could not be made.
        ASSERT_NE(::mkdtemp(Template.data()), nullptr);
        FFolder = Template;
    }
    // remove_all deletes symbolic links themselves, not their targets, and every target here lives
    // inside the folder.
    void TearDown() override { fs::remove_all(FFolder); }

    std::string PathOf(const std::string& Name) const { return (FFolder / Name).string(); }

    std::string WriteFile(const std::string& Content, const std::string& Name = "varnel.ini") const
    {
        const std::string Path = PathOf(Name);
        // Binary mode keeps \r and NUL bytes exactly. The temporary stream closes at the end of
        // the statement, so the file is complete before its path is returned.
        std::ofstream(Path, std::ios::binary) << Content;
        return Path;
    }

    static std::string ReadFile(const std::string& Path)
    {
        // Reads raw bytes, so line ends are compared exactly as written.
        std::ifstream File(Path, std::ios::binary);
        std::stringstream Content;
        Content << File.rdbuf();
        return Content.str();
    }

    // Everything in the folder, so that a left-over temporary file shows.
    std::vector<std::string> FolderEntries() const
    {
        std::vector<std::string> Names;
        for (const auto& Entry : fs::directory_iterator(FFolder))
            Names.push_back(Entry.path().filename().string());
        // Sorted because directory_iterator gives no fixed order, so whole vectors can be
        // compared.
        std::sort(Names.begin(), Names.end());
        return Names;
    }

    // Set in SetUp and removed in TearDown; every path a test touches is under it.
    fs::path FFolder;
};

TEST_F(ProfileFileTest, NamesMatchWithoutRegardToCase)
{
    // Section and key names match ignoring case. Blanks and tabs around the key, the equals sign
    // and the value are dropped, so "Freq = 440 " reads as "440".
    const TProfileFile File(WriteFile("[SETTINGS]\nFreq = 440 \n\tLevel0\t=\t-6\n"));
    EXPECT_EQ(File.ReadString("settings", "freq"), "440");
    EXPECT_EQ(File.ReadString("Settings", "LEVEL0"), "-6");
    EXPECT_EQ(File.ReadFloat("settings", "FREQ", 1000), 440.0);
}

TEST_F(ProfileFileTest, MissingSectionsAndKeysReadAsAbsent)
{
    const TProfileFile File(WriteFile("orphan=1\n[Visual]\nx=5\n; y=7\n[Settings]\nfreq=440\n"));
    EXPECT_FALSE(File.KeyExists("Visual", "freq"));    // belongs to another section
    EXPECT_FALSE(File.KeyExists("Visual", "orphan"));  // before any section
    EXPECT_FALSE(File.KeyExists("Visual", "y"));       // commented out
    EXPECT_FALSE(File.KeyExists("Setup", "x"));
    EXPECT_EQ(File.ReadInteger("Visual", "y", -3), -3);
    EXPECT_EQ(File.ReadText("Setup", "modes", "24/96"), "24/96");
}

TEST_F(ProfileFileTest, EmptyValueExistsButIsNoNumber)
{
    // An empty value still makes the key exist. ReadFloat falls back to its default because an
    // empty value is no number, while ReadText returns the empty value itself.
    const TProfileFile File(WriteFile("[Settings]\nlevel=\ndevice=\n"));
    EXPECT_TRUE(File.KeyExists("Settings", "level"));
    EXPECT_EQ(File.ReadFloat("Settings", "level", -12), -12.0);
    EXPECT_EQ(File.ReadText("Settings", "device", "default"), "");
}

TEST_F(ProfileFileTest, NumbersFollowTheFileRules)
{
    // ReadInteger follows the file integer rules, with 0x and $ hex and the default for 12abc.
    // ReadFloat takes only a point, so "1,5" gives the default 1000.
    const TProfileFile File(WriteFile("[Visual]\nx=0x20\ny=$20\nz=12abc\nbk_code=-1234567\n"
                                      "[Settings]\nfreq=1,5\nlevel0=-6.5\npha_d=1E-5\n"));
    EXPECT_EQ(File.ReadInteger("Visual", "x", 0), 32);
    EXPECT_EQ(File.ReadInteger("Visual", "y", 0), 32);
    EXPECT_EQ(File.ReadInteger("Visual", "z", 7), 7);
    EXPECT_EQ(File.ReadInteger("Visual", "bk_code", 0), -1234567);
    EXPECT_EQ(File.ReadFloat("Settings", "freq", 1000), 1000.0);
    EXPECT_EQ(File.ReadFloat("Settings", "level0", 0), -6.5);
    EXPECT_EQ(File.ReadFloat("Settings", "pha_d", 0), 1e-5);
}

TEST_F(ProfileFileTest, LongValuesAreCutTo2047Characters)
{
    // A 5000-character value reads back as its first 2047 characters.
    const TProfileFile File(WriteFile("[Settings]\ndevice=" + std::string(5000, 'd') + "\n"));
    EXPECT_EQ(File.ReadString("Settings", "device"), std::string(2047, 'd'));
}

TEST_F(ProfileFileTest, FreshFileHasSectionsAndKeysInWriteOrder)
{
    // The path does not exist yet. Sections appear in the order first written, keys in write
    // order, and a blank line goes between sections. pha_d, written after Setup was started, still
    // joins the existing Settings section.
    TProfileFile File(PathOf("varnel.ini"));
    File.WriteInteger("Visual", "x", 100);
    File.WriteInteger("Visual", "y", -20);
    File.WriteString("Settings", "device", "");
    File.WriteFloat("Settings", "freq", 1000);
    File.WriteFloat("Settings", "level0", -12);
    File.WriteString("Setup", "modes", "24/96; 16/48");
    File.WriteInteger("Setup", "latency", 50);
    File.WriteFloat("Settings", "pha_d", 0);
    ASSERT_TRUE(File.Save());
    EXPECT_EQ(ReadFile(File.Path()), "[Visual]\nx=100\ny=-20\n\n"
                                     "[Settings]\ndevice=\nfreq=1000\nlevel0=-12\npha_d=0\n\n"
                                     "[Setup]\nmodes=24/96; 16/48\nlatency=50\n");
}

TEST_F(ProfileFileTest, EditsKeepEverythingElse)
{
    const std::string Path = WriteFile("; Varnel settings\n"
                                       "[Visual]\n"
                                       "X=1\n"
                                       "theme=dark\n"
                                       "\n"
                                       "# about the tone\n"
                                       "[Settings]\n"
                                       "freq=440\n"
                                       "level=-6\n"
                                       "\n"
                                       "[Mine]\n"
                                       "kept=\"quoted value\"\n");
    TProfileFile File(Path);
    File.WriteInteger("visual", "x", 2);
    File.WriteInteger("Visual", "y", 3);
    File.DeleteKey("Settings", "LEVEL");
    File.WriteFloat("Settings", "level0", -12);
    File.DeleteKey("Settings", "absent");
    File.DeleteKey("Absent", "freq");
    ASSERT_TRUE(File.Save());
    // Writing x under "visual" replaces the "X=1" line and takes the new spelling. The new key y
    // goes after the last key of its section, ahead of the blank line. level0 goes to the end of
    // Settings once level is gone. Deleting a missing key or section changes nothing, and
    // comments, blank lines and other sections are kept.
    EXPECT_EQ(ReadFile(Path), "; Varnel settings\n"
                              "[Visual]\n"
                              "x=2\n"
                              "theme=dark\n"
                              "y=3\n"
                              "\n"
                              "# about the tone\n"
                              "[Settings]\n"
                              "freq=440\n"
                              "level0=-12\n"
                              "\n"
                              "[Mine]\n"
                              "kept=\"quoted value\"\n");
    // Quotes are part of the value; reading does not strip them.
    EXPECT_EQ(TProfileFile(Path).ReadString("Mine", "kept"), "\"quoted value\"");
}

TEST_F(ProfileFileTest, DeleteRemovesEveryCopyOfTheKey)
{
    // Delete matches whole names ignoring case, so both level lines go but level0 stays, and it
    // works only within the named section.
    TProfileFile File(WriteFile("[Settings]\nlevel=-6\nlevel0=-6\nLevel=-8\n[Other]\nlevel=1\n"));
    File.DeleteKey("Settings", "level");
    EXPECT_FALSE(File.KeyExists("Settings", "level"));
    EXPECT_TRUE(File.KeyExists("Settings", "level0"));
    EXPECT_TRUE(File.KeyExists("Other", "level"));
}

TEST_F(ProfileFileTest, WindowsLineEndsAreReadAndKept)
{
    const std::string Path = WriteFile("[Settings]\r\nfreq=440\r\n");
    TProfileFile File(Path);
    EXPECT_EQ(File.ReadString("Settings", "freq"), "440");
    File.WriteFloat("Settings", "level0", -12);
    ASSERT_TRUE(File.Save());
    // The added line takes the file's \r\n ending.
    EXPECT_EQ(ReadFile(Path), "[Settings]\r\nfreq=440\r\nlevel0=-12\r\n");
}

// "[Settings\r\r" must not turn into a real section header one carriage return per save.
TEST_F(ProfileFileTest, StrayCarriageReturnsSurviveSaves)
{
    const std::string Path = WriteFile("[Settings\r\r\nfreq=440\r\r\n");
    TProfileFile First(Path);
    EXPECT_EQ(First.ReadText("Settings", "freq", "none"), "440");
    ASSERT_TRUE(First.Save());
    const std::string Saved = ReadFile(Path);
    // A second save must leave the bytes of the first one unchanged, and freq must still read as
    // 440 afterwards.
    ASSERT_TRUE(TProfileFile(Path).Save());
    EXPECT_EQ(ReadFile(Path), Saved);
    EXPECT_EQ(TProfileFile(Path).ReadText("Settings", "freq", "none"), "440");
}

TEST_F(ProfileFileTest, ValueCannotBreakIntoNewLines)
{
    TProfileFile File(PathOf("varnel.ini"));
    // Each line-break character becomes a space, so "\r\n" leaves two, as the expected "USB freq=1
    // [Setup]" shows. No key or section can be slipped in through a value.
    File.WriteString("Settings", "device", "USB\nfreq=1\r\n[Setup]");
    ASSERT_TRUE(File.Save());
    const TProfileFile Read(File.Path());
    EXPECT_FALSE(Read.KeyExists("Settings", "freq"));
    EXPECT_EQ(Read.ReadString("Settings", "device"), "USB freq=1  [Setup]");
}

TEST_F(ProfileFileTest, SaveKeepsThePermissionsOfTheOldFile)
{
    const std::string Path = WriteFile("[Visual]\nx=1\n");
    // 0640 differs from the usual default, so a replaced file that took default permissions would
    // show.
    ASSERT_EQ(::chmod(Path.c_str(), 0640), 0);
    TProfileFile File(Path);
    File.WriteInteger("Visual", "x", 2);
    ASSERT_TRUE(File.Save());
    struct stat Status {};
    ASSERT_EQ(::stat(Path.c_str(), &Status), 0);
    // Masking with 07777 keeps the permission, set-id and sticky bits and drops the file-type
    // bits.
    EXPECT_EQ(Status.st_mode & 07777, 0640u);
}

TEST_F(ProfileFileTest, SaveIntoMissingFolderFails)
{
    // The folder does not exist. Save must fail without creating it or leaving a temporary in the
    // test folder.
    TProfileFile File(PathOf("no-such-folder/varnel.ini"));
    File.WriteInteger("Visual", "x", 1);
    EXPECT_FALSE(File.Save());
    EXPECT_TRUE(FolderEntries().empty());
}

TEST_F(ProfileFileTest, DirectoryAtThePathReadsEmptyAndIsNotReplaced)
{
    const std::string Path = PathOf("varnel.ini");
    // A directory where the file should be reads as an empty profile. Save must fail and leave the
    // directory in place with nothing beside it.
    fs::create_directory(Path);
    TProfileFile File(Path);
    EXPECT_FALSE(File.KeyExists("Visual", "x"));
    File.WriteInteger("Visual", "x", 1);
    EXPECT_FALSE(File.Save());
    EXPECT_TRUE(fs::is_directory(Path));
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"varnel.ini"});
}

// A write that fails half way (here the file size limit stands in for a full disk) leaves the old file.
TEST_F(ProfileFileTest, FailedWriteLeavesTheOldFileIntact)
{
    const std::string Old = "[Visual]\nx=1\n";
    const std::string Path = WriteFile(Old);
    TProfileFile File(Path);
    // A 2 MiB value, far above the 64 KiB limit set below, so the write must fail part way.
    File.WriteString("Setup", "modes", std::string(2 * 1024 * 1024, 'm'));

    constexpr rlim_t SizeLimit = 64 * 1024;  // bytes
    rlimit Original{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &Original), 0);
    // By default, SIGXFSZ ends the process when a write passes RLIMIT_FSIZE. Ignoring it makes the
    // write fail with EFBIG instead, which Save has to report.
    const auto SavedSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit Limited = Original;
    Limited.rlim_cur = SizeLimit;
    // Only the soft limit is lowered, so the original can be put back afterwards.
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &Limited), 0);
    const bool SaveResult = File.Save();
    ::setrlimit(RLIMIT_FSIZE, &Original);
    std::signal(SIGXFSZ, SavedSignal);

    EXPECT_FALSE(SaveResult);
    EXPECT_EQ(ReadFile(Path), Old);
    // No temporary is left beside the old file.
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"varnel.ini"});
}

TEST_F(ProfileFileTest, LargeFileReadsWhole)
{
    std::string Content = "[Big]\n";
    const std::string Line = "key=" + std::string(60, 'v') + "\n";
    // Lines of 65 bytes are added until the file passes 10 MiB, so a read that stopped early would
    // miss the Settings section at the end.
    while (Content.size() < 10 * 1024 * 1024)
        Content += Line;
    Content += "[Settings]\nfreq=440\n";
    const TProfileFile File(WriteFile(Content));
    EXPECT_EQ(File.ReadFloat("Settings", "freq", 0), 440.0);
    // Every key line in Big holds the same 60 v characters, so the value is checked, not which
    // copy was read.
    EXPECT_EQ(File.ReadString("Big", "key"), std::string(60, 'v'));
}

TEST_F(ProfileFileTest, GarbageBytesDoNotHurt)
{
    // A fixed seed, so every run writes the same bytes.
    std::mt19937 Random(12345);
    std::string Content;
    const char Specials[] = {'[', ']', '=', '\n', '\r', '\0', ';', ' ', '\t'};
    for (int Index = 0; Index < 200000; ++Index)
        Content += Random() % 4 == 0 ? Specials[Random() % sizeof Specials] : static_cast<char>(Random());
    const std::string Path = WriteFile(Content);
    TProfileFile File(Path);
    // The result is ignored; the read only has to come back.
    File.ReadFloat("Settings", "freq", 0);
    File.WriteFloat("Settings", "freq", 440);
    File.DeleteKey("Visual", "x");
    ASSERT_TRUE(File.Save());
    // Despite the garbage, the written freq must be found by a fresh read of the saved file.
    EXPECT_EQ(TProfileFile(Path).ReadFloat("Settings", "freq", 0), 440.0);
}

TEST_F(ProfileFileTest, NulBytesStayInsideValues)
{
    // The length 31 is passed because the literal would otherwise end at \0: 11 for the header, 8
    // for "device=a", 1 for the NUL, 2 for "b\n" and 9 for "freq=440\n".
    const TProfileFile File(WriteFile(std::string("[Settings]\ndevice=a\0b\nfreq=440\n", 31)));
    // The NUL stays inside device's value, and the line after it still reads.
    EXPECT_EQ(File.ReadString("Settings", "device"), std::string("a\0b", 3));
    EXPECT_EQ(File.ReadFloat("Settings", "freq", 0), 440.0);
}

// A settings file that is a symbolic link: the save writes through it, the link stays.
struct TLinkCase {
    const char* Name;
    std::vector<std::pair<std::string, std::string>> Links;  // link name in the folder -> its text, in order
    // False leaves the last link pointing at nothing.
    bool TargetExists;
};

// The system resolves relative link texts from the folder holding the link, which is FFolder.
// <store> marks an absolute path into the store folder.
const TLinkCase LinkCases[] = {
    {"Absolute", {{"varnel.ini", "<store>/target.ini"}}, true},
    {"Relative", {{"varnel.ini", "store/target.ini"}}, true},
    {"ChainOfTwo", {{"varnel.ini", "middle.ini"}, {"middle.ini", "store/target.ini"}}, true},
    {"TargetMissing", {{"varnel.ini", "store/target.ini"}}, false},
};

class ProfileLinkTest : public ProfileFileTest, public testing::WithParamInterface<TLinkCase> {};

TEST_P(ProfileLinkTest, SaveReplacesTheTargetAndKeepsTheLink)
{
    const fs::path Store = FFolder / "store";
    fs::create_directory(Store);
    const fs::path Target = Store / "target.ini";
    if (GetParam().TargetExists) {
        std::ofstream(Target) << "[Visual]\nx=1\n; kept\n";
        fs::permissions(Target, fs::perms(0640));
    }
    for (const auto& [Link, Text] : GetParam().Links) {
        // "<store>/" is 8 characters, so substr(8) leaves the part after it.
        const std::string Resolved = Text.starts_with("<store>") ? (Store / Text.substr(8)).string() : Text;
        fs::create_symlink(Resolved, FFolder / Link);
    }

    TProfileFile File(PathOf("varnel.ini"));
    // A dangling link reads as an empty profile, so the default 0 comes back.
    EXPECT_EQ(File.ReadInteger("Visual", "x", 0), GetParam().TargetExists ? 1 : 0);
    File.WriteInteger("Visual", "x", 2);
    ASSERT_TRUE(File.Save());

    for (const auto& [Link, Text] : GetParam().Links) {
        EXPECT_TRUE(fs::is_symlink(FFolder / Link)) << Link;
    }
    // Without a target, the save creates it through the link, holding only the new section.
    EXPECT_EQ(ReadFile(Target.string()), GetParam().TargetExists ? "[Visual]\nx=2\n; kept\n" : "[Visual]\nx=2\n");
    if (GetParam().TargetExists) {
        EXPECT_EQ(fs::status(Target).permissions(), fs::perms(0640));
    }
    // Only target.ini may be left in the store folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(Store), fs::directory_iterator()), 1);  // no temporary left
}

INSTANTIATE_TEST_SUITE_P(Links, ProfileLinkTest, testing::ValuesIn(LinkCases),
                         [](const testing::TestParamInfo<TLinkCase>& Info) { return Info.param.Name; });

TEST_F(ProfileFileTest, LinkLoopFailsAndLeavesTheLinks)
{
    // Two links pointing at each other can never be resolved. Save must fail and leave both links
    // and nothing else.
    fs::create_symlink("b.ini", FFolder / "varnel.ini");
    fs::create_symlink("varnel.ini", FFolder / "b.ini");
    TProfileFile File(PathOf("varnel.ini"));
    File.WriteInteger("Visual", "x", 1);
    EXPECT_FALSE(File.Save());
    EXPECT_EQ(fs::read_symlink(FFolder / "varnel.ini"), "b.ini");
    EXPECT_EQ(fs::read_symlink(FFolder / "b.ini"), "varnel.ini");
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"b.ini", "varnel.ini"}));
}

struct TNameCase {
    std::string Name;
    std::string Executable;
    std::string Ini;
};

void PrintTo(const TNameCase& Case, std::ostream* Out) { *Out << Case.Name; }

// The expected names keep the folder as written, lower the file name's ASCII letters and swap only
// its last extension for .ini. A dot in the folder is not taken as an extension. A name starting
// with a dot counts as all extension, so only .ini remains. Non-ASCII bytes are kept as they are.
const TNameCase NameCases[] = {
    {"NoExtension", "/opt/Tools/Varnel", "/opt/Tools/varnel.ini"},
    {"ExtensionReplaced", "/opt/Tools/Varnel.EXE", "/opt/Tools/varnel.ini"},
    {"LastExtensionOnly", "/a/Var.nel.bin", "/a/var.nel.ini"},
    {"DotInFolderOnly", "/opt/My.Tools/Varnel", "/opt/My.Tools/varnel.ini"},
    {"NoFolder", "Varnel.bin", "varnel.ini"},
    {"HiddenName", "/x/.Varnel", "/x/.ini"},
    {"NonAsciiKept", "/x/\xc3\x84Var", "/x/\xc3\x84var.ini"},
};

class IniFileNameTest : public testing::TestWithParam<TNameCase> {};

TEST_P(IniFileNameTest, BesideTheExecutable) { EXPECT_EQ(IniFileName(GetParam().Executable), GetParam().Ini); }

INSTANTIATE_TEST_SUITE_P(ProfileFile, IniFileNameTest, testing::ValuesIn(NameCases),
                         [](const testing::TestParamInfo<TNameCase>& Info) { return Info.param.Name; });

}  // namespace
