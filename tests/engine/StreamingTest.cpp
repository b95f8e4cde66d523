// Buffer ring on the simulated device: sizes, start and stop, refusals, re-render on change, ignored notifications.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "RingAudio.h"
#include "SimEngine.h"
#include "VarnelWave.h"

namespace {

using TBytes = std::vector<char>;

// Copies a buffer's bytes, as far as its header's length reaches, so they can be compared after
// the engine renders that buffer again.
TBytes Data(const TWaveBuffer& Buffer)
{
    return {Buffer.Header.lpData, Buffer.Header.lpData + Buffer.Header.dwBufferLength};
}

// Takes a snapshot of every buffer in index order. Comparing two snapshots shows which buffers a
// completion rendered again.
std::vector<TBytes> AllData(const TVarnel& Engine)
{
    std::vector<TBytes> Result;
    for (const TWaveBuffer& Buffer : Engine.Buffers())
        Result.push_back(Data(Buffer));
    return Result;
}

// The expected ring for a pre-buffer and a latency, both in seconds. Count is the number of
// buffers, and BufferBytes is the size of each buffer in whole frames.
struct TRingCase {
    const char* Name;
    double PreBuffer;
    double Latency;
    TPCMFormat Mode;
    uint32_t Count;
    uint32_t BufferBytes;
};

// Worked against the table: 0.05 s at 44100 Hz is 2205 frames of 4 bytes, so 8820 bytes, and 0.5 /
// 0.05 gives 10 buffers. 0.625 / 0.25 = 2.5 is expected as 2 and 0.875 / 0.25 = 3.5 as 4, so
// halves go to the even count. 0.055 s is 2425.5 frames, expected as 2425 frames (9700 bytes). For
// 8-bit mono at 22050 Hz, 1102.5 bytes is expected as 1103. 2.0 / 0.05 gives 40 buffers of 4800
// frames of 8 bytes each.
const TRingCase RingCases[] = {
    {"Default44k16Stereo", 0.5, 0.05, {16, 44100, 2}, 10, 8820},
    {"Default96k24Stereo", 0.5, 0.05, {24, 96000, 2}, 10, 28800},
    {"HalfBufferRoundsDownToEven", 0.625, 0.25, {16, 44100, 2}, 2, 44100},
    {"HalfBufferRoundsUpToEven", 0.875, 0.25, {16, 44100, 2}, 4, 44100},
    {"WholeFramesOnly", 0.5, 0.055, {16, 44100, 2}, 9, 9700},
    {"ByteCountRoundedInExtendedPrecision", 0.5, 0.05, {8, 22050, 1}, 10, 1103},
    {"LongestRing", 2.0, 0.05, {32, 96000, 2}, 40, 38400},
};

// Derives from the simulated-engine fixture, so the same cases can also be started on the device.
class RingSizeTest : public SimEngineTest, public testing::WithParamInterface<TRingCase> {};

// Computes the size from the formula alone: a format built by MakeWaveFormat, with no device and
// no engine involved.
TEST_P(RingSizeTest, FromFormula)
{
    WAVEFORMATEXTENSIBLE Format;
    MakeWaveFormat(Format, GetParam().Mode, 0);
    const TRingSize Ring = RingSize(GetParam().PreBuffer, GetParam().Latency, Format.Format);
    EXPECT_EQ(Ring.Count, GetParam().Count);
    EXPECT_EQ(Ring.BufferBytes, GetParam().BufferBytes);
}

// A started ring must hold Count buffers of the expected size, and the device must have all of
// them queued at once.
TEST_P(RingSizeTest, QueuedAtStart)
{
    Engine->SetPreBuffer(GetParam().PreBuffer);
    Engine->SetLatency(GetParam().Latency);
    Start(GetParam().Mode);
    ASSERT_EQ(Engine->Buffers().size(), GetParam().Count);
    for (const TWaveBuffer& Buffer : Engine->Buffers())
        EXPECT_EQ(Buffer.Header.dwBufferLength, GetParam().BufferBytes);
    EXPECT_EQ(Sim.Queued().size(), GetParam().Count);
}

INSTANTIATE_TEST_SUITE_P(Cases, RingSizeTest, testing::ValuesIn(RingCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

using StreamStart = SimEngineTest;

// The phase offset is set to 1 before the start and expected back as 0, so a successful start
// resets it. A refused start keeps it (see LeavesEngineStoppedWithoutBufferMemory).
TEST_F(StreamStart, OpensDirectAndQueuesAChainedRingInIndexOrder)
{
    Engine->SetPhaseOffset(1);
    Start({16, 44100, 2});
    // WAVE_FORMAT_DIRECT asks the driver not to convert, so a mode the device does not play is
    // refused instead of being converted.
    EXPECT_EQ(Sim.LastOpenFlags(), CALLBACK_FUNCTION | WAVE_FORMAT_DIRECT);
    const WAVEFORMATEXTENSIBLE Opened = Sim.LastFormat();
    EXPECT_EQ(Opened.Format.nBlockAlign, 4);
    const auto Fields = [](const WAVEFORMATEX& F) {
        return std::tuple(F.wFormatTag, F.nChannels, F.nSamplesPerSec, F.nAvgBytesPerSec, F.nBlockAlign,
                          F.wBitsPerSample, F.cbSize);
    };
    EXPECT_EQ(Fields(Engine->WaveFormat()), Fields(Opened.Format));
    EXPECT_EQ(Engine->PhaseOffset(), 0);
    EXPECT_FALSE(Engine->ParamsChanged());

    const auto& Buffers = Engine->Buffers();
    const std::vector<TSimWrite> Writes = Sim.Writes();
    ASSERT_EQ(Writes.size(), Buffers.size());
    for (size_t I = 0; I < Buffers.size(); ++I) {
        // Buffers go out in index order, and each header's dwUser holds its index. That index is
        // what QueuedIndexes and the callback use to find the buffer.
        EXPECT_EQ(Writes[I].Header, &Buffers[I].Header);
        EXPECT_EQ(Writes[I].User, I);
        EXPECT_EQ(Buffers[I].FormatRef, &Engine->WaveFormat());
        EXPECT_EQ(Buffers[I].Owner, Engine.get());
        // The chain is linear in index order, with null at both ends. It is not closed into a
        // circle.
        EXPECT_EQ(Buffers[I].Prev, I == 0 ? nullptr : &Buffers[I - 1]);
        EXPECT_EQ(Buffers[I].Next, I + 1 == Buffers.size() ? nullptr : &Buffers[I + 1]);
    }
    // The first 8 bytes are two 16-bit stereo frames; they are zero because the first buffer
    // glides in from silence.
    EXPECT_EQ(std::vector<char>(Buffers[0].Header.lpData, Buffers[0].Header.lpData + 8), std::vector<char>(8, 0))
        << "fades in from silence";
}

// The window thread loses the processor after writing buffer 2, and buffers 0 and 1 come back meanwhile.
TEST_F(StreamStart, BuffersReturnedDuringTheStartQueueBehindTheRing)
{
    // Following the comment above, the call stands for the device handing back buffers 0 and 1
    // while the engine is still writing.
    Sim.CompleteDuringWrite(3, 2);
    Start({16, 44100, 2});
    // Buffers handed back during the start are queued behind the rest, and the chain must be in
    // the same order as the device's queue.
    const std::vector<DWORD_PTR> Order{2, 3, 4, 5, 6, 7, 8, 9, 0, 1};
    EXPECT_EQ(QueuedIndexes(Sim), Order);
    EXPECT_EQ(ChainIndexes(*Engine, Sim), Order);

    // 25 completions go around the 10-buffer ring more than twice; chain and queue must still
    // agree afterwards.
    ASSERT_EQ(Sim.Complete(25), 25u);
    EXPECT_EQ(ChainIndexes(*Engine, Sim), QueuedIndexes(Sim));
}

TEST_F(StreamStart, TwiceOpensOnce)
{
    Start({16, 44100, 2});
    // Activating an active engine neither opens the device again nor writes more buffers.
    Engine->SetActive(true);
    EXPECT_EQ(Sim.Opens(), 1u);
    EXPECT_EQ(Sim.Writes().size(), Engine->Buffers().size());
}

// Three ways to refuse a start. FailOpen makes the open itself fail. 8000 Hz is not among the
// fixture's usual modes. Device 9 is past the fixture's two devices.
struct TRefusalCase {
    const char* Name;
    int32_t Device;
    TPCMFormat Mode;
    bool FailOpen;
};

const TRefusalCase RefusalCases[] = {
    {"DeviceBusy", 0, {16, 44100, 2}, true},
    {"ModeNotPlayed", 0, {16, 8000, 2}, false},
    {"NoSuchDevice", 9, {16, 44100, 2}, false},
};

class StreamRefusal : public SimEngineTest, public testing::WithParamInterface<TRefusalCase> {};

// A refused start leaves no trace: the engine is inactive, the phase offset is still 1, there are
// no buffers and the device is not open.
TEST_P(StreamRefusal, LeavesEngineStoppedWithoutBufferMemory)
{
    Engine->SelectDevice(GetParam().Device);
    Engine->SetMode(GetParam().Mode);
    Engine->SetPhaseOffset(1);
    Sim.FailOpen(GetParam().FailOpen);
    Engine->SetActive(true);
    EXPECT_FALSE(Engine->Active());
    EXPECT_EQ(Engine->PhaseOffset(), 1);
    EXPECT_TRUE(Engine->Buffers().empty());
    EXPECT_FALSE(Sim.IsOpen());
}

// After a run, a refused start keeps the ten buffer records from that run but gives them no audio
// memory.
TEST_P(StreamRefusal, AfterARunKeepsRecordsWithoutMemory)
{
    Start({16, 44100, 2});
    Engine->SetActive(false);
    Engine->SelectDevice(GetParam().Device);
    Engine->SetMode(GetParam().Mode);
    Sim.FailOpen(GetParam().FailOpen);
    Engine->SetActive(true);
    EXPECT_FALSE(Engine->Active());
    EXPECT_EQ(Engine->Buffers().size(), 10u);
    for (const TWaveBuffer& Buffer : Engine->Buffers())
        EXPECT_EQ(Buffer.Header.lpData, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, StreamRefusal, testing::ValuesIn(RefusalCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

using StreamStop = SimEngineTest;

// A stop frees each buffer's audio, unprepares its header and closes the device. The second stop
// checks that stopping a stopped engine leaves it stopped.
TEST_F(StreamStop, ReleasesEveryBufferAndClosesTheDevice)
{
    Start({24, 96000, 2});
    Engine->SetActive(false);
    EXPECT_FALSE(Engine->Active());
    EXPECT_FALSE(Sim.IsOpen());
    ASSERT_EQ(Engine->Buffers().size(), 10u);
    for (const TWaveBuffer& Buffer : Engine->Buffers()) {
        EXPECT_EQ(Buffer.Header.lpData, nullptr);
        EXPECT_EQ(Buffer.Header.dwFlags & WHDR_PREPARED, 0u);
    }
    Engine->SetActive(false);
    EXPECT_FALSE(Engine->Active());
}

// While reset fails, the engine stays active: completions still put buffers back, so the queue
// stays at 10. The stop succeeds once reset works again.
TEST_F(StreamStop, FailedResetKeepsTheRingPlaying)
{
    Start({16, 44100, 2});
    Sim.FailReset(true);
    Engine->SetActive(false);
    EXPECT_TRUE(Engine->Active());
    EXPECT_TRUE(Sim.IsOpen());
    EXPECT_EQ(Sim.Complete(3), 3u);
    EXPECT_EQ(Sim.Queued().size(), 10u);

    Sim.FailReset(false);
    Engine->SetActive(false);
    EXPECT_FALSE(Engine->Active());
    EXPECT_FALSE(Sim.IsOpen());
}

// A device refuses to close while it holds buffers; the engine waits for it to play them out.
TEST_F(StreamStop, DestructionAfterFailedResetClosesTheDeviceOnceItPlayedOut)
{
    // RealTime pace lets the device play its queue out on its own. Destruction must wait for that
    // and then close the device, leaving nothing queued.
    Start({16, 44100, 2});
    Sim.FailReset(true);
    Sim.SetPace(TSimPace::RealTime);
    Engine.reset();
    EXPECT_FALSE(Sim.IsOpen());
    EXPECT_TRUE(Sim.Queued().empty());
}

// A device that will not close stays open after the engine has gone, and may still notify it: the engine says so,
// and what the device may call (the routine's context, the headers it holds and their audio) outlives the engine.
// Under the address sanitizer a notification that reached the freed engine or its buffers fails the test.
struct TLeftOpenCase {
    const char* Name;
    // When false, reset empties the device's queue before the close is refused, so the device
    // holds no headers.
    bool ResetFails;  // the engine goes with its ring still queued, and the device plays it after
};

class DeviceLeftOpen : public SimEngineTest, public testing::WithParamInterface<TLeftOpenCase> {};

TEST_P(DeviceLeftOpen, OutlivesTheEngineSafely)
{
    Start({16, 44100, 2});
    const HWAVEOUT Handle = Engine->WaveOut();
    const size_t Ring = Engine->Buffers().size();
    Sim.FailReset(GetParam().ResetFails);
    Sim.FailClose(true);
    testing::internal::CaptureStderr();
    // The engine reports on stderr that the device did not close, and the test looks for that
    // text.
    Engine.reset();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("did not close"), std::string::npos);
    ASSERT_TRUE(Sim.IsOpen());
    const size_t Held = Sim.Queued().size();
    EXPECT_EQ(Held, GetParam().ResetFails ? Ring : 0u);

    const size_t Writes = Sim.Writes().size();
    // The device now notifies a destroyed engine. The write count stays the same only if the
    // callback ignored the notifications instead of putting buffers back.
    EXPECT_EQ(Sim.Complete(Held), Held);  // WOM_DONE for each header still held
    EXPECT_EQ(Sim.Writes().size(), Writes) << "no notification reached the engine";
    Sim.FailClose(false);
    // Closing the handle the test kept must still succeed, and it sends the routine a WOM_CLOSE.
    EXPECT_EQ(waveOutClose(Handle), MMSYSERR_NOERROR);  // and WOM_CLOSE
}

INSTANTIATE_TEST_SUITE_P(Cases, DeviceLeftOpen,
                         testing::Values(TLeftOpenCase{"CloseRefusedAfterTheStop", false},
                                         TLeftOpenCase{"ResetAndCloseRefused", true}),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// When the close fails, the engine counts as stopped although the device stays open. The next
// start is refused until that device closes; only then does Start open it a second time.
TEST_F(StreamStop, DeviceThatWouldNotCloseIsClosedBeforeTheNextStart)
{
    Start({16, 44100, 2});
    Sim.FailClose(true);
    testing::internal::CaptureStderr();
    Engine->SetActive(false);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("did not close"), std::string::npos);
    EXPECT_FALSE(Engine->Active());
    EXPECT_TRUE(Sim.IsOpen());

    Engine->SetActive(true);
    EXPECT_FALSE(Engine->Active()) << "the device still will not close";
    Sim.FailClose(false);
    Start({16, 44100, 2});
    EXPECT_EQ(Sim.Opens(), 2u);
    Engine->SetActive(false);
    EXPECT_FALSE(Sim.IsOpen());
}

using StreamTurn = SimEngineTest;

// With steady parameters the ring is one tone: everything after the fade-in buffer equals one long block.
TEST_F(StreamTurn, SteadyToneIsOneUnbrokenStream)
{
    Start({16, 44100, 2});
    const size_t Count = Engine->Buffers().size();
    // A buffer's State is where its successor continues, as the tests here use it. So rendering
    // from buffer 0's State must reproduce buffer 1 onwards.
    TRenderState State = Engine->Buffers()[0].State;
    TBytes Streamed;
    for (size_t I = 1; I < Count; ++I) {
        const TBytes Bytes = Data(Engine->Buffers()[I]);
        Streamed.insert(Streamed.end(), Bytes.begin(), Bytes.end());
    }
    for (int Turn = 0; Turn < 25; ++Turn) {
        ASSERT_EQ(Sim.Complete(1), 1u);
        // Each completion writes one buffer again. The bytes are taken from the write record, as
        // they were handed to the device.
        const TSimWrite Last = Sim.Writes().back();
        Streamed.insert(Streamed.end(), Last.Data, Last.Data + Last.Header->dwBufferLength);
    }
    const TRingAudio Reference(*Engine);
    // The streamed bytes are 16-bit stereo, so dividing by 4 gives the frame count for one long
    // block.
    EXPECT_TRUE(Reference.Render(static_cast<uint32_t>(Streamed.size() / 4), State) == Streamed);
}

TEST_F(StreamTurn, UnflaggedCompletionRendersOnlyTheCompletedBuffer)
{
    Start({16, 44100, 2});
    const size_t Count = Engine->Buffers().size();
    const std::vector<TBytes> Before = AllData(*Engine);
    TRenderState Tail = Engine->Buffers()[Count - 1].State;

    ASSERT_EQ(Sim.Complete(1), 1u);
    const std::vector<TBytes> After = AllData(*Engine);
    for (size_t I = 1; I < Count; ++I)
        EXPECT_TRUE(After[I] == Before[I]) << I;
    // Without a change, only buffer 0 is rendered again: 2205 frames continuing from the last
    // buffer's end. It then goes to the back of the queue.
    EXPECT_TRUE(After[0] == TRingAudio(*Engine).Render(2205, Tail));
    EXPECT_EQ(QueuedIndexes(Sim).back(), 0u);
}

class FlaggedCompletion : public SimEngineTest, public testing::WithParamInterface<double> {};

// Behind the playing buffer X1, X2..Xk are rendered again in queue order from their predecessors, then the
// completed buffer; X1 keeps its audio. A 2-buffer ring renders only the completed one.
TEST_P(FlaggedCompletion, RerendersWaitingBuffersInQueueOrder)
{
    // A latency of 0.25 s gives buffers of 11025 frames. The pre-buffer of 0.5 or 2.0 s makes a
    // ring of 2 or 8 buffers.
    Engine->SetLatency(0.25);
    Engine->SetPreBuffer(GetParam());
    Start({16, 44100, 2});
    const size_t Count = Engine->Buffers().size();
    const std::vector<TBytes> Before = AllData(*Engine);
    // When buffer 0 completes, buffer 1 is the one playing, and its end is where the re-render
    // starts.
    TRenderState State = Engine->Buffers()[1].State;

    Engine->SetFrequency(2500);
    Engine->SetLevel0(-3);
    ASSERT_TRUE(Engine->ParamsChanged());
    ASSERT_EQ(Sim.Complete(1), 1u);
    // The completion consumes the flag, so the next completion renders only one buffer again.
    EXPECT_FALSE(Engine->ParamsChanged());

    std::vector<DWORD_PTR> Order;
    for (size_t I = 1; I < Count; ++I)
        Order.push_back(I);
    Order.push_back(0);
    ASSERT_EQ(QueuedIndexes(Sim), Order);

    const std::vector<TBytes> After = AllData(*Engine);
    EXPECT_TRUE(After[1] == Before[1]) << "the playing buffer keeps its audio";
    const TRingAudio Reference(*Engine);
    // I % Count walks buffers 2 to Count-1 and then buffer 0, each continuing from the previous
    // one through State. With 2 buffers, only buffer 0 is checked.
    for (size_t I = 2; I <= Count; ++I) {
        const size_t Index = I % Count;
        EXPECT_TRUE(After[Index] == Reference.Render(11025, State)) << "buffer " << Index;
    }
}

// The suite name is the buffer count: 0.5 / 0.25 gives 2Buffers and 2.0 / 0.25 gives 8Buffers.
INSTANTIATE_TEST_SUITE_P(Rings, FlaggedCompletion, testing::Values(0.5, 2.0), [](const auto& Info) {
    return std::to_string(static_cast<int>(Info.param / 0.25)) + "Buffers";
});

TEST_F(StreamTurn, FailedWriteDropsThatBufferOnly)
{
    Start({16, 44100, 2});
    // Only the next write is refused. The ring then runs on with 9 buffers, and the refused one is
    // not tried again.
    Sim.FailWrites(1);
    ASSERT_EQ(Sim.Complete(1), 1u);
    EXPECT_EQ(Sim.Queued().size(), 9u);
    ASSERT_EQ(Sim.Complete(4), 4u);
    EXPECT_EQ(Sim.Queued().size(), 9u);
}

// A refused buffer must leave the chain: were it kept, a later re-render would skip it as "the playing buffer"
// and rewrite the one the device really plays.
TEST_F(StreamTurn, RefusedBufferLeavesTheChain)
{
    Start({16, 44100, 2});
    Sim.FailWrites(1);
    ASSERT_EQ(Sim.Complete(1), 1u);
    ASSERT_EQ(Sim.Complete(8), 8u);  // the refused buffer would now follow the one at the head
    EXPECT_EQ(ChainIndexes(*Engine, Sim), QueuedIndexes(Sim));

    // The next completion hands back the head, so the buffer second in the queue becomes the
    // playing one. Its audio must be left alone.
    const DWORD_PTR Playing = QueuedIndexes(Sim)[1];
    const TBytes Before = Data(Engine->Buffers()[Playing]);
    Engine->SetFrequency(2500);
    ASSERT_EQ(Sim.Complete(1), 1u);
    EXPECT_TRUE(Data(Engine->Buffers()[Playing]) == Before) << "the playing buffer keeps its audio";
    EXPECT_EQ(ChainIndexes(*Engine, Sim), QueuedIndexes(Sim));
}

// Once every other write was refused, the last buffer follows itself: it must neither link to itself (the next
// re-render would never end) nor play its old audio again after a change.
TEST_F(StreamTurn, RingWornDownToOneBufferGoesOn)
{
    // This makes a two-buffer ring. The refused write and three completions leave one buffer
    // queued.
    Engine->SetLatency(0.25);
    Engine->SetPreBuffer(0.5);
    Start({16, 44100, 2});
    Sim.FailWrites(1);
    ASSERT_EQ(Sim.Complete(3), 3u);
    ASSERT_EQ(QueuedIndexes(Sim).size(), 1u);
    const TWaveBuffer& Last = Engine->Buffers()[QueuedIndexes(Sim)[0]];
    TRenderState State = Last.State;

    Engine->SetFrequency(500);
    ASSERT_EQ(Sim.Complete(1), 1u);
    // That lone buffer completes and is put back. It must have no successor, and after the change
    // it is rendered from its own end.
    EXPECT_EQ(Last.Next, nullptr);
    EXPECT_TRUE(Data(Last) == TRingAudio(*Engine).Render(11025, State)) << "continues from its own end";
}

// Each case changes one argument of the callback away from a real WOM_DONE for buffer 0.
struct TIgnoredCase {
    const char* Name;
    bool NullContext = false;
    uint32_t Message = WOM_DONE;
    bool OtherHandle = false;
    bool NoHeader = false;
    // Buffer 0's index is 0, so adding 10 lands past the 10-buffer ring. Adding all ones wraps
    // around to the largest DWORD_PTR.
    DWORD_PTR IndexShift = 0;  // added to the header's dwUser
    bool ForeignData = false;
};

const TIgnoredCase IgnoredCases[] = {
    {.Name = "NoEngine", .NullContext = true},
    {.Name = "OpenMessage", .Message = WOM_OPEN},
    {.Name = "CloseMessage", .Message = WOM_CLOSE},
    {.Name = "OtherHandle", .OtherHandle = true},
    {.Name = "NoHeader", .NoHeader = true},
    {.Name = "IndexPastTheRing", .IndexShift = 10},
    {.Name = "IndexWrapsNegative", .IndexShift = ~DWORD_PTR{0}},
    {.Name = "ForeignData", .ForeignData = true},
};

class IgnoredNotification : public SimEngineTest, public testing::WithParamInterface<TIgnoredCase> {};

TEST_P(IgnoredNotification, ChangesNothing)
{
    const TIgnoredCase& Case = GetParam();
    Start({16, 44100, 2});
    // The frequency change sets the flag. A handled WOM_DONE would clear it and also write and
    // render buffers, so all three staying unchanged shows the notification was ignored.
    Engine->SetFrequency(2000);
    const std::vector<TBytes> Before = AllData(*Engine);
    const size_t Writes = Sim.Writes().size();

    // The notification carries a copy of buffer 0's header, so changing it leaves the engine's own
    // header as it was.
    WAVEHDR Header = Engine->Buffers()[0].Header;
    TBytes Foreign(Header.dwBufferLength);
    Header.dwUser += Case.IndexShift;
    if (Case.ForeignData)
        Header.lpData = Foreign.data();
    int OtherStream = 0;
    // The address of a local int serves as a handle that is not the engine's.
    const HWAVEOUT Handle = Case.OtherHandle ? reinterpret_cast<HWAVEOUT>(&OtherStream) : Engine->WaveOut();
    TVarnel::WaveOutCallback(Handle, Case.Message, Case.NullContext ? nullptr : Engine->NotifyContext(),
                             Case.NoHeader ? nullptr : &Header);

    EXPECT_TRUE(Engine->ParamsChanged());
    EXPECT_EQ(Sim.Writes().size(), Writes);
    EXPECT_TRUE(AllData(*Engine) == Before);
}

INSTANTIATE_TEST_SUITE_P(Cases, IgnoredNotification, testing::ValuesIn(IgnoredCases),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST_F(StreamTurn, NotificationAfterStopIsIgnored)
{
    Start({16, 44100, 2});
    WAVEHDR Header = Engine->Buffers()[0].Header;
    const HWAVEOUT Handle = Engine->WaveOut();
    // The stop closes the device. A WOM_DONE that arrives afterwards with the old handle and
    // header must not write anything.
    Engine->SetActive(false);
    const size_t Writes = Sim.Writes().size();
    TVarnel::WaveOutCallback(Handle, WOM_DONE, Engine->NotifyContext(), &Header);
    EXPECT_EQ(Sim.Writes().size(), Writes);
}

}  // namespace
