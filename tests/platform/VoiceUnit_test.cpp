/*
 * Runs a ThreadedVoiceUnit against a fake sound device and checks when, on which thread and how
 * fast its callbacks run, and how much echo is left in the microphone signal. The callbacks render
 * noise and record the input under a mutex, since the unit calls them from its audio thread while
 * the tests poll from their own. The fake's Shared state is held by the fixture too, so a test can
 * set faults, echo and microphone samples there and read back what was played, whichever device
 * the unit has open.
 */
#include "platform/ThreadedVoiceUnit.h"
#include "platform/VoiceDevice.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using namespace vq::platform;

namespace {

// Renders a pseudo-random far-end voice and keeps what the microphone hands over.
class RecordingCallbacks : public VoiceUnitCallbacks
{
public:
    void voiceInputCallback(std::span<const std::int16_t> microphone) override
    {
        const QMutexLocker locker(&m_lock);
        m_inputThread = QThread::currentThread();
        m_captured.insert(m_captured.end(), microphone.begin(), microphone.end());
        m_largestSlice = std::max(m_largestSlice, microphone.size());
    }
    void voiceRenderCallback(std::span<std::int16_t> output) override
    {
        const QMutexLocker locker(&m_lock);
        m_renderThread = QThread::currentThread();
        m_largestSlice = std::max(m_largestSlice, output.size());
        for (auto &sample : output)
            sample = farEnd ? std::int16_t(m_noise(m_random)) : 0;
        // Counted under the same lock that covers the filling, so a test never sees a
        // half-rendered pass in the total.
        ++m_renderPasses;
    }

    std::vector<std::int16_t> captured() const
    {
        const QMutexLocker locker(&m_lock);
        // A copy made under the lock, so the caller can go through it while the audio thread
        // appends more.
        return m_captured;
    }
    int renderPasses() const
    {
        const QMutexLocker locker(&m_lock);
        return m_renderPasses;
    }
    std::size_t largestSlice() const
    {
        const QMutexLocker locker(&m_lock);
        return m_largestSlice;
    }
    QThread *renderThread() const
    {
        const QMutexLocker locker(&m_lock);
        return m_renderThread;
    }
    QThread *inputThread() const
    {
        const QMutexLocker locker(&m_lock);
        return m_inputThread;
    }

    bool farEnd = true;

private:
    mutable QMutex m_lock;
    // The fixed seed makes the noise repeat from run to run.
    std::mt19937 m_random{7};
    // With a deviation of 3000 the 16-bit limits lie almost 11 deviations out, so the cast to a
    // sample has ample room.
    std::normal_distribution<double> m_noise{0.0, 3000.0};
    std::vector<std::int16_t> m_captured;
    int m_renderPasses = 0;
    std::size_t m_largestSlice = 0;
    QThread *m_renderThread = nullptr;
    QThread *m_inputThread = nullptr;
};

// Mean square, not the sum, so spans of different lengths compare. For {3, -4} it is (9 + 16) / 2
// = 12.5; an empty span gives 0, because the divisor is at least 1.
double energy(std::span<const std::int16_t> samples)
{
    double sum = 0;
    for (const auto sample : samples)
        sum += double(sample) * sample;
    return sum / double(std::max<std::size_t>(1, samples.size()));
}

class VoiceUnitTest : public ::testing::Test
{
protected:
    // The order of these members matters: the unit's factory captures the device, and the unit is
    // destroyed before the callbacks it calls.
    std::shared_ptr<FakeVoiceDevice::Shared> device = std::make_shared<FakeVoiceDevice::Shared>();
    RecordingCallbacks callbacks;
    ThreadedVoiceUnit unit{[shared = device] { return std::make_unique<FakeVoiceDevice>(shared); }};
};

} // namespace

TEST_F(VoiceUnitTest, NothingRunsBeforeCreateAndTheCallbacksRunOnTheAudioThread)
{
    unit.setMicrophoneEnabled(true);
    unit.start();
    QTest::qWait(50);
    EXPECT_EQ(callbacks.renderPasses(), 0);
    EXPECT_EQ(device->openCount(), 0);

    unit.create(callbacks);
    unit.start(); // output only: the microphone setting before create() was not kept
    ASSERT_TRUE(QTest::qWaitFor([this] { return callbacks.renderPasses() >= 5; }, 5000));
    EXPECT_FALSE(device->inputOpen());
    EXPECT_TRUE(callbacks.captured().empty());
    EXPECT_NE(callbacks.renderThread(), QThread::currentThread());
    EXPECT_LE(callbacks.largestSlice(), std::size_t(VoiceUnit::maximumFramesPerSlice));

    unit.stop();
    // Read after stop(), when the count is final. Each pass plays one slice of two-byte samples,
    // and the played bytes have to match that exactly.
    const int passes = callbacks.renderPasses();
    EXPECT_EQ(QByteArray(device->played()).size(), passes * ThreadedVoiceUnit::sliceSamples * 2);
    QTest::qWait(50);
    EXPECT_EQ(callbacks.renderPasses(), passes);
}

TEST_F(VoiceUnitTest, TheMicrophoneTakesPartOnlyWhenEnabled)
{
    device->source = [](std::int64_t n) { return std::int16_t(n % 2 ? 500 : -500); };
    unit.create(callbacks);
    unit.setMicrophoneEnabled(true);
    unit.start();
    ASSERT_TRUE(QTest::qWaitFor([this] { return callbacks.captured().size() >= 3200; }, 5000));
    EXPECT_TRUE(device->inputOpen());
    EXPECT_NE(callbacks.inputThread(), QThread::currentThread());
    unit.stop();
    // Changed while the unit is stopped; the next start() has to take it up.
    unit.setMicrophoneEnabled(false);
    unit.start();
    EXPECT_FALSE(device->inputOpen());
    unit.stop();
}

TEST_F(VoiceUnitTest, VoiceProcessingRemovesAKnownEchoOnceConverged)
{
    device->echoGain = 0.5;
    device->echoDelaySamples = 480; // 30 ms of room on top of the output buffer
    unit.create(callbacks);
    unit.setMicrophoneEnabled(true);
    unit.start();
    constexpr std::size_t second = 16000;
    // Eight seconds at 16000 samples each give the processing time to converge; only the last two
    // are measured.
    ASSERT_TRUE(QTest::qWaitFor([this] { return callbacks.captured().size() >= 8 * second; },
                                20000));
    unit.stop();

    const auto captured = callbacks.captured();
    const QByteArray played = device->played();
    const std::span<const std::int16_t> playedSamples(
        reinterpret_cast<const std::int16_t *>(played.constData()), std::size_t(played.size() / 2));
    // The echo is the played signal at half amplitude, and energy goes with the square of
    // amplitude, so the gain enters twice.
    const double echoEnergy = energy(playedSamples.last(2 * second)) * 0.5 * 0.5;
    const double residual = energy(std::span(captured).last(2 * second));
    // The floor under the residual avoids a division by zero when nothing is left. 20 dB means
    // that at most a hundredth of the echo's energy remains.
    const double reductionDb = 10.0 * std::log10(echoEnergy / std::max(residual, 1e-9));
    EXPECT_GE(reductionDb, 20.0) << "echo " << echoEnergy << " residual " << residual;
}

TEST_F(VoiceUnitTest, WithoutAnOutputThePassesRunAtTheRealPaceWithASilentMicrophone)
{
    device->openFails = true;
    // The source supplies 500, so zeros in the capture show that it was not read while the output
    // was missing.
    device->source = [](std::int64_t) { return std::int16_t(500); };
    unit.create(callbacks);
    unit.setMicrophoneEnabled(true);
    // Started before the unit and read after its stop, so the time measured is no shorter than the
    // time the passes ran, which the upper limit below relies on.
    QElapsedTimer running;
    running.start();
    unit.start();
    ASSERT_TRUE(QTest::qWaitFor([this] { return callbacks.captured().size() >= 3200; }, 5000));
    unit.stop();
    const qint64 elapsedMs = running.elapsed();

    EXPECT_EQ(device->openCount(), 1);
    EXPECT_TRUE(device->played().isEmpty());
    const auto captured = callbacks.captured();
    EXPECT_TRUE(std::ranges::all_of(captured, [](std::int16_t sample) { return sample == 0; }));
    // Paced by the clock: never more passes than 20 ms slices in the time run, plus the 65 ms
    // buffer the output may hold ahead.
    EXPECT_GE(callbacks.renderPasses(), 5);
    // For a run of 1000 ms the limit is 50 + 3 + 1 = 54 passes, since 65 / 20 rounds down to 3.
    EXPECT_LE(callbacks.renderPasses(), elapsedMs / 20 + 65 / 20 + 1);

    // Each start tries the device again.
    device->openFails = false;
    unit.start();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !device->played().isEmpty(); }, 5000));
    // The failed attempt counted as an opening too, hence two.
    EXPECT_EQ(device->openCount(), 2);
    unit.stop();
}
