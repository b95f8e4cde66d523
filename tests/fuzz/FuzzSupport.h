// Helpers shared by the fuzz targets: a failed-invariant abort that libFuzzer reports, and scratch files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Prints what broke and aborts, so that libFuzzer keeps the input as a crash.
[[noreturn]] void FuzzFail(const char* Condition, const char* File, int Line);

#define FUZZ_CHECK(Condition) ((Condition) ? void(0) : FuzzFail(#Condition, __FILE__, __LINE__))

// The fuzz input as text; NUL and any other byte included.
inline std::string_view AsText(const uint8_t* Data, size_t Size) { return {reinterpret_cast<const char*>(Data), Size}; }

// A path in a private scratch folder of this process (in memory where /dev/shm exists, since the settings
// file syncs every save). The folder is removed at exit.
std::string ScratchPath(std::string_view Name);

// Replaces the file at Path with Content; aborts on failure, since the harness needs the file.
void WriteWholeFile(const std::string& Path, std::string_view Content);

// The file's bytes, or aborts.
std::string ReadWholeFile(const std::string& Path);
