// WAV files: the header of a mode, a 32-bit float header, and an output that never leaves a partial file behind.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "FmtPCM.h"

// The RIFF header, the "fmt " chunk and the head of the "data" chunk for DataBytes of audio in Mode: the 16-byte
// PCM record for 8 and 16 bits, whose one or two channels have a fixed layout (mono; left, right), which every
// reader knows; the device layer's WAVE_FORMAT_EXTENSIBLE record (MakeWaveFormat) for 24 and 32, with the speakers
// in its channel mask: front centre for mono, front left and right for stereo.
std::vector<char> WavHeader(const TPCMFormat& Mode, uint32_t DataBytes);

// The header of a mono WAV file of Frames 32-bit float samples (IEEE float record, with the fact chunk that such a
// record needs).
std::vector<char> FloatWavHeader(int32_t Rate, uint32_t Frames);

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
    // The failure was a pipe whose reader had gone (as after `| head`), which is no fault worth a message.
    bool PipeClosed() const { return FPipeClosed; }

private:
    bool Fail(const std::string& What);
    bool OpenInPlace();
    bool OpenTemporary();

    std::string Path;
    std::string Temporary;  // empty when writing in place
    int Descriptor = -1;
    bool OwnsDescriptor = false;  // false for standard output
    std::string FError;
    bool FPipeClosed = false;
};
