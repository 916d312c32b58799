/*
 * Feeds audio through one WebRTC processing object, block by block. Played samples go in through
 * the reverse stream as the reference for echo cancellation, and captured samples go through the
 * forward stream and are written back in place. Both paths load the same frame, so the two calls
 * must not overlap.
 */
#include "platform/VoiceProcessing.h"

#include <webrtc/modules/audio_processing/include/audio_processing.h>
#include <webrtc/modules/interface/module_common_types.h>

#include <algorithm>

namespace vq::platform {

struct VoiceProcessing::Module
{
    std::unique_ptr<webrtc::AudioProcessing> processing;
    webrtc::AudioFrame frame;
};

namespace {

std::unique_ptr<webrtc::AudioProcessing> makeProcessing()
{
    webrtc::Config config;
    // The device's own latency is not known exactly: let the canceller find the delay.
    config.Set<webrtc::DelayAgnostic>(new webrtc::DelayAgnostic(true));
    config.Set<webrtc::ExtendedFilter>(new webrtc::ExtendedFilter(true));
    std::unique_ptr<webrtc::AudioProcessing> processing(webrtc::AudioProcessing::Create(config));
    processing->echo_cancellation()->Enable(true);
    processing->echo_cancellation()->set_suppression_level(
        webrtc::EchoCancellation::kHighSuppression);
    processing->noise_suppression()->Enable(true);
    processing->noise_suppression()->set_level(webrtc::NoiseSuppression::kHigh);
    // The adaptive digital mode scales the samples themselves and does not steer a microphone
    // volume.
    processing->gain_control()->set_mode(webrtc::GainControl::kAdaptiveDigital);
    processing->gain_control()->Enable(true);
    processing->high_pass_filter()->Enable(true);
    return processing;
}

void load(webrtc::AudioFrame &frame, std::span<const std::int16_t> block)
{
    // Copies the block into the frame, so processing does not touch the caller's samples.
    frame.UpdateFrame(0, 0, block.data(), block.size(), 16000, webrtc::AudioFrame::kNormalSpeech,
                      webrtc::AudioFrame::kVadUnknown, 1);
}

} // namespace

VoiceProcessing::VoiceProcessing() : m_module(std::make_unique<Module>())
{
    m_module->processing = makeProcessing();
}

// Defined here, where Module is complete, as the unique_ptr needs that to delete it.
VoiceProcessing::~VoiceProcessing() = default;

void VoiceProcessing::analyzePlayed(std::span<const std::int16_t> samples)
{
    // A tail shorter than a block is skipped: of 400 samples, the blocks at 0 and 160 are analyzed
    // and the last 80 are not.
    for (std::size_t at = 0; at + blockSamples <= samples.size(); at += blockSamples) {
        load(m_module->frame, samples.subspan(at, blockSamples));
        m_module->processing->ProcessReverseStream(&m_module->frame);
    }
}

void VoiceProcessing::processCaptured(std::span<std::int16_t> samples)
{
    auto &frame = m_module->frame;
    for (std::size_t at = 0; at + blockSamples <= samples.size(); at += blockSamples) {
        const auto block = samples.subspan(at, blockSamples);
        load(frame, block);
        // The delay counts for one ProcessStream() call, so it is set again for each block.
        m_module->processing->set_stream_delay_ms(m_echoDelayMilliseconds);
        m_module->processing->gain_control()->set_stream_analog_level(0);
        m_module->processing->ProcessStream(&frame);
        std::copy_n(frame.data_, blockSamples, block.begin());
    }
}

} // namespace vq::platform
