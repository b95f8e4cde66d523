// The program's modules found relative to its own executable, so that the build tree, an install under any prefix
// and the Debian package load the modules that came with this executable, never others on the library path.
#include "ModuleLoader.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<fs::path> ModuleCandidates(const std::string& FileName)
{
    std::error_code Error;
    const fs::path Program = fs::read_symlink("/proc/self/exe", Error);
    if (Error)
        return {};
    const fs::path Folder = Program.parent_path();
    return {(Folder / VARNEL_MODULE_DIR / FileName).lexically_normal(), Folder / FileName};
}

}  // namespace

void* LoadModuleEntry(const std::string& FileName, const char* EntryName, std::string& Problem)
{
    const std::vector<fs::path> Candidates = ModuleCandidates(FileName);
    for (const fs::path& Path : Candidates) {
        std::error_code Error;
        if (!fs::exists(Path, Error))
            continue;
        // Bound at once, as the program itself is (-z now), and private: only the entry point is looked up.
        void* Module = ::dlopen(Path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!Module) {
            Problem = ::dlerror();
            return nullptr;
        }
        if (void* Entry = ::dlsym(Module, EntryName))
            return Entry;
        Problem = Path.string() + " has no entry point " + EntryName;
        return nullptr;
    }
    Problem = Candidates.empty() ? "cannot tell where the program is, to find " + FileName
                                 : "no module " + Candidates.front().string();
    return nullptr;
}
