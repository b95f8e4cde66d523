// A temporary directory for tests that need files, removed with everything in it when the object goes; and a
// private home for a test process.
#pragma once

#include <filesystem>
#include <string>

class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::filesystem::path& Path() const { return FPath; }
    std::filesystem::path File(const std::string& Name) const { return FPath / Name; }
    // Places Original in the directory under Name, a hard link where the file system allows one (a program run from
    // here then keeps its settings file here); returns its path.
    std::filesystem::path Place(const std::filesystem::path& Original, const std::string& Name) const;
    // Places the program as "varnel" with the modules it loads, found beside it as the build leaves them
    // ("varnel-*.so"); returns the program's path.
    std::filesystem::path PlaceProgram(const std::filesystem::path& Program) const;

private:
    std::filesystem::path FPath;
};

// Points this process's HOME, its XDG folders and its runtime folder at a private temporary folder, once for the
// process (removed at its exit), before any thread runs: what the test's clients of a sound server write (libpulse's
// cookie, in the test and in parec or the program it starts) stays out of the developer's home, and no client finds
// the developer's own servers. Returns the folder.
const std::filesystem::path& UsePrivateHome();
