#pragma once

#include "online/PlayerTable.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace vq::online {

class MCPlayer;

// One render pass of the voice hub: at most one frame taken from each voice-on player, their
// mix, and how long the mix is (the last frame taken decides it).
struct VoiceRenderPass
{
    std::vector<std::pair<QString, QByteArray>> consumedFrames; // player key, frame taken
    qsizetype micLength = 0;                                    // lastMicFrame's, at the start
    qsizetype outputSize = 0;                                   // bytes of the render buffer
    QByteArray mixBuffer;
    qsizetype mixLength = 0; // bytes, whole samples
};

// Takes one frame from each voice-on player that plays (in table order) and mixes them with
// truncated halves. Audio thread; holds the table lock and each ring's lock in turn.
VoiceRenderPass mixPlayers(const PlayerTable<MCPlayer> &players, qsizetype outputSize,
                           qsizetype micLength);

// What the device plays of a pass: with the owner's voice on, the mix at the owner's volume
// (silence beyond the mix length); else silence.
void renderOutput(const VoiceRenderPass &pass, std::span<std::int16_t> output, bool ownerMicOn,
                  std::uint8_t ownerVolume);

// The frame a player receives from a pass: twice the mix less half its own voice, at its
// volume. Its own frame may be shorter than the mix: missing samples count as silence.
QByteArray frameForPlayer(const VoiceRenderPass &pass, const QByteArray &ownFrame,
                          std::int8_t volume);

// Adds the owner's microphone into the mix, with truncated halves (main thread).
void mixMicrophone(VoiceRenderPass &pass, const QByteArray &microphone);

} // namespace vq::online
