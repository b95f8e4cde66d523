// WAV files: the header of a mode, a 32-bit float header, and an output that never leaves a partial file behind.
#include "WavFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr uint32_t PcmRecordBytes = 16;                                    // WAVEFORMAT plus wBitsPerSample
// The 18 bytes are WAVEFORMATEX up to and including cbSize, and the extension follows them.
constexpr uint32_t ExtensibleRecordBytes = 18 + ExtensibleExtensionBytes;  // 40
constexpr uint32_t ChunkHeadBytes = 8;                                     // four-letter id and 32-bit size
// The largest value a 32-bit RIFF size field can hold; it bounds the RIFF size and so the audio.
constexpr uint32_t MaxChunkBytes = 0xFFFFFFFF;
constexpr uint16_t FormatIeeeFloat = 3;
constexpr uint32_t FloatRecordBytes = 18;  // WAVEFORMATEX with cbSize 0
constexpr uint32_t FactBytes = 4;          // the frame count that a record other than PCM needs

// Speaker bits of the extensible record's channel mask.
constexpr uint32_t SpeakerFrontLeft = 0x1;
constexpr uint32_t SpeakerFrontRight = 0x2;
constexpr uint32_t SpeakerFrontCenter = 0x4;

// Appends to a vector it borrows, which must outlive it, and writes each value low byte first
// whatever the host's byte order.
class TLittleEndian {
public:
    explicit TLittleEndian(std::vector<char>& Out) : Out(Out) {}
    // Takes a four-letter literal and drops its terminating null, so exactly four bytes go out.
    TLittleEndian& Id(const char (&Text)[5])
    {
        Out.insert(Out.end(), Text, Text + 4);
        return *this;
    }
    template <typename T>
    TLittleEndian& Put(T Value)
    {
        // Widening to 64 bits keeps every shift defined; for example, Put(uint32_t{0x12345678})
        // appends 78 56 34 12.
        for (size_t I = 0; I < sizeof(T); ++I)
            Out.push_back(static_cast<char>(static_cast<uint64_t>(Value) >> (8 * I)));
        return *this;
    }

private:
    std::vector<char>& Out;
};

// Above 16 bits the extensible record is used, and at 8 or 16 bits the plain one.
uint32_t RecordBytes(const TPCMFormat& Mode) { return Mode.Bits > 16 ? ExtensibleRecordBytes : PcmRecordBytes; }

// Fields go out in the record's own layout order. The plain record stops before cbSize, which is
// why it is 16 bytes. The GUID's three integers are little-endian and Data4 follows byte by byte.
void PutRecord(TLittleEndian& Out, const WAVEFORMATEXTENSIBLE& Format, bool Extensible)
{
    const WAVEFORMATEX& Head = Format.Format;
    Out.Put(Head.wFormatTag).Put(Head.nChannels).Put(Head.nSamplesPerSec).Put(Head.nAvgBytesPerSec);
    Out.Put(Head.nBlockAlign).Put(Head.wBitsPerSample);
    if (!Extensible)
        return;
    const GUID& Sub = Format.SubFormat;
    Out.Put(Head.cbSize).Put(Format.Samples.wValidBitsPerSample).Put(Format.dwChannelMask);
    Out.Put(Sub.Data1).Put(Sub.Data2).Put(Sub.Data3);
    for (const uint8_t Byte : Sub.Data4)
        Out.Put(Byte);
}

// Mono is heard from the front centre, stereo from front left and right; a reader then need not guess.
uint32_t SpeakerMask(const TPCMFormat& Mode)
{
    // Any channel count other than one gets the stereo mask.
    return Mode.Channels == 1 ? SpeakerFrontCenter : SpeakerFrontLeft | SpeakerFrontRight;
}

}  // namespace

std::vector<char> WavHeader(const TPCMFormat& Mode, uint32_t DataBytes)
{
    WAVEFORMATEXTENSIBLE Format;
    MakeWaveFormat(Format, Mode, SpeakerMask(Mode));
    const uint32_t Record = RecordBytes(Mode);
    // Counts everything after the RIFF size field. For example, 16-bit stereo with 1001 data bytes
    // gives 4+8+16+8+1001+1 = 1038. The pad byte is counted here but not written into the header.
    const uint32_t RiffBytes = 4 + ChunkHeadBytes + Record + ChunkHeadBytes + DataBytes + WavPadBytes(DataBytes);
    std::vector<char> Header;
    TLittleEndian Out(Header);
    Out.Id("RIFF").Put(RiffBytes).Id("WAVE");
    Out.Id("fmt ").Put(Record);
    PutRecord(Out, Format, Record == ExtensibleRecordBytes);
    Out.Id("data").Put(DataBytes);
    return Header;
}

std::vector<char> FloatWavHeader(int32_t Rate, uint32_t Frames)
{
    constexpr uint16_t Bytes = 4;
    // A multiple of four is never odd, so this data chunk needs no pad byte.
    const uint32_t DataBytes = Frames * Bytes;
    const uint32_t RiffBytes =
        4 + ChunkHeadBytes + FloatRecordBytes + ChunkHeadBytes + FactBytes + ChunkHeadBytes + DataBytes;
    std::vector<char> Header;
    TLittleEndian Out(Header);
    Out.Id("RIFF").Put(RiffBytes).Id("WAVE");
    Out.Id("fmt ").Put(FloatRecordBytes);
    Out.Put(FormatIeeeFloat).Put(uint16_t{1}).Put(static_cast<uint32_t>(Rate)).Put(static_cast<uint32_t>(Rate) * Bytes);
    // The block is four bytes of 32 bits, and cbSize 0 keeps the record at 18 bytes.
    Out.Put(Bytes).Put(uint16_t{8 * Bytes}).Put(uint16_t{0});
    Out.Id("fact").Put(FactBytes).Put(Frames);
    Out.Id("data").Put(DataBytes);
    return Header;
}

uint64_t MaxWavDataBytes(const TPCMFormat& Mode)
{
    // The extra 1 leaves room for the pad byte. With 16 bits the limit is 0xFFFFFFFF−37, so 36
    // header bytes plus the data plus a pad still fit.
    return MaxChunkBytes - (4 + ChunkHeadBytes + RecordBytes(Mode) + ChunkHeadBytes + 1);
}

TOutputFile::TOutputFile(std::string Path) : Path(std::move(Path)) {}

TOutputFile::~TOutputFile() { Discard(); }

bool TOutputFile::Open()
{
    // Standard output is not owned, so Commit and Discard leave it open.
    if (Path == "-") {
        Descriptor = STDOUT_FILENO;
        return true;
    }
    struct stat Status {};
    const bool Exists = ::stat(Path.c_str(), &Status) == 0;
    if (Exists && S_ISDIR(Status.st_mode)) {
        // Set so that the message Fail builds names the real reason.
        errno = EISDIR;
        return Fail("cannot write");
    }
    // A missing path, or one stat cannot reach, takes the temporary route.
    return Exists && !S_ISREG(Status.st_mode) ? OpenInPlace() : OpenTemporary();
}

// A device or a pipe has no partial file to leave, and must not be replaced by one.
bool TOutputFile::OpenInPlace()
{
    // Without O_CREAT or O_TRUNC this only writes into a node that already exists.
    Descriptor = ::open(Path.c_str(), O_WRONLY | O_CLOEXEC);
    OwnsDescriptor = Descriptor >= 0;
    return OwnsDescriptor || Fail("cannot write");
}

// Beside the target, so that the rename stays on one file system; readable as a file made by open() would be.
bool TOutputFile::OpenTemporary()
{
    const size_t Slash = Path.rfind('/');
    const std::string Folder = Slash == std::string::npos ? "" : Path.substr(0, Slash + 1);
    const std::string Name = Slash == std::string::npos ? Path : Path.substr(Slash + 1);
    // For example, "dir/out.wav" gives "dir/.out.wav.XXXXXX"; mkostemp overwrites the Xs in place
    // with the chosen name.
    std::string Pattern = Folder + "." + Name + ".XXXXXX";
    Descriptor = ::mkostemp(Pattern.data(), O_CLOEXEC);
    if (Descriptor < 0)
        return Fail("cannot write");
    // Recorded before fchmod, so a failing fchmod still unlinks the file through Discard.
    Temporary = Pattern;
    OwnsDescriptor = true;
    // The mask can only be read by setting it, and the second call puts it back.
    const mode_t Mask = ::umask(0);
    ::umask(Mask);
    // mkostemp creates the file 0600; this widens it to what the umask allows.
    return ::fchmod(Descriptor, 0666 & ~Mask) == 0 || Fail("cannot write");
}

bool TOutputFile::Write(const char* Data, size_t Bytes)
{
    // write may take fewer bytes than asked, so the loop goes on from where it stopped. A return
    // of zero counts as a failure rather than spinning.
    while (Bytes > 0) {
        const ssize_t Done = ::write(Descriptor, Data, Bytes);
        if (Done < 0 && errno == EINTR)
            continue;
        if (Done <= 0)
            return Fail("cannot write");
        Data += Done;
        Bytes -= static_cast<size_t>(Done);
    }
    return true;
}

bool TOutputFile::Commit()
{
    if (!OwnsDescriptor)
        return true;
    const int File = Descriptor;
    // Cleared before close, so a failing close does not close the descriptor again in Discard,
    // while the temporary file still gets unlinked.
    Descriptor = -1;
    OwnsDescriptor = false;
    if (::close(File) != 0)
        return Fail("cannot write");
    if (!Temporary.empty() && ::rename(Temporary.c_str(), Path.c_str()) != 0)
        return Fail("cannot write");
    // Emptied so that the destructor's Discard leaves the renamed file alone.
    Temporary.clear();
    return true;
}

void TOutputFile::Discard()
{
    if (OwnsDescriptor)
        ::close(Descriptor);
    OwnsDescriptor = false;
    Descriptor = -1;
    if (!Temporary.empty())
        ::unlink(Temporary.c_str());
    Temporary.clear();
}

// Always returns false, which allows the pattern `return Step() || Fail(...)`. After any failure
// the descriptor is closed and the temporary file removed.
bool TOutputFile::Fail(const std::string& What)
{
    const int Number = errno;  // Discard may change it
    FError = What + " '" + Path + "': " + std::strerror(Number);
    FPipeClosed = Number == EPIPE;
    Discard();
    return false;
}
