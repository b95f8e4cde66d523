// Settings location: beside the executable where it exists or may be made, else in the XDG config folder.
#include "SettingsLocation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr uid_t NobodyId = 65534;

// Root may write into any folder; for the read-only cases the checks run as nobody, as a user would meet them.
class TAsPlainUser {
public:
    // The group is switched before the user, because once the effective user is nobody the process
    // may no longer change its effective group; FSwitched is true only when both calls succeeded.
    TAsPlainUser()
    {
        if (::geteuid() == 0)
            FSwitched = ::setegid(NobodyId) == 0 && ::seteuid(NobodyId) == 0;
    }
    // The user goes back to root first, since only root may set the group back to 0; if that call
    // fails, the group is left as nobody.
    ~TAsPlainUser()
    {
        if (FSwitched && ::seteuid(0) == 0)
            (void)::setegid(0);
    }
    TAsPlainUser(const TAsPlainUser&) = delete;
    TAsPlainUser& operator=(const TAsPlainUser&) = delete;

private:
    // Stays false when the test does not run as root, so the checks then run as the current user
    // and the destructor changes nothing.
    bool FSwitched = false;
};

enum class TFolder { Writable, ReadOnly };
enum class TBeside { None, File, DanglingLink };

struct TLocationCase {
    const char* Name;
    TFolder Folder;
    TBeside Beside;
    std::optional<std::string> XdgConfigHome;
    std::optional<std::string> Home;
    const char* Expected;  // "<beside>" for the file beside the executable
};

// Google Test prints a parameter with this function, so a failing case shows its name instead of
// the struct's bytes.
void PrintTo(const TLocationCase& Case, std::ostream* Out) { *Out << Case.Name; }

// A read-only folder with no beside entry sends the path to XDG_CONFIG_HOME; an unset, empty or
// relative value falls back to HOME/.config, and with neither variable the beside path is expected
// even in a read-only folder.
const TLocationCase LocationCases[] = {
    {"BesideAndWritable", TFolder::Writable, TBeside::None, "/cfg", "/home/u", "<beside>"},
    {"BesideExistingInReadOnlyFolder", TFolder::ReadOnly, TBeside::File, "/cfg", "/home/u", "<beside>"},
    {"BesideLinkInReadOnlyFolder", TFolder::ReadOnly, TBeside::DanglingLink, "/cfg", "/home/u", "<beside>"},
    {"XdgFallback", TFolder::ReadOnly, TBeside::None, "/cfg", "/home/u", "/cfg/varnel/varnel.ini"},
    {"XdgUnset", TFolder::ReadOnly, TBeside::None, std::nullopt, "/home/u", "/home/u/.config/varnel/varnel.ini"},
    {"XdgEmpty", TFolder::ReadOnly, TBeside::None, "", "/home/u", "/home/u/.config/varnel/varnel.ini"},
    {"XdgRelativeIsIgnored", TFolder::ReadOnly, TBeside::None, "cfg", "/home/u", "/home/u/.config/varnel/varnel.ini"},
    {"NoHomeAtAll", TFolder::ReadOnly, TBeside::None, std::nullopt, std::nullopt, "<beside>"},
};

class SettingsLocationTest : public testing::TestWithParam<TLocationCase> {
protected:
    void SetUp() override
    {
        std::string Template = (fs::temp_directory_path() / "varnel-location-XXXXXX").string();
        // mkdtemp replaces the trailing X's in place, so it needs the string's writable buffer; it
        // returns null when no folder could be made.
        ASSERT_NE(::mkdtemp(Template.data()), nullptr);
        FRoot = Template;
        fs::permissions(FRoot, fs::perms(0755));  // nobody must see in
        fs::create_directory(Bin());
    }
    // Write access goes back to bin first so that remove_all can unlink what a read-only case left
    // inside it.
    void TearDown() override
    {
        fs::permissions(Bin(), fs::perms(0755));
        fs::remove_all(FRoot);
    }

    fs::path Bin() const { return FRoot / "bin"; }
    // The test never creates this file; only its path is passed.
    std::string Executable() const { return (Bin() / "Tone").string(); }
    std::string Beside() const { return (Bin() / "tone.ini").string(); }

    fs::path FRoot;
};

TEST_P(SettingsLocationTest, PicksBesideOrTheConfigFolder)
{
    const TLocationCase& Case = GetParam();
    if (Case.Beside == TBeside::File)
        std::ofstream(Beside()) << "[Visual]\n";
    // The link's target is never made, so an entry exists beside the executable while the file it
    // names does not.
    if (Case.Beside == TBeside::DanglingLink)
        fs::create_symlink(FRoot / "nowhere.ini", Beside());
    // 0555 takes write access from everyone, nobody included; 0777 gives it to everyone.
    fs::permissions(Bin(), fs::perms(Case.Folder == TFolder::ReadOnly ? 0555 : 0777));

    // The table cannot know the temporary folder, so the "<beside>" marker becomes this run's path
    // here.
    const std::string Expected = std::string(Case.Expected) == "<beside>" ? Beside() : Case.Expected;
    // The switch comes after the setup, so the files and permissions are made with the test's own
    // rights, and it lasts only through the call below.
    const TAsPlainUser User;
    EXPECT_EQ(SettingsFilePath(Executable(), {Case.XdgConfigHome, Case.Home}), Expected);
}

// Each case's Name becomes the last part of its test name, so names must stay letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SettingsLocationTest, testing::ValuesIn(LocationCases),
                         [](const testing::TestParamInfo<TLocationCase>& Info) { return Info.param.Name; });

// The process's own environment, and the folder made for the first save.
TEST_F(SettingsLocationTest, ProcessEnvironmentMakesThePrivateConfigFolder)
{
    // A read-only bin refuses the beside file, which forces the XDG folder.
    fs::permissions(Bin(), fs::perms(0555));
    const fs::path Config = FRoot / "config";
    const char* Before = std::getenv("XDG_CONFIG_HOME");
    // The value is copied because a later setenv may invalidate the pointer that getenv returned.
    const std::optional<std::string> Kept = Before ? std::optional<std::string>(Before) : std::nullopt;
    ::setenv("XDG_CONFIG_HOME", Config.c_str(), 1);
    fs::create_directory(Config);
    // Lets nobody create the varnel folder inside Config.
    fs::permissions(Config, fs::perms(0777));
    std::string Path;
    {
        const TAsPlainUser User;
        Path = SettingsFilePath(Executable());
    }
    // The environment is restored before any check, because the ASSERT below returns early on
    // failure and would otherwise leave the test's XDG_CONFIG_HOME in place for later tests.
    if (Kept)
        ::setenv("XDG_CONFIG_HOME", Kept->c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(Path, (Config / "varnel" / "varnel.ini").string());
    ASSERT_TRUE(fs::is_directory(Config / "varnel"));
    EXPECT_EQ(fs::status(Config / "varnel").permissions(), fs::perms(0700));
}

TEST_F(SettingsLocationTest, MakesMissingParentsButNotTheFile)
{
    const fs::path File = FRoot / "a" / "b" / "varnel.ini";
    EXPECT_TRUE(MakeSettingsFolder(File.string()));
    EXPECT_TRUE(fs::is_directory(FRoot / "a" / "b"));
    // The intermediate folder gets 0700 too, not only the last one.
    EXPECT_EQ(fs::status(FRoot / "a").permissions(), fs::perms(0700));
    EXPECT_FALSE(fs::exists(File));
    // A second call on folders that already exist still reports success.
    EXPECT_TRUE(MakeSettingsFolder(File.string()));  // already there
}

TEST_F(SettingsLocationTest, AFileInTheWayIsNoFolder)
{
    // A regular file named a stands where the parent folder would have to be.
    std::ofstream(FRoot / "a") << "";
    EXPECT_FALSE(MakeSettingsFolder((FRoot / "a" / "varnel.ini").string()));
}

}  // namespace
