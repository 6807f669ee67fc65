/*
 * Decodes MP3 files to 16-bit stereo PCM and mixes the loaded channels into the buffers that the
 * output device asks for. Init opens the device with a callback that leads to Mix; LoadSample
 * decodes a file and hands the samples to LoadPcm, which returns the handle the other calls look
 * up through Find. Control calls only change channel state under mutex_, and the next Mix picks it
 * up. Loading needs a successful Init first, and Free drops all channels. The 3D listener and
 * source values are stored and read back but take no part in the mixing.
 */
#include "platform/Audio.h"

#include <mpg123.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "platform/Paths.h"

namespace oxu {
namespace {

// The order must match AdvanceSlides, which treats slot 0 as the play frequency and slot 1 as the
// volume.
size_t AttributeIndex(AudioAttribute attribute) {
    return attribute == AudioAttribute::Frequency ? 0 : 1;
}

// mpg123 handle that closes itself.
struct Mpg123Handle {
    mpg123_handle* handle = nullptr;
    // Covers each early return in DecodeMp3File once the handle exists.
    ~Mpg123Handle() {
        if (handle) {
            mpg123_close(handle);
            mpg123_delete(handle);
        }
    }
};

}  // namespace

// Fills samples with interleaved left/right values. Whenever it returns false, samples is empty
// and frequency is 0; error may be null, the other two outputs may not.
bool DecodeMp3File(std::string_view path, std::vector<int16_t>* samples, int* frequency,
                   std::string* error) {
    auto fail = [&](const std::string& reason) {
        if (error) *error = "\"" + std::string(path) + "\": " + reason;
        return false;
    };
    samples->clear();
    *frequency = 0;

    // Probe the file ourselves so a missing file reads as such, not as a decoder error.
    std::FILE* probe = OpenFile(path, "rb");
    if (!probe) return fail(CannotBeOpened(errno));
    std::fclose(probe);

    // A function-local static, so the library is started once even with several threads decoding,
    // and a failed start is remembered for the rest of the process.
    static const bool initialised = mpg123_init() == MPG123_OK;
    if (!initialised) return fail("the MP3 decoder cannot start");

    int result = MPG123_OK;
    Mpg123Handle decoder;
    decoder.handle = mpg123_new(nullptr, &result);
    if (!decoder.handle) return fail("the MP3 decoder cannot start");
    mpg123_param(decoder.handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);

    // Ask for 16-bit stereo at whatever rate the file has; mpg123 doubles mono itself.
    mpg123_format_none(decoder.handle);
    // The format list was just emptied, so only the stereo 16-bit entries added in this loop can
    // be chosen, one for each rate the library supports.
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(decoder.handle, rates[i], MPG123_STEREO, MPG123_ENC_SIGNED_16);

    const std::string resolved = ResolvePath(path);
    if (mpg123_open(decoder.handle, resolved.c_str()) != MPG123_OK)
        return fail(std::string("cannot be read as MP3 (") + mpg123_strerror(decoder.handle) + ")");

    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(decoder.handle, &rate, &channels, &encoding) != MPG123_OK)
        return fail("holds no MPEG audio frames");
    // The copy loop below relies on this check: it treats the decoder's bytes as int16_t pairs
    // without converting them.
    if (channels != MPG123_STEREO || encoding != MPG123_ENC_SIGNED_16 || rate <= 0)
        return fail("has an audio format the decoder cannot give as 16-bit stereo");

    std::vector<unsigned char> buffer(mpg123_outblock(decoder.handle));
    for (;;) {
        size_t done = 0;
        result = mpg123_read(decoder.handle, buffer.data(), buffer.size(), &done);
        // done counts bytes; 4608 bytes are 2304 samples, or 1152 stereo frames.
        const size_t count = done / sizeof(int16_t);
        const size_t old = samples->size();
        samples->resize(old + count);
        std::copy_n(reinterpret_cast<const unsigned char*>(buffer.data()), count * sizeof(int16_t),
                    reinterpret_cast<unsigned char*>(samples->data() + old));
        // The result is looked at only after the bytes are stored, because the call that reports
        // the end or an error may also have delivered data.
        if (result == MPG123_DONE) break;
        // A format notice is not a failure; without this line the next check would end the
        // decoding.
        if (result == MPG123_NEW_FORMAT) continue;
        if (result != MPG123_OK) {
            if (!samples->empty()) break;  // keep what decoded before a damaged tail
            return fail(std::string("cannot be decoded (") + mpg123_strerror(decoder.handle) + ")");
        }
    }
    // Clearing the lowest bit rounds down to an even count, so 7 samples become 6.
    samples->resize(samples->size() & ~static_cast<size_t>(1));  // whole stereo frames only
    if (samples->empty()) return fail("holds no audio");
    *frequency = static_cast<int>(rate);
    return true;
}

Audio::Audio(std::unique_ptr<AudioOutput> output) : output_(std::move(output)) {}

// The device callback captures this, so the device is closed before the members it uses are
// destroyed.
Audio::~Audio() { Free(); }

Audio& Audio::Default() {
    // Never destroyed: the device thread may still run while the process ends.
    static Audio* instance = new Audio(MakeSdlAudioOutput());
    return *instance;
}

std::vector<std::string> Audio::DeviceNames() { return output_->DeviceNames(); }

// A call while already initialised returns true and keeps the first frequency, whatever is passed.
// After a failed Open initialised_ stays false, so Init can be tried again.
bool Audio::Init(int frequency, std::string* error) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (initialised_) return true;
        if (frequency <= 0) {
            if (error) *error = "invalid output frequency";
            return false;
        }
        // Set before the device opens, because Mix divides by it and may run at once.
        deviceFrequency_ = frequency;
    }
    // Outside the lock: the device may call Mix as soon as it opens.
    if (!output_->Open(frequency, [this](int16_t* samples, int frames) { Mix(samples, frames); },
                       error))
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    initialised_ = true;
    return true;
}

bool Audio::IsInitialised() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return initialised_;
}

void Audio::Free() {
    // Called without mutex_ held: Mix takes that lock, so a Close that waits for a running
    // callback would otherwise never return.
    output_->Close();
    std::lock_guard<std::mutex> lock(mutex_);
    initialised_ = false;
    // Every handle given out so far stops matching. generation_ is not reset, so channels loaded
    // later get new numbers.
    channels_.clear();
}

AudioHandle Audio::LoadSample(std::string_view path, std::string* error) {
    // Checked before the slow decoding, which runs without the lock so that Mix is not held up.
    // LoadPcm checks again, as Free may have run in between.
    if (!IsInitialised()) {
        if (error) *error = "no sound device is open";
        return 0;
    }
    std::vector<int16_t> samples;
    int frequency = 0;
    if (!DecodeMp3File(path, &samples, &frequency, error)) return 0;
    return LoadPcm(std::move(samples), frequency, error);
}

AudioHandle Audio::LoadPcm(std::vector<int16_t> samples, int frequency, std::string* error) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Reads the field directly: IsInitialised would lock mutex_ a second time, which std::mutex
    // does not allow.
    if (!initialised_) {
        if (error) *error = "no sound device is open";
        return 0;
    }
    // At least two samples are needed for one stereo frame, so a channel never has zero frames.
    if (frequency <= 0 || samples.size() < 2) {
        if (error) *error = "no audio to load";
        return 0;
    }
    auto channel = std::make_unique<Channel>();
    channel->handle = ++generation_;
    samples.resize(samples.size() & ~static_cast<size_t>(1));
    channel->pcm = std::move(samples);
    channel->frequency = frequency;
    // Starting at the source's own rate gives normal speed and pitch; SetAttribute and
    // SlideAttribute change this value and leave frequency alone.
    channel->playFrequency = static_cast<float>(frequency);
    channels_.push_back(std::move(channel));
    return channels_.back()->handle;
}

// The caller must hold mutex_ and keep it while using the pointer, since Free destroys the
// channels. Handle 0 means no channel, the value the loaders return on failure.
Audio::Channel* Audio::Find(AudioHandle handle) {
    if (handle == 0) return nullptr;
    for (auto& channel : channels_)
        if (channel->handle == handle) return channel.get();
    return nullptr;
}

const Audio::Channel* Audio::Find(AudioHandle handle) const {
    return const_cast<Audio*>(this)->Find(handle);
}

// Without restart, a paused channel goes on from its position. One already at its end stays
// stopped, yet the call returns true because the handle is valid.
bool Audio::Play(AudioHandle handle, bool restart) {
    std::lock_guard<std::mutex> lock(mutex_);
    Channel* channel = Find(handle);
    if (!channel) return false;
    if (restart) channel->position = 0;
    if (channel->position >= static_cast<double>(channel->Frames())) {
        channel->state = AudioState::Stopped;
        return true;
    }
    channel->state = AudioState::Playing;
    return true;
}

bool Audio::Pause(AudioHandle handle) {
    std::lock_guard<std::mutex> lock(mutex_);
    Channel* channel = Find(handle);
    if (!channel || channel->state != AudioState::Playing) return false;
    channel->state = AudioState::Paused;
    return true;
}

AudioState Audio::IsActive(AudioHandle handle) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Channel* channel = Find(handle);
    return channel ? channel->state : AudioState::Stopped;
}

// Positions are kept in source frames and reported in bytes, 4 per frame (two 16-bit samples):
// frame 1000 gives 4000. The fraction left by resampling is dropped.
bool Audio::GetPosition(AudioHandle handle, uint64_t* bytes) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Channel* channel = Find(handle);
    if (!channel) return false;
    *bytes = static_cast<uint64_t>(channel->position) * 4;
    return true;
}

bool Audio::SetPosition(AudioHandle handle, uint64_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    Channel* channel = Find(handle);
    if (!channel) return false;
    // Rounds down to a whole frame, so byte 10 gives frame 2. The end itself is refused: with 100
    // frames, 396 is the first byte of the last valid frame and 400 fails.
    const uint64_t frame = bytes / 4;
    if (frame >= channel->Frames()) return false;
    channel->position = static_cast<double>(frame);
    return true;
}

bool Audio::GetLength(AudioHandle handle, uint64_t* bytes) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Channel* channel = Find(handle);
    if (!channel) return false;
    *bytes = static_cast<uint64_t>(channel->Frames()) * 4;
    return true;
}

bool Audio::GetAttribute(AudioHandle handle, AudioAttribute attribute, float* value) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Channel* channel = Find(handle);
    if (!channel) return false;
    *value = attribute == AudioAttribute::Frequency ? channel->playFrequency : channel->volume;
    return true;
}

bool Audio::SetAttribute(AudioHandle handle, AudioAttribute attribute, float value) {
    std::lock_guard<std::mutex> lock(mutex_);
    Channel* channel = Find(handle);
    // A value that is not finite would spread into the position or the mixed samples, so it is
    // refused.
    if (!channel || !std::isfinite(value)) return false;
    if (attribute == AudioAttribute::Frequency) {
        if (value <= 0) return false;
        channel->playFrequency = value;
    } else {
        channel->volume = std::clamp(value, 0.0f, 1.0f);
    }
    // Ends a running slide, which would otherwise overwrite the new value after the next block.
    channel->slides[AttributeIndex(attribute)].active = false;
    return true;
}

bool Audio::SlideAttribute(AudioHandle handle, AudioAttribute attribute, float target,
                           uint32_t milliseconds) {
    std::lock_guard<std::mutex> lock(mutex_);
    Channel* channel = Find(handle);
    if (!channel || !std::isfinite(target)) return false;
    if (attribute == AudioAttribute::Frequency && target <= 0) return false;
    if (attribute == AudioAttribute::Volume) target = std::clamp(target, 0.0f, 1.0f);
    Slide& slide = channel->slides[AttributeIndex(attribute)];
    float& value = attribute == AudioAttribute::Frequency ? channel->playFrequency : channel->volume;
    // Slide time is counted in device frames: 500 ms at 44100 Hz is 22050. A duration shorter than
    // one frame gives 0 and the target is set at once.
    slide.total = static_cast<uint64_t>(milliseconds) * static_cast<uint64_t>(deviceFrequency_) / 1000;
    if (slide.total == 0) {
        value = target;
        slide.active = false;
        return true;
    }
    slide.active = true;
    // Starts from the current value, so a new slide begun halfway through another continues
    // without a jump.
    slide.from = value;
    slide.to = target;
    slide.done = 0;
    return true;
}

bool Audio::IsSliding(AudioHandle handle, AudioAttribute attribute) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Channel* channel = Find(handle);
    return channel && channel->slides[AttributeIndex(attribute)].active;
}

void Audio::Set3DFactors(float distance, float rolloff, float doppler) {
    std::lock_guard<std::mutex> lock(mutex_);
    listener_.distanceFactor = distance;
    listener_.rolloffFactor = rolloff;
    listener_.dopplerFactor = doppler;
}

void Audio::Set3DPosition(const AudioVector& position, const AudioVector& velocity,
                          const AudioVector& front, const AudioVector& top) {
    std::lock_guard<std::mutex> lock(mutex_);
    listener_.position = position;
    listener_.velocity = velocity;
    listener_.front = front;
    listener_.top = top;
}

bool Audio::SetChannel3DPosition(AudioHandle handle, const AudioVector& position,
                                 const AudioVector& orientation, const AudioVector& velocity) {
    std::lock_guard<std::mutex> lock(mutex_);
    Channel* channel = Find(handle);
    if (!channel) return false;
    channel->source = {position, orientation, velocity};
    return true;
}

void Audio::Apply3D() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Only counts the call; the setters have already stored their values, so nothing is waiting to
    // be applied.
    ++listener_.applyCount;
}

Audio3DListener Audio::Listener() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return listener_;
}

bool Audio::Channel3D(AudioHandle handle, Audio3DSource* source) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const Channel* channel = Find(handle);
    if (!channel) return false;
    *source = channel->source;
    return true;
}

// Called by Mix with mutex_ held, once per block, so a value moves in steps of one block. With
// from 1, to 0 and total 1000, a 250-frame block gives t = 0.25 and the value 0.75.
void Audio::AdvanceSlides(Channel& channel, int frames) {
    for (size_t i = 0; i < 2; ++i) {
        Slide& slide = channel.slides[i];
        if (!slide.active) continue;
        slide.done = std::min(slide.total, slide.done + static_cast<uint64_t>(frames));
        const float t = static_cast<float>(static_cast<double>(slide.done) / slide.total);
        // The last step takes the target itself, so rounding cannot leave the value slightly off.
        const float value = slide.done >= slide.total ? slide.to : slide.from + (slide.to - slide.from) * t;
        (i == 0 ? channel.playFrequency : channel.volume) = value;
        if (slide.done >= slide.total) slide.active = false;
    }
}

// Runs as the device callback and fills frames * 2 samples, with silence where nothing plays.
// Holding the lock for the whole block means control calls take effect between blocks.
void Audio::Mix(int16_t* samples, int frames) {
    if (frames <= 0) return;
    std::lock_guard<std::mutex> lock(mutex_);
    mixBuffer_.assign(static_cast<size_t>(frames) * 2, 0);
    for (auto& owned : channels_) {
        Channel& channel = *owned;
        if (channel.state == AudioState::Playing && deviceFrequency_ > 0) {
            // Source frames per output frame: 22050 Hz on a 44100 Hz device gives 0.5, so each
            // source frame spans two output frames.
            const double step = static_cast<double>(channel.playFrequency) / deviceFrequency_;
            const size_t length = channel.Frames();
            const int16_t* pcm = channel.pcm.data();
            for (int f = 0; f < frames; ++f) {
                const size_t index = static_cast<size_t>(channel.position);
                if (index >= length) {
                    channel.position = static_cast<double>(length);
                    channel.state = AudioState::Stopped;
                    break;
                }
                // Linear interpolation between neighbouring frames while resampling.
                const size_t next = index + 1 < length ? index + 1 : index;
                // At position 10.25 the fraction is 0.25; neighbours 100 and 200 give 125, and
                // volume 0.5 makes that 63 after rounding. The last frame has no successor and is
                // blended with itself.
                const float fraction = static_cast<float>(channel.position - static_cast<double>(index));
                for (int c = 0; c < 2; ++c) {
                    const float a = pcm[index * 2 + c];
                    const float b = pcm[next * 2 + c];
                    // Sums are kept in 32 bits, as two loud channels can exceed the 16-bit range
                    // before the final clamp.
                    mixBuffer_[static_cast<size_t>(f) * 2 + c] +=
                        static_cast<int32_t>(std::lround((a + (b - a) * fraction) * channel.volume));
                }
                channel.position += step;
            }
            // Catches a channel that reaches its end on the block's last frame, so IsActive
            // reports it stopped now and not one block later.
            if (channel.position >= static_cast<double>(length)) {
                channel.position = static_cast<double>(length);
                channel.state = AudioState::Stopped;
            }
        }
        // Outside the playing test, so slides also run on paused and stopped channels.
        AdvanceSlides(channel, frames);
    }
    // Clamping flattens peaks where a plain cast would wrap: 30000 + 30000 becomes 32767, not a
    // negative sample.
    for (size_t i = 0; i < mixBuffer_.size(); ++i)
        samples[i] = static_cast<int16_t>(std::clamp<int32_t>(mixBuffer_[i], -32768, 32767));
}

}  // namespace oxu
