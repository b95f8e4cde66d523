// A temporary directory for tests that need files; removed with everything in it when the object goes.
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
