// The built-in DSP units, each the difference equation written beside its type in AudioKit.h, and
// the custom read unit of the callbacks.

#include "Platform/AudioKit/AudioKitInternal.h"

#include <algorithm>
#include <cmath>

namespace audiokit
{
namespace
{
// Builds the sound-processing units and runs them over blocks of interleaved float samples. The
// range tables supply both the defaults that MakeDSP writes and the limits that ClampDSPParameter
// applies, and the buffer sizes in Process rely on those limits. Filter state, delay lines and
// positions live in DSPImpl and carry over from block to block, so a unit's blocks must arrive in
// playing order. A new channel count or rate marks the unit dirty, and the units that keep a
// history then clear it. Two biquads in a row can skip Process and share one pass through
// ProcessBiquadPair.
struct ParameterRange
{
    float min, max, initial;
};
// A row's place is the parameter's index in params, and the number of rows must match the count
// that Ranges reports. The lower limit of 1 in the second row keeps PrepareBiquad from dividing by
// zero.
const ParameterRange kLowpassRanges[] = {{10, 22000, 5000}, {1, 10, 1}};
const ParameterRange kHighpassRanges[] = {{10, 22000, 5000}, {1, 10, 1}};
const ParameterRange kEchoRanges[] = {{10, 5000, 500}, {0, 1, 0.5f}, {0, 16, 0}, {0, 1, 1}, {0, 1, 1}};
const ParameterRange kDistortionRanges[] = {{0, 1, 0.5f}};
const ParameterRange kChorusRanges[] = {{0, 1, 0.5f}, {0, 1, 0.5f}, {0, 1, 0.5f}, {0, 1, 0.5f},
                                        {0.1f, 100, 40}, {0, 20, 0.8f}, {0, 1, 0.03f}, {0, 1, 0}};
// The 0.3 and 0.1 second maxima are also written into the line sizes in Process; raising one here
// without the other would let a delay reach past its line.
const ParameterRange kReverbRanges[] = {
    {-10000, 0, 0}, {-10000, 0, -10000}, {-10000, 0, 0}, {0.1f, 20, 1}, {0.1f, 2, 0.5f},
    {-10000, 1000, -10000}, {0, 0.3f, 0.02f}, {-10000, 2000, 0}, {0, 0.1f, 0.04f}, {0, 100, 100},
    {0, 100, 100}, {20, 20000, 5000}, {-10000, 0, 0}, {20, 10000, 250}};

// Types without a table, kDSPCustom among them, get null and a count of 0, so callers must test
// the pointer before reading a row.
const ParameterRange* Ranges(int type, int* count)
{
    switch (type)
    {
    case kDSPLowpass: *count = 2; return kLowpassRanges;
    case kDSPHighpass: *count = 2; return kHighpassRanges;
    case kDSPEcho: *count = 5; return kEchoRanges;
    case kDSPDistortion: *count = 1; return kDistortionRanges;
    case kDSPChorus: *count = 8; return kChorusRanges;
    case kDSPSFXReverb: *count = 14; return kReverbRanges;
    default: *count = 0; return nullptr;
    }
}

// Turns hundredths of a decibel into a linear factor: 0 gives 1, −2000 gives 0.1. From −10000 down
// the result is exactly 0 instead of 0.00001, so the path is truly silent.
double Gain(double millibels)
{
    return millibels <= -10000 ? 0.0 : std::pow(10.0, millibels / 2000.0);
}

// Lengths in samples at 44100 Hz, which Process scales to the actual rate. They differ so that the
// repeats of the four lines do not fall together.
const int kCombLengths[4] = {1116, 1188, 1277, 1356};
const int kAllpassLengths[2] = {556, 441};

// One channel of a biquad with k = b0, b1, b2, a1, a2 divided by a0, its state x1 x2 y1 y2 kept in
// four doubles. The sum takes y[n−1] last: each sample waits on the one before it for one multiply
// and one add.
struct BiquadChannel
{
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    void Load(const double* s) { x1 = s[0], x2 = s[1], y1 = s[2], y2 = s[3]; }
    void Store(double* s) const { s[0] = x1, s[1] = x2, s[2] = y1, s[3] = y2; }
    double Step(const double* k, double x)
    {
        // k[3] and k[4] are subtracted, so they must hold a1 and a2 with the signs PrepareBiquad
        // gives them.
        const double y = k[0] * x + k[1] * x1 + k[2] * x2 - k[4] * y2 - k[3] * y1;
        // The older value has to move first; the other way round x2 would become a copy of the new
        // sample.
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

// The biquads of Channels interleaved channels of stride values a frame, s holding four doubles per
// channel; the channels of a frame run side by side. With Pair a second biquad (k2, s2) follows the
// first in the same pass, fed the first's output rounded to float as a pass of its own would store
// it: the result is that of two passes, but the second's recurrence overlaps the first's in the
// pipeline instead of waiting for the whole block.
template <int Channels, bool Pair>
void RunBiquads(const double* k, double* s, const double* k2, double* s2, const float* in, float* out, unsigned frames,
                int stride)
{
    // The state is worked on in local copies and written back after the last frame, so the next
    // block continues where this one ended.
    BiquadChannel first[Channels], second[Channels];
    for (int c = 0; c < Channels; ++c)
    {
        first[c].Load(s + c * 4);
        // Without Pair, s2 is null and must not be touched.
        if (Pair)
            second[c].Load(s2 + c * 4);
    }
    for (unsigned i = 0; i < frames; ++i)
        for (int c = 0; c < Channels; ++c)
        {
            // In stereo, frame 3 of channel 1 is at 3·2 + 1 = 7. Each input is read before the
            // same place in out is written, so in and out may be the same buffer.
            const size_t at = static_cast<size_t>(i) * static_cast<size_t>(stride) + static_cast<size_t>(c);
            float y = static_cast<float>(first[c].Step(k, in[at]));
            if (Pair)
                y = static_cast<float>(second[c].Step(k2, y));
            out[at] = y;
        }
    for (int c = 0; c < Channels; ++c)
    {
        first[c].Store(s + c * 4);
        if (Pair)
            second[c].Store(s2 + c * 4);
    }
}

// One biquad, or with Pair two in a row, over any channel count.
template <bool Pair>
void RunBiquadLayout(const double* k, double* s, const double* k2, double* s2, const float* in, float* out, unsigned frames,
                     int channels)
{
    // Mono and stereo run in one pass. Wider layouts make one pass per channel with the stride set
    // to the channel count: channel 5 of 6 starts at in + 5, steps by 6 and uses state values 20
    // to 23.
    if (channels == 1)
        RunBiquads<1, Pair>(k, s, k2, s2, in, out, frames, 1);
    else if (channels == 2)
        RunBiquads<2, Pair>(k, s, k2, s2, in, out, frames, 2);
    else
        for (int ch = 0; ch < channels; ++ch)
            RunBiquads<1, Pair>(k, s + ch * 4, k2, Pair ? s2 + ch * 4 : nullptr, in + ch, out + ch, frames, channels);
}
}

bool IsBiquadDSP(const DSPImpl& dsp)
{
    return dsp.type == kDSPLowpass || dsp.type == kDSPHighpass;
}

// Fills k with the five coefficients and makes sure state has four values per channel. Any type
// other than kDSPLowpass is treated as a high-pass, so callers must pass only biquad units.
void DSPImpl::PrepareBiquad(int channels, int rate, double* k)
{
    // Process makes the same test, but ProcessBiquadPair gets here without going through Process.
    if (channels != channelCount || rate != sampleRate)
    {
        channelCount = channels;
        sampleRate = rate;
        dirty = true;
    }
    if (dirty)
    {
        // The state is cleared only when dirty. Coefficients are worked out anew each block, so a
        // changed parameter can take effect without a break in the signal.
        state.assign(static_cast<size_t>(channels) * 4, 0.0);
        dirty = false;
    }
    const double fs = rate;
    // The cutoff must stay below half the rate. At 44100 Hz a setting of 22000 is held to 21609.
    double fc = std::fmin(params[0], 0.49 * fs);
    double w = 2.0 * M_PI * fc / fs;
    double c = std::cos(w);
    double alpha = std::sin(w) / (2.0 * params[1]);
    // With a cutoff of a quarter of the rate and params[1] at 1, c is 0 and alpha 0.5. The
    // low-pass then gets k = 1/3, 2/3, 1/3, 0, 1/3, which passes a constant input at gain 1: (4/3)
    // / (1 + 1/3).
    double b0 = type == kDSPLowpass ? (1 - c) / 2 : (1 + c) / 2;
    double b1 = type == kDSPLowpass ? 1 - c : -(1 + c);
    double b2 = b0;
    double a0 = 1 + alpha, a1 = -2 * c, a2 = 1 - alpha;
    k[0] = b0 / a0, k[1] = b1 / a0, k[2] = b2 / a0, k[3] = a1 / a0, k[4] = a2 / a0;
}

// Both units must be biquads and must be two different objects, since each needs its own state.
// The order matters for that state: first filters the input and second filters the result.
void ProcessBiquadPair(DSPImpl& first, DSPImpl& second, const float* in, float* out, unsigned frames, int channels, int rate)
{
    double k[5], k2[5];
    first.PrepareBiquad(channels, rate, k);
    second.PrepareBiquad(channels, rate, k2);
    RunBiquadLayout<true>(k, first.state.data(), k2, second.state.data(), in, out, frames, channels);
}

// Null means either an unknown type or no memory. No pointer to the unit is kept here, so the
// caller has to release it.
DSPImpl* MakeDSP(int type)
{
    int count = 0;
    const ParameterRange* ranges = Ranges(type, &count);
    // A custom unit has no range table but is still a valid type.
    if (ranges == nullptr && type != kDSPCustom)
        return nullptr;
    DSPImpl* dsp = KitNew<DSPImpl>(kMemoryPersistent);
    if (dsp == nullptr)
        return nullptr;
    dsp->type = type;
    dsp->paramCount = count;
    for (int i = 0; i < count; ++i)
        dsp->params[i] = ranges[i].initial;
    return dsp;
}

// A value out of range is no error: for the echo's first parameter 9000 becomes 5000, 3 becomes
// 10, and *ok stays true. It turns false only for a bad index or a type without parameters.
float ClampDSPParameter(int type, int index, float value, bool* ok)
{
    int count = 0;
    const ParameterRange* ranges = Ranges(type, &count);
    *ok = ranges != nullptr && index >= 0 && index < count;
    if (!*ok)
        return 0;
    // A NaN would pass every comparison and silence the mix: it takes the parameter's default.
    if (std::isnan(value))
        return ranges[index].initial;
    return value < ranges[index].min ? ranges[index].min : value > ranges[index].max ? ranges[index].max : value;
}

void DSPImpl::Process(float* in, float* out, unsigned frames, int channels, int rate)
{
    // Old history would be read with the wrong layout or speed. The branch that owns the history
    // clears it and then resets dirty.
    if (channels != channelCount || rate != sampleRate)
    {
        channelCount = channels;
        sampleRate = rate;
        dirty = true;
    }
    const double fs = rate;
    switch (type)
    {
    case kDSPLowpass:
    case kDSPHighpass:
    {
        double k[5];
        PrepareBiquad(channels, rate, k);
        RunBiquadLayout<false>(k, state.data(), nullptr, nullptr, in, out, frames, channels);
        break;
    }
    case kDSPEcho:
    {
        size_t d = static_cast<size_t>(std::lround(params[kEchoDelay] * fs / 1000.0));
        // A line of no frames would make every run below 0 long, and the loop would never advance.
        if (d == 0)
            d = 1;
        // A new delay changes the line's size and so drops the echoes still sounding; new decay or
        // mix values keep them.
        if (dirty || line.size() != d * channels)
        {
            line.assign(d * channels, 0.0f);
            linePosition = 0;
            dirty = false;
        }
        const float decay = params[kEchoDecayRatio], dry = params[kEchoDryMix], wet = params[kEchoWetMix];
        // A run of frames up to the line's wrap at a time: no frame of a run reads what another
        // writes, so each runs as one flat loop.
        for (unsigned i = 0; i < frames;)
        {
            // With a line of 24000 frames at position 23900, a block of 1024 splits into runs of
            // 100 and 924.
            const size_t run = std::min<size_t>(frames - i, d - linePosition);
            const size_t values = run * static_cast<size_t>(channels);
            // __restrict promises that the three ranges do not overlap, so in and out must be
            // separate buffers here.
            float* __restrict cells = &line[linePosition * channels];
            const float* __restrict x = in + static_cast<size_t>(i) * channels;
            float* __restrict y = out + static_cast<size_t>(i) * channels;
            for (size_t v = 0; v < values; ++v)
            {
                // The cell still holds what was stored one full delay ago and must be read before
                // it is overwritten. With a decay of 0.5, a single 1 comes back as 1, then 0.5,
                // then 0.25, each times wet.
                const float delayed = cells[v];
                y[v] = dry * x[v] + wet * delayed;
                cells[v] = x[v] + decay * delayed;
            }
            i += static_cast<unsigned>(run);
            linePosition = linePosition + run == d ? 0 : linePosition + run;
        }
        break;
    }
    case kDSPDistortion:
    {
        // The cap keeps 1 − level above zero. At level 0.5, k is 2: an input of 0.5 comes out as
        // 0.75, while 1 stays 1. At level 0 the signal passes unchanged.
        double level = std::fmin(params[0], 0.999);
        double k = 2 * level / (1 - level);
        for (unsigned i = 0; i < frames * static_cast<unsigned>(channels); ++i)
            out[i] = static_cast<float>((1 + k) * in[i] / (1 + k * std::fabs(in[i])));
        break;
    }
    case kDSPChorus:
    {
        // The history holds the last (2·maximum delay + 2) frames of input.
        size_t history = static_cast<size_t>(std::ceil(2 * 100 * fs / 1000.0)) + 4;
        // The size depends on rate and channels only, so moving the delay does not clear the
        // history.
        if (dirty || line.size() != history * channels)
        {
            line.assign(history * channels, 0.0f);
            linePosition = 0;
            frame = 0;
            dirty = false;
        }
        double D = params[kChorusDelay] * fs / 1000.0;
        double depth = params[kChorusDepth], rateHz = params[kChorusRate];
        float wetMix[3] = {params[kChorusWetMix1], params[kChorusWetMix2], params[kChorusWetMix3]};
        float dry = params[kChorusDryMix];
        for (unsigned i = 0; i < frames; ++i, ++frame)
        {
            // The input is stored before the taps read, so age 0 is the current frame.
            for (int ch = 0; ch < channels; ++ch)
                line[linePosition * channels + ch] = in[i * channels + ch];
            double taps[3];
            // Three delays swing around D a third of a cycle apart. With D at 1920 frames and
            // depth 0.03 they move between 1862.4 and 1977.6. Depth must not exceed 1, or a delay
            // could turn negative and break the unsigned cast below.
            for (int t = 0; t < 3; ++t)
                taps[t] = D * (1 + depth * std::sin(2 * M_PI * (rateHz * static_cast<double>(frame) / fs + t / 3.0)));
            for (int ch = 0; ch < channels; ++ch)
            {
                double y = dry * in[i * channels + ch];
                for (int t = 0; t < 3; ++t)
                {
                    double back = taps[t];
                    auto whole = static_cast<uint64_t>(std::floor(back));
                    double fraction = back - static_cast<double>(whole);
                    auto sampleAt = [&](uint64_t age) -> double {
                        // frame counts from the last clear, so a greater age asks for input from
                        // before the start, which is silence.
                        if (age > frame)
                            return 0.0;
                        // Adding history first keeps the unsigned subtraction from wrapping:
                        // position 3 and age 10 in a line of 9604 give 9597.
                        size_t index = (linePosition + history - static_cast<size_t>(age % history)) % history;
                        return line[index * channels + ch];
                    };
                    // A delay of 1862.4 takes 0.6 of age 1862 and 0.4 of age 1863, so the moving
                    // tap glides instead of jumping by whole samples.
                    double value = sampleAt(whole) * (1 - fraction) + sampleAt(whole + 1) * fraction;
                    y += wetMix[t] * value;
                }
                out[i * channels + ch] = static_cast<float>(y);
            }
            linePosition = (linePosition + 1) % history;
        }
        break;
    }
    case kDSPSFXReverb:
    {
        double scale = fs / 44100.0;
        size_t combs[4], allpasses[2];
        size_t total = 0;
        // The added 1 keeps every line at least one sample long. At 48000 Hz the first comb has
        // 1214 + 1 = 1215.
        for (int k = 0; k < 4; ++k)
            total += combs[k] = static_cast<size_t>(kCombLengths[k] * scale) + 1;
        for (int k = 0; k < 2; ++k)
            total += allpasses[k] = static_cast<size_t>(kAllpassLengths[k] * scale) + 1;
        // The two spare frames keep the longest allowed delay shorter than its line, which the
        // index sums below need to stay above zero.
        size_t early = static_cast<size_t>(0.3 * fs) + 2, predelay = static_cast<size_t>(0.1 * fs) + 2;
        size_t earlyLine = early * channels;
        total += earlyLine + predelay;
        if (dirty || line.size() != total)
        {
            line.assign(total, 0.0f);
            state.assign(8, 0.0); // positions of the six lines, the early line, the pre-delay
            frame = 0;
            dirty = false;
        }
        double dryGain = Gain(params[kReverbDryLevel]);
        // The room level is the master of both wet paths: at −10000 they are silent.
        bool wet = params[kReverbRoom] > -10000;
        // Adding levels multiplies their gains. Without the wet test, a room of −10000 plus a
        // level of 2000 would give −8000, which Gain does not silence.
        double earlyGain = wet ? Gain(params[kReverbRoom] + params[kReverbReflectionsLevel]) : 0.0;
        double tailGain = wet ? Gain(params[kReverbRoom] + params[kReverbLevel]) * 0.25 : 0.0;
        size_t r = static_cast<size_t>(std::lround(params[kReverbReflectionsDelay] * fs));
        size_t p = static_cast<size_t>(std::lround(params[kReverbDelay] * fs));
        double feedback[4];
        // Picks the factor at which each comb falls by 60 dB in the decay time. At 44100 Hz and 1
        // second, a line of 1117 samples gets about 0.84. Longer lines get less, so all four fade
        // together.
        for (int k = 0; k < 4; ++k)
            feedback[k] = std::pow(10.0, -3.0 * static_cast<double>(combs[k]) / (params[kReverbDecayTime] * fs));
        float* lines[6];
        float* cursor = line.data();
        // k has already gone up when the cursor moves, so k − 1 is the line just placed. The
        // pieces must add up to total: combs, allpasses, early line, pre-delay.
        for (int k = 0; k < 4; ++k, cursor += combs[k - 1])
            lines[k] = cursor;
        for (int k = 0; k < 2; ++k, cursor += allpasses[k - 1])
            lines[4 + k] = cursor;
        float* earlyData = cursor;
        float* predelayData = cursor + earlyLine;
        size_t lengths[6] = {combs[0], combs[1], combs[2], combs[3], allpasses[0], allpasses[1]};
        size_t* positions = reinterpret_cast<size_t*>(state.data()); // doubles reused as counters
        for (unsigned i = 0; i < frames; ++i)
        {
            // The tail is fed with the average of the channels, so its level does not grow with
            // their number.
            double mono = 0;
            for (int ch = 0; ch < channels; ++ch)
                mono += in[i * channels + ch];
            mono /= channels;
            size_t ep = positions[6], pp = positions[7];
            for (int ch = 0; ch < channels; ++ch)
                earlyData[ep * channels + ch] = in[i * channels + ch];
            // Written before it is read, so a delay of 0 gives the current sample.
            predelayData[pp] = static_cast<float>(mono);
            double delayedMono = predelayData[(pp + predelay - p) % predelay];
            double sum = 0;
            for (int k = 0; k < 4; ++k)
            {
                float& cell = lines[k][positions[k]];
                double y = cell;
                sum += y;
                // The comb passes on what it held and stores new input plus its own faded output.
                cell = static_cast<float>(delayedMono + feedback[k] * y);
                positions[k] = positions[k] + 1 == lengths[k] ? 0 : positions[k] + 1;
            }
            // These two run in series, each taking the sum the one before left. A single 1 gives
            // −0.5 at once, 1 after one line length and 0.5 after two.
            for (int k = 4; k < 6; ++k)
            {
                float& cell = lines[k][positions[k]];
                double buffered = cell;
                double y = buffered - 0.5 * sum;
                cell = static_cast<float>(sum + 0.5 * buffered);
                sum = y;
                positions[k] = positions[k] + 1 == lengths[k] ? 0 : positions[k] + 1;
            }
            size_t earlyIndex = (ep + early - r) % early;
            // Early reflections stay in their own channel, while the same tail goes to each.
            for (int ch = 0; ch < channels; ++ch)
                out[i * channels + ch] = static_cast<float>(dryGain * in[i * channels + ch] +
                                                            earlyGain * earlyData[earlyIndex * channels + ch] + tailGain * sum);
            positions[6] = ep + 1 == early ? 0 : ep + 1;
            positions[7] = pp + 1 == predelay ? 0 : pp + 1;
        }
        break;
    }
    case kDSPCustom:
        // The callback's output starts as a copy of its input.
        std::memcpy(out, in, static_cast<size_t>(frames) * static_cast<size_t>(channels) * sizeof(float));
        // Without a callback the copy stands and the unit passes its input through. dspState lives
        // on the stack, so the callback must not keep its address.
        if (description.read)
        {
            DSPState dspState{this};
            description.read(&dspState, in, out, frames, channels, channels);
        }
        break;
    default:
        std::memcpy(out, in, static_cast<size_t>(frames) * static_cast<size_t>(channels) * sizeof(float));
        break;
    }
}
}
