// The capturing PCM of the test ALSA configurations, and reading back what it (or a program) wrote.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

// The PCM of the test configuration that writes what it plays into File.
inline std::string CaptureName(const std::filesystem::path& File)
{
    return "varnel_capture:FILE=\"" + File.string() + "\"";
}

// The whole file; empty when it cannot be read.
inline std::vector<char> ReadBytes(const std::filesystem::path& File)
{
    std::ifstream In(File, std::ios::binary);
    return {std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
}

// The size of File so far; 0 while it does not exist.
inline uintmax_t CapturedBytes(const std::filesystem::path& File)
{
    std::error_code Error;
    const uintmax_t Size = std::filesystem::file_size(File, Error);
    return Error ? 0 : Size;
}
