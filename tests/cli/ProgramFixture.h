// The program under test, linked into a folder of its own so that the settings file beside it is the test's; it
// reads the test's ALSA configuration, with a PCM that captures what it plays into a file.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "TempDir.h"

class ProgramTest : public testing::Test {
protected:
    // The program, or another that starts it, such as a shell.
    TChildResult Run(const std::vector<std::string>& Args, TChildOptions Options = {},
                     const std::string& Starter = "") const
    {
        Options.Environment.push_back("ALSA_CONFIG_PATH=" CLI_ALSA_CONFIG);
        Options.Environment.push_back("VARNEL_AUDIO=alsa");  // the test's PCMs, never a sound server of the desktop
        return RunChild(Starter.empty() ? Program.string() : Starter, Args, Options);
    }

    void WriteSettings(const std::string& Text) const { std::ofstream(Dir.File("varnel.ini")) << Text; }

    std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& Folder) const
    {
        std::vector<std::filesystem::path> Files;
        for (const auto& Entry : std::filesystem::directory_iterator(Folder))
            Files.push_back(Entry.path().filename());
        return Files;
    }

    TTempDir Dir;
    TTempDir Out;  // where files are written
    const std::filesystem::path Program = Dir.PlaceProgram(VARNEL_PROGRAM);
};
