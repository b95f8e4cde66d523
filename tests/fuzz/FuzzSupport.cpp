// Helpers shared by the fuzz targets: failed-invariant reports and a scratch folder per process.
#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <unistd.h>

namespace {

// Makes a new, uniquely named folder and returns its path. If the folder cannot be made it aborts
// through FuzzFail, so callers never get a path that does not exist.
std::string MakeScratchFolder()
{
    const char* Base = std::getenv("TMPDIR");
    // A writable /dev/shm wins; otherwise a non-empty TMPDIR is used, else /tmp.
    std::string Root = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : (Base && *Base ? Base : "/tmp");
    std::string Template = Root + "/varnel-fuzz-XXXXXX";
    // mkdtemp overwrites the six X's in place, so Template's own buffer is passed.
    if (!::mkdtemp(Template.data()))
        FuzzFail("mkdtemp of the scratch folder", __FILE__, __LINE__);
    return Template;
}

// Declared ahead so that the exit handler can call it.
const std::string& ScratchFolder();

void RemoveScratchFolder()
{
    std::error_code Ignored;
    // Errors are discarded, so a failed removal at exit neither throws nor aborts.
    std::filesystem::remove_all(ScratchFolder(), Ignored);
}

const std::string& ScratchFolder()
{
    // Never destroyed, so that the exit handler still finds it.
    static const std::string* const Folder = new std::string(MakeScratchFolder());
    // Runs once, after Folder is built, so the handler finds the folder already made.
    static const bool Registered = std::atexit(RemoveScratchFolder) == 0;
    (void)Registered;
    return *Folder;
}

}  // namespace

void FuzzFail(const char* Condition, const char* File, int Line)
{
    std::fprintf(stderr, "%s:%d: invariant broken: %s\n", File, Line, Condition);
    std::abort();
}

std::string ScratchPath(std::string_view Name) { return ScratchFolder() + "/" + std::string(Name); }

void WriteWholeFile(const std::string& Path, std::string_view Content)
{
    std::ofstream File(Path, std::ios::binary | std::ios::trunc);
    File.write(Content.data(), static_cast<std::streamsize>(Content.size()));
    File.close();
    // close flushes first, so a failed write also shows in good().
    FUZZ_CHECK(File.good());
}

std::string ReadWholeFile(const std::string& Path)
{
    std::ifstream File(Path, std::ios::binary);
    // A missing or unreadable file aborts here instead of reading as empty.
    FUZZ_CHECK(File.good());
    return {std::istreambuf_iterator<char>(File), std::istreambuf_iterator<char>()};
}
