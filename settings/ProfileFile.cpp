// The settings file layer: a line model of a sectioned key=value file, saved whole through a temporary file.
#include "ProfileFile.h"

#include "NumText.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t MaxValueLength = 2047;  // characters a read returns at most

// A stray carriage return counts as a blank, so that it never decides what a line means.
bool IsBlank(char C) { return C == ' ' || C == '\t' || C == '\r'; }

std::string_view Trim(std::string_view Text)
{
    while (!Text.empty() && IsBlank(Text.front()))
        Text.remove_prefix(1);
    while (!Text.empty() && IsBlank(Text.back()))
        Text.remove_suffix(1);
    return Text;
}

char AsciiLower(char C) { return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C; }

bool SameName(std::string_view A, std::string_view B)
{
    return A.size() == B.size()
           && std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) { return AsciiLower(X) == AsciiLower(Y); });
}

bool IsComment(std::string_view Trimmed) { return !Trimmed.empty() && (Trimmed[0] == ';' || Trimmed[0] == '#'); }

// The section name of a "[name]" line, or nothing for any other line.
std::optional<std::string_view> SectionOf(std::string_view Line)
{
    const std::string_view Trimmed = Trim(Line);
    if (Trimmed.empty() || Trimmed[0] != '[')
        return std::nullopt;
    return Trim(Trimmed.substr(1, Trimmed.find(']') - 1));
}

struct TKeyLine {
    std::string_view Key;
    std::string_view Value;
};

// Key and value of a "key=value" line, both trimmed; nothing for headers, comments and other lines.
std::optional<TKeyLine> KeyLineOf(std::string_view Line)
{
    const std::string_view Trimmed = Trim(Line);
    const size_t Equal = Trimmed.find('=');
    if (Equal == std::string_view::npos || Trimmed[0] == '[' || IsComment(Trimmed))
        return std::nullopt;
    return TKeyLine{Trim(Trimmed.substr(0, Equal)), Trim(Trimmed.substr(Equal + 1))};
}

// Lines [Begin, End) of the first section of that name; Begin is the header line. Begin == End == size when
// there is no such section.
struct TSectionSpan {
    size_t Begin;
    size_t End;
};

TSectionSpan FindSection(const std::vector<std::string>& Lines, std::string_view Section)
{
    size_t Begin = 0;
    while (Begin < Lines.size()) {
        const auto Name = SectionOf(Lines[Begin]);
        if (Name && SameName(*Name, Section))
            break;
        ++Begin;
    }
    if (Begin == Lines.size())
        return {Lines.size(), Lines.size()};
    size_t End = Begin + 1;
    while (End < Lines.size() && !SectionOf(Lines[End]))
        ++End;
    return {Begin, End};
}

bool IsKeyLineFor(std::string_view Line, std::string_view Key)
{
    const auto KeyLine = KeyLineOf(Line);
    return KeyLine && SameName(KeyLine->Key, Key);
}

// Index of the first line of Key in the span, or nothing.
std::optional<size_t> FindKey(const std::vector<std::string>& Lines, TSectionSpan Span, std::string_view Key)
{
    for (size_t Index = Span.Begin + 1; Index < Span.End; ++Index)
        if (IsKeyLineFor(Lines[Index], Key))
            return Index;
    return std::nullopt;
}

// Where a new key of the section goes: after its last key line, else right after its header.
size_t AppendPosition(const std::vector<std::string>& Lines, TSectionSpan Span)
{
    size_t Position = Span.Begin + 1;
    for (size_t Index = Span.Begin + 1; Index < Span.End; ++Index)
        if (KeyLineOf(Lines[Index]))
            Position = Index + 1;
    return Position;
}

// A value must stay on its line: line breaks would start new lines, and so new keys, in the file.
std::string OneLine(std::string_view Value)
{
    std::string Text(Value);
    std::replace_if(
        Text.begin(), Text.end(), [](char C) { return C == '\n' || C == '\r'; }, ' ');
    return Text;
}

// The whole content of a regular file; nothing for folders, devices, pipes and unreadable paths.
std::optional<std::string> ReadRegularFile(const std::string& Path)
{
    const int File = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (File < 0)
        return std::nullopt;
    struct stat Status {};
    std::optional<std::string> Content;
    if (::fstat(File, &Status) == 0 && S_ISREG(Status.st_mode)) {
        Content.emplace();
        char Buffer[65536];
        ssize_t Count;
        while ((Count = ::read(File, Buffer, sizeof Buffer)) != 0) {
            if (Count < 0 && errno == EINTR)
                continue;
            if (Count < 0) {
                Content.reset();
                break;
            }
            Content->append(Buffer, static_cast<size_t>(Count));
        }
    }
    ::close(File);
    return Content;
}

std::vector<std::string> SplitLines(std::string_view Content)
{
    std::vector<std::string> Lines;
    while (!Content.empty()) {
        const size_t End = std::min(Content.find('\n'), Content.size());
        std::string_view Line = Content.substr(0, End);
        while (!Line.empty() && Line.back() == '\r')  // every one: a save must not change what a line says
            Line.remove_suffix(1);
        Lines.emplace_back(Line);
        Content.remove_prefix(std::min(End + 1, Content.size()));
    }
    return Lines;
}

bool WriteAll(int File, std::string_view Data)
{
    while (!Data.empty()) {
        const ssize_t Count = ::write(File, Data.data(), Data.size());
        if (Count < 0 && errno == EINTR)
            continue;
        if (Count <= 0)
            return false;
        Data.remove_prefix(static_cast<size_t>(Count));
    }
    return true;
}

std::string FolderOf(const std::string& Path)
{
    const size_t Slash = Path.rfind('/');
    if (Slash == std::string::npos)
        return ".";
    return Slash == 0 ? "/" : Path.substr(0, Slash);
}

// The file a save replaces: Path itself, or the end of the chain of symbolic links that starts there, so that
// the links stay and the last target takes the new content (made there if it is missing). Nothing for a loop.
std::optional<std::string> FinalTarget(const std::string& Path)
{
    constexpr int MaxLinks = 40;  // the kernel's own limit on links followed in one path
    std::string Current = Path;
    for (int Link = 0; Link <= MaxLinks; ++Link) {
        struct stat Status {};
        if (::lstat(Current.c_str(), &Status) != 0 || !S_ISLNK(Status.st_mode))
            return Current;
        char Target[PATH_MAX];
        const ssize_t Length = ::readlink(Current.c_str(), Target, sizeof Target);
        if (Length <= 0 || static_cast<size_t>(Length) == sizeof Target)
            return std::nullopt;
        const std::string_view Text(Target, static_cast<size_t>(Length));
        Current = Text[0] == '/' ? std::string(Text) : FolderOf(Current) + "/" + std::string(Text);
    }
    return std::nullopt;
}

// A new, exclusive temporary file beside Path, created with the usual permissions (0666 less the umask).
int CreateTemporary(const std::string& Path, std::string& TemporaryPath)
{
    constexpr int Attempts = 100;
    for (int Attempt = 0; Attempt < Attempts; ++Attempt) {
        TemporaryPath = Path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(Attempt);
        const int File = ::open(TemporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (File >= 0 || errno != EEXIST)
            return File;
    }
    return -1;
}

// An existing file keeps its permissions across the replacement.
bool KeepPermissions(int File, const std::string& Path)
{
    struct stat Status {};
    if (::stat(Path.c_str(), &Status) != 0 || !S_ISREG(Status.st_mode))
        return true;
    return ::fchmod(File, Status.st_mode & 07777) == 0;
}

// Makes the rename itself durable; a folder that refuses this changes nothing about the saved content.
void SyncFolder(const std::string& Folder)
{
    const int Directory = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Directory < 0)
        return;
    ::fsync(Directory);
    ::close(Directory);
}

}  // namespace

TProfileFile::TProfileFile(std::string Path) : FPath(std::move(Path))
{
    const std::optional<std::string> Content = ReadRegularFile(FPath);
    if (!Content)
        return;
    const size_t FirstBreak = Content->find('\n');
    if (FirstBreak != std::string::npos && FirstBreak > 0 && (*Content)[FirstBreak - 1] == '\r')
        EndOfLine = "\r\n";  // a file made on Windows keeps its line ends
    Lines = SplitLines(*Content);
}

std::optional<std::string> TProfileFile::ReadString(std::string_view Section, std::string_view Key) const
{
    const TSectionSpan Span = FindSection(Lines, Section);
    const std::optional<size_t> Line = FindKey(Lines, Span, Key);
    if (!Line)
        return std::nullopt;
    return std::string(KeyLineOf(Lines[*Line])->Value.substr(0, MaxValueLength));
}

bool TProfileFile::KeyExists(std::string_view Section, std::string_view Key) const
{
    return ReadString(Section, Key).has_value();
}

std::string TProfileFile::ReadText(std::string_view Section, std::string_view Key, std::string_view Default) const
{
    return ReadString(Section, Key).value_or(std::string(Default));
}

int32_t TProfileFile::ReadInteger(std::string_view Section, std::string_view Key, int32_t Default) const
{
    return ParseFileInt(ReadText(Section, Key, "")).value_or(Default);
}

double TProfileFile::ReadFloat(std::string_view Section, std::string_view Key, double Default) const
{
    return ParseFileFloat(ReadText(Section, Key, "")).value_or(Default);
}

void TProfileFile::WriteString(std::string_view Section, std::string_view Key, std::string_view Value)
{
    const std::string Line = std::string(Key) + "=" + OneLine(Value);
    TSectionSpan Span = FindSection(Lines, Section);
    if (Span.Begin == Lines.size()) {
        if (!Lines.empty() && !Trim(Lines.back()).empty())
            Lines.emplace_back();  // a blank line between sections, for the reader's eye
        Lines.push_back(std::string(1, '[').append(Section).append(1, ']'));
        Span = {Lines.size() - 1, Lines.size()};
    }
    if (const std::optional<size_t> Existing = FindKey(Lines, Span, Key))
        Lines[*Existing] = Line;
    else
        Lines.insert(Lines.begin() + static_cast<ptrdiff_t>(AppendPosition(Lines, Span)), Line);
}

void TProfileFile::WriteInteger(std::string_view Section, std::string_view Key, int32_t Value)
{
    WriteString(Section, Key, FormatInt(Value));
}

void TProfileFile::WriteFloat(std::string_view Section, std::string_view Key, double Value)
{
    WriteString(Section, Key, FormatFileFloat(Value));
}

void TProfileFile::DeleteKey(std::string_view Section, std::string_view Key)
{
    const TSectionSpan Span = FindSection(Lines, Section);
    const auto First = Lines.begin() + static_cast<ptrdiff_t>(Span.Begin + (Span.Begin < Span.End ? 1 : 0));
    const auto Last = Lines.begin() + static_cast<ptrdiff_t>(Span.End);
    Lines.erase(std::remove_if(First, Last, [Key](const std::string& Line) { return IsKeyLineFor(Line, Key); }), Last);
}

bool TProfileFile::Save() const
{
    const std::optional<std::string> Target = FinalTarget(FPath);
    if (!Target)
        return false;
    std::string Content;
    for (const std::string& Line : Lines)
        Content.append(Line).append(EndOfLine);
    std::string TemporaryPath;
    const int File = CreateTemporary(*Target, TemporaryPath);
    if (File < 0)
        return false;
    bool Written = KeepPermissions(File, *Target) && WriteAll(File, Content) && ::fsync(File) == 0;
    Written = ::close(File) == 0 && Written;
    if (!Written || ::rename(TemporaryPath.c_str(), Target->c_str()) != 0) {
        ::unlink(TemporaryPath.c_str());
        return false;
    }
    SyncFolder(FolderOf(*Target));
    return true;
}

std::string IniFileName(std::string_view ExecutablePath)
{
    const size_t LastSlash = ExecutablePath.rfind('/');
    const size_t NameStart = LastSlash == std::string_view::npos ? 0 : LastSlash + 1;
    std::string Name(ExecutablePath.substr(NameStart));
    Name = Name.substr(0, Name.rfind('.')) + ".ini";
    std::transform(Name.begin(), Name.end(), Name.begin(), AsciiLower);
    return std::string(ExecutablePath.substr(0, NameStart)) + Name;
}
