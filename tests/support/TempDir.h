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

private:
    std::filesystem::path FPath;
};
