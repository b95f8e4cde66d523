// Main window over a faulty device: the simulated device, or ALSA PCMs of the test configuration behind a
// fault-injecting driver; checks that the window and the buffer ring follow whatever the engine did.
#pragma once

#include <QCoreApplication>

#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "AlsaWaveOut.h"
#include "MainFormFixture.h"
#include "RelayDriver.h"
#include "WaitInLoop.h"

using namespace std::chrono_literals;

class FaultFixture : public MainFormFixture {
protected:
    // The default ring: 500 ms of pre-buffer in buffers of 50 ms.
    static constexpr size_t RingBuffers = 10;

    // These PCMs, in this order, behind Faulty.
    void UseAlsa(const std::vector<std::string>& PcmNames)
    {
        Alsa = std::make_unique<TAlsaWaveOut>(PcmNames);
        Faulty = std::make_unique<TRelayDriver>(*Alsa);
        UseWaveOutDriver(Faulty.get());
    }

    void PowerOn()
    {
        Power();
        ASSERT_TRUE(Engine().Active());
    }

    void PowerOff()
    {
        Power();
        ASSERT_FALSE(Engine().Active());
    }

    // Power stays usable; the device list, the Setup button and the title follow whether output runs.
    void ExpectWindowShows(bool Running) const
    {
        ASSERT_NE(Form->CurrentEngine(), nullptr);
        EXPECT_EQ(Engine().Active(), Running);
        EXPECT_TRUE(Button("PowerButton")->isEnabled());
        EXPECT_EQ(Find<QWidget>("DevicesBox")->isEnabled(), !Running);
        EXPECT_EQ(Find<QWidget>("ButtonSetup")->isEnabled(), !Running);
        const QString Idle = "Varnel";
        const QString Status = StatusTitle(Engine().Frequency(), Engine().CombinedLevel(), Idle, '.');
        EXPECT_EQ(Form->Caption(), Running ? Status : Idle);
    }

    // Output stops by itself as Power off stops it, and the mode label says why, in full.
    void ExpectStopsForTheLostDevice() const
    {
        ASSERT_TRUE(WaitInLoopUntil([this] { return !Engine().Active(); }));
        ExpectWindowShows(false);
        ExpectRingMemory(false);
        EXPECT_EQ(Label("LabelPCMParams")->Caption(), "Stopped: device lost.");
        EXPECT_LT(Label("LabelPCMParams")->geometry().right(), Button("ButtonSetup")->geometry().left())
            << "the reason runs under the Setup button";
    }

    // The simulated device's queue holds the engine's whole ring, in the order of its chain.
    void ExpectWholeRingQueued() const
    {
        const std::vector<WAVEHDR*> Queued = Driver->Queued();
        ASSERT_EQ(Queued.size(), RingBuffers);
        // The header is the first field of its buffer record.
        const auto* Link = reinterpret_cast<const TWaveBuffer*>(Queued.front());
        for (const WAVEHDR* Header : Queued) {
            ASSERT_NE(Link, nullptr);
            EXPECT_EQ(&Link->Header, Header);
            Link = Link->Next;
        }
        EXPECT_EQ(Link, nullptr);
    }

    // Waits until Count more notifications than now reached the engine through Faulty.
    bool WaitForNotifications(size_t Count) const
    {
        const size_t Target = Faulty->Notifications() + Count;
        return WaitUntil([&] { return Faulty->Notifications() >= Target; });
    }

    // While output runs every buffer of the ring holds memory of its own; once stopped, none holds any.
    void ExpectRingMemory(bool Running) const
    {
        const std::vector<TWaveBuffer>& Buffers = Engine().Buffers();
        std::set<const char*> Blocks;
        for (const TWaveBuffer& Buffer : Buffers) {
            EXPECT_EQ(Buffer.Header.lpData == nullptr, !Running) << "buffer " << Buffer.Header.dwUser;
            Blocks.insert(Buffer.Header.lpData);
        }
        if (Running) {
            EXPECT_EQ(Buffers.size(), RingBuffers);
            EXPECT_EQ(Blocks.size(), Buffers.size());
        }
    }

    std::unique_ptr<TAlsaWaveOut> Alsa;
    std::unique_ptr<TRelayDriver> Faulty;  // goes before Alsa, after the window (TearDown)
};
