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
#include "FaultyDriver.h"
#include "MainFormFixture.h"
#include "WaitUntil.h"

using namespace std::chrono_literals;

// A process that is not spinning stays far below this share of one core while the test thread sleeps.
constexpr double IdleCpuShare = 0.3;


class FaultFixture : public MainFormFixture {
protected:
    // The default ring: 500 ms of pre-buffer in buffers of 50 ms.
    static constexpr size_t RingBuffers = 10;

    // These PCMs, in this order, behind Faulty.
    void UseAlsa(const std::vector<std::string>& PcmNames)
    {
        Alsa = std::make_unique<TAlsaWaveOut>(PcmNames);
        Faulty = std::make_unique<TFaultyDriver>(*Alsa);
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

    // Keeps the window's loop running until Done holds: the window hears of a lost device there.
    static bool WaitInLoopUntil(const std::function<bool()>& Done)
    {
        return WaitUntil([&] {
            QCoreApplication::processEvents();
            return Done();
        });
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
    std::unique_ptr<TFaultyDriver> Faulty;  // goes before Alsa, after the window (TearDown)
};
