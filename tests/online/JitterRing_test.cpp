/*
 * Checks the ring that buffers numbered voice frames before playback, and the volume scaling of
 * single samples. A ring first pre-fills to its depth, then take() walks the play index one slot
 * at a time over 8-bit frame numbers. Too many frames push the index forward, and running dry
 * raises the depth and starts pre-filling again.
 */
#include "online/JitterRing.h"
#include "online/VoiceSamples.h"

#include <gtest/gtest.h>

using namespace vq::online;

namespace {

QByteArray frame(char tag)
{
    return QByteArray(4, tag);
}

} // namespace

TEST(JitterRing, TheFrameThatFillsTheDepthEndsPreFillingOneBelowItsOwnNumber)
{
    JitterRing ring;
    ring.store(40, frame('a'));
    EXPECT_TRUE(ring.preFilling());
    EXPECT_EQ(ring.depth(), 2);
    EXPECT_FALSE(ring.take());
    ring.store(41, frame('b'));
    EXPECT_FALSE(ring.preFilling());
    // Playback starts at the newest number minus depth - 1: 41 - 1 = 40.
    EXPECT_EQ(ring.playIndex(), 40);
    EXPECT_EQ(ring.take(), frame('a'));
    EXPECT_EQ(ring.take(), frame('b'));
}

TEST(JitterRing, Frame255IsFollowedByFrame0)
{
    JitterRing ring;
    ring.store(255, frame('x'));
    ring.store(0, frame('y'));
    // Same rule across the wrap: 0 - 1 is 255 in 8 bits.
    EXPECT_EQ(ring.playIndex(), 255);
    EXPECT_EQ(ring.take(), frame('x'));
    EXPECT_EQ(ring.take(), frame('y'));
    EXPECT_EQ(ring.playIndex(), 1);
}

TEST(JitterRing, OverfillingEmptiesSlotsFromThePlayIndexOnEvenEmptyOnes)
{
    JitterRing ring;
    ring.store(10, frame('a'));
    ring.store(11, frame('b')); // plays from 10, depth 2
    ring.store(13, frame('d')); // 3 frames > 2: 3 - 1 = 2 slots emptied, 10 and 11
    EXPECT_EQ(ring.frameCount(), 1);
    EXPECT_EQ(ring.playIndex(), 12);
    EXPECT_FALSE(ring.holds(10));
    EXPECT_TRUE(ring.holds(13));

    ring.store(14, frame('e'));
    ring.store(20, frame('k')); // 3 frames: 12 (already empty) and 13 go
    EXPECT_EQ(ring.playIndex(), 14);
    EXPECT_EQ(ring.frameCount(), 2);
    EXPECT_EQ(ring.take(), frame('e'));
}

TEST(JitterRing, ARingThatRunsDryDeepensByOneUpToEightAndPreFillsAgain)
{
    JitterRing ring;
    std::uint8_t number = 0;
    for (int expectedDepth : {3, 4, 5, 6, 7, 8, 8, 8}) {
        for (int i = ring.depth(); i > 0; --i)
            ring.store(number++, frame('f'));
        ASSERT_FALSE(ring.preFilling());
        // The take() that finds no frame left ends the loop and deepens the ring. Round one stores
        // 0 and 1, takes both, and the third call raises the depth from 2 to 3.
        while (ring.take()) {
        }
        EXPECT_EQ(ring.depth(), expectedDepth);
        EXPECT_TRUE(ring.preFilling());
    }
}

TEST(JitterRing, AnEmptySlotWhileFramesWaitOnlyMovesOn)
{
    JitterRing ring;
    ring.store(0, frame('a'));
    ring.store(1, frame('b'));
    ring.take();
    // Exactly two takes; a third would find the ring dry and deepen it.
    ring.take();
    ring.store(5, frame('c'));      // not pre-filling: 1 frame, index at 2
    EXPECT_FALSE(ring.take());      // slot 2 empty, a frame still waits
    EXPECT_FALSE(ring.preFilling());
    EXPECT_EQ(ring.depth(), 2);
}

TEST(VoiceSamples, VolumeScaleWrapsItsDifferenceAndKeepsSixteenBits)
{
    // The distance from 7 multiplies when positive and divides when negative; -1, 0 and 1 change
    // nothing. Volume 0 gives 1000 / 7 = 142, and 9 gives 40000, which wraps to -25536.
    const std::tuple<std::uint8_t, std::int16_t, std::int16_t> cases[] = {
        {7, 1000, 1000},  {6, 1000, 1000},  {8, 1000, 1000}, {0, 1000, 142},
        {0, -1000, -142}, {10, 1000, 3000}, {9, 20000, -25536},
        {44, 100, 3700}, // 300 stored as its low 8 bits
        {135, 1000, 7}, // 135 - 7 = 128 wraps to -128: divides
        {255, 1000, 125},
    };
    for (const auto &[volume, sample, expected] : cases)
        EXPECT_EQ(scaleVoiceSample(sample, volume), expected) << int(volume);
}
