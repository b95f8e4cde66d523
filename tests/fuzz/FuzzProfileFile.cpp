// Fuzzes the settings file layer: any file reads without fault, and saving then reloading keeps every value.
#include "FuzzSupport.h"
#include "ProfileFile.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr size_t MaxValueLength = 2047;  // characters a read returns at most

struct TKey {
    std::string_view Section;
    std::string_view Key;
    bool Written;  // changed by WriteSome
};

// The program's own keys, a spelling in other letter case, and names the program never uses.
constexpr std::array Keys{
    TKey{"Visual", "x", false},        TKey{"Visual", "y", false},
    TKey{"Visual", "bk_code", false},  TKey{"Settings", "device", true},
    TKey{"Settings", "freq", true},    TKey{"Settings", "level", true},
    TKey{"Settings", "level0", false}, TKey{"Settings", "level1", false},
    TKey{"Settings", "pha_d", false},  TKey{"Setup", "modes", true},
    TKey{"Setup", "latency", false},   TKey{"Setup", "pre-buffer", false},
    TKey{"SETTINGS", "FREQ", true},    TKey{"", "", false},
    TKey{"Other", "key", false},
};

using TValues = std::array<std::optional<std::string>, Keys.size()>;

TValues ReadAll(const TProfileFile& File)
{
    TValues Values;
    for (size_t Index = 0; Index < Keys.size(); ++Index)
        Values[Index] = File.ReadString(Keys[Index].Section, Keys[Index].Key);
    return Values;
}

void CheckReads(const TProfileFile& File, const TValues& Values)
{
    for (size_t Index = 0; Index < Keys.size(); ++Index) {
        const TKey& Key = Keys[Index];
        FUZZ_CHECK(File.KeyExists(Key.Section, Key.Key) == Values[Index].has_value());
        if (!Values[Index])
            continue;
        FUZZ_CHECK(Values[Index]->size() <= MaxValueLength);
        FUZZ_CHECK(Values[Index]->find('\n') == std::string::npos);
        FUZZ_CHECK(File.ReadText(Key.Section, Key.Key, "default") == *Values[Index]);
    }
}

// Values the program writes: numbers, a device name with "=" and ",", an empty list, and a broken line that
// must stay one value.
void WriteSome(TProfileFile& File)
{
    File.WriteString("Settings", "freq", "440");
    File.WriteString("Settings", "device", "hw:CARD=PCH,DEV=0");
    File.WriteString("Setup", "modes", "");
    File.WriteString("Fuzz", "broken", "one\ntwo\r\nthree");
    File.DeleteKey("Settings", "level");
}

void CheckUntouched(const TValues& Before, const TValues& After)
{
    for (size_t Index = 0; Index < Keys.size(); ++Index)
        FUZZ_CHECK(Keys[Index].Written || Before[Index] == After[Index]);
}

void CheckWritten(const TProfileFile& File)
{
    FUZZ_CHECK(File.ReadString("Settings", "freq") == "440");
    FUZZ_CHECK(File.ReadString("settings", "DEVICE") == "hw:CARD=PCH,DEV=0");
    FUZZ_CHECK(File.ReadString("Setup", "modes") == "");
    const std::optional<std::string> Broken = File.ReadString("Fuzz", "broken");
    FUZZ_CHECK(Broken && Broken->find_first_of("\r\n") == std::string::npos);
    FUZZ_CHECK(!File.KeyExists("Settings", "level"));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    static const std::string Path = ScratchPath("settings.ini");
    const std::string_view Content = AsText(Data, Size);
    WriteWholeFile(Path, Content);

    TProfileFile Original(Path);
    const TValues Read = ReadAll(Original);
    CheckReads(Original, Read);

    // saving unchanged keeps every value
    FUZZ_CHECK(Original.Save());
    TProfileFile Reloaded(Path);
    const TValues Unchanged = ReadAll(Reloaded);
    FUZZ_CHECK(Unchanged == Read);

    // writing replaces or adds just the written keys, and they survive a save
    WriteSome(Reloaded);
    CheckWritten(Reloaded);
    const TValues Written = ReadAll(Reloaded);
    CheckUntouched(Unchanged, Written);
    FUZZ_CHECK(Reloaded.Save());
    TProfileFile Final(Path);
    CheckReads(Final, ReadAll(Final));
    CheckWritten(Final);
    FUZZ_CHECK(ReadAll(Final) == Written);
    return 0;
}
