// WAV files of the tone: the header of a mode, and an output that never leaves a partial file behind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FmtPCM.h"

// The RIFF header, the "fmt " chunk and the head of the "data" chunk for DataBytes of audio in Mode: the 16-byte
// PCM record for 8 and 16 bits, the device layer's WAVE_FORMAT_EXTENSIBLE record (MakeWaveFormat) for 24 and 32.
std::vector<char> WavHeader(const TPCMFormat& Mode, uint32_t DataBytes);

// The most audio a WAV file of Mode can hold: its sizes are 32-bit.
uint64_t MaxWavDataBytes(const TPCMFormat& Mode);

// A data chunk of odd length is followed by one pad byte.
inline uint32_t WavPadBytes(uint64_t DataBytes) { return static_cast<uint32_t>(DataBytes % 2); }

// Where the file goes. A regular file (or a new one) is written beside its place and renamed over it once
// complete; "-" is standard output; an existing device or pipe is written in place.
class TOutputFile {
public:
    explicit TOutputFile(std::string Path);
    ~TOutputFile();  // removes the temporary file unless Commit succeeded
    TOutputFile(const TOutputFile&) = delete;
    TOutputFile& operator=(const TOutputFile&) = delete;

    // Each returns false after a failure, with Error() saying what failed.
    bool Open();
    bool Write(const char* Data, size_t Bytes);
    bool Commit();
    // Removes what Open created; for an interrupted write.
    void Discard();

    const std::string& Error() const { return FError; }

private:
    bool Fail(const std::string& What);
    bool OpenInPlace();
    bool OpenTemporary();

    std::string Path;
    std::string Temporary;  // empty when writing in place
    int Descriptor = -1;
    bool OwnsDescriptor = false;  // false for standard output
    std::string FError;
};
