// A fresh directory under the system's temporary path, made unique by mkdtemp; a test process's private home.
#include "TempDir.h"

#include <sys/stat.h>

#include <stdexcept>
#include <stdlib.h>

TTempDir::TTempDir()
{
    std::string Pattern = (std::filesystem::temp_directory_path() / "varnel-test-XXXXXX").string();
    // mkdtemp replaces the trailing six X characters in place, so the pattern has to be a writable
    // buffer that ends in exactly those characters.
    if (!mkdtemp(Pattern.data()))
        throw std::runtime_error("cannot create a temporary directory");
    FPath = Pattern;
}

TTempDir::~TTempDir()
{
    std::error_code Ignored;
    // The error_code overload does not throw, so a failed removal cannot escape the destructor.
    std::filesystem::remove_all(FPath, Ignored);
}

std::filesystem::path TTempDir::Place(const std::filesystem::path& Original, const std::string& Name) const
{
    const std::filesystem::path Placed = File(Name);
    std::error_code Error;
    std::filesystem::create_hard_link(Original, Placed, Error);
    // A hard link fails across file systems; the copy then throws if it fails too, or if Name is
    // already taken.
    if (Error)
        std::filesystem::copy_file(Original, Placed);
    return Placed;
}

std::filesystem::path TTempDir::PlaceProgram(const std::filesystem::path& Program) const
{
    for (const auto& Entry : std::filesystem::directory_iterator(Program.parent_path())) {
        const std::string Name = Entry.path().filename().string();
        if (Name.starts_with("varnel-") && Name.ends_with(".so"))
            Place(Entry.path(), Name);
    }
    // The modules are placed before the program, so everything it loads is beside it when its path
    // is returned.
    return Place(Program, "varnel");
}

const std::filesystem::path& UsePrivateHome()
{
    // Function-local statics are initialised once, on the first call, even when several threads
    // call at once; the lambda sets the variables only then.
    static const TTempDir Home;
    static const bool Set = [] {
        const std::filesystem::path& Path = Home.Path();
        const std::pair<const char*, const char*> Folders[] = {
            {"XDG_CONFIG_HOME", "config"}, {"XDG_DATA_HOME", "data"},      {"XDG_STATE_HOME", "state"},
            {"XDG_CACHE_HOME", "cache"},   {"XDG_RUNTIME_DIR", "runtime"},
        };
        ::setenv("HOME", Path.c_str(), 1);
        for (const auto& [Variable, Folder] : Folders) {
            // The folder must exist before chmod and before any client is pointed at it.
            std::filesystem::create_directories(Path / Folder);
            ::chmod((Path / Folder).c_str(), 0700);  // as a runtime folder must be
            ::setenv(Variable, (Path / Folder).c_str(), 1);
        }
        return true;
    }();
    (void)Set;
    return Home.Path();
}
