// Sectioned key=value settings file: names match without regard to case, unknown lines are kept, and the
// file is replaced whole through a temporary file so that it is never left half written. A settings file that
// is a symbolic link is written through it: the link stays, its target is replaced.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TProfileFile {
public:
    // Reads Path if it exists and is readable; otherwise starts empty.
    explicit TProfileFile(std::string Path);

    // The value of Key (at most 2047 characters), or nothing when section or key is missing.
    std::optional<std::string> ReadString(std::string_view Section, std::string_view Key) const;
    bool KeyExists(std::string_view Section, std::string_view Key) const;
    // Text rule; a missing key gives Default, a present empty value stays empty.
    std::string ReadText(std::string_view Section, std::string_view Key, std::string_view Default) const;
    // Number rules of the file; a missing, empty or invalid value gives Default.
    int32_t ReadInteger(std::string_view Section, std::string_view Key, int32_t Default) const;
    double ReadFloat(std::string_view Section, std::string_view Key, double Default) const;

    // Replaces the value or appends the key to its section, creating the section at the end when missing.
    void WriteString(std::string_view Section, std::string_view Key, std::string_view Value);
    void WriteInteger(std::string_view Section, std::string_view Key, int32_t Value);
    void WriteFloat(std::string_view Section, std::string_view Key, double Value);
    void DeleteKey(std::string_view Section, std::string_view Key);

    // Writes the whole file beside the old one and renames it over; false when anything failed, and then the
    // old file is untouched. Where Path is a symbolic link (or a chain of them), the last target is replaced.
    bool Save() const;

    const std::string& Path() const { return FPath; }

private:
    std::string FPath;
    std::vector<std::string> Lines;  // the file as read and edited, line by line, without line ends
    std::string EndOfLine = "\n";    // "\r\n" when the file read used it
};

// The executable's path with its extension replaced by ".ini" (appended when it has none), the file name
// lower-cased (ASCII only); folders keep their case.
std::string IniFileName(std::string_view ExecutablePath);
