/*
 * Synthesises a sine tone as 16-bit PCM and encodes PCM into an MP3 file with LAME. The two
 * functions share no state: the samples from the first go to the second with the same frequency
 * and channel count, since the vector records neither. Encoding runs wholly in memory and the file
 * is opened only once the flush has succeeded, so an encoder failure touches no file.
 */
#include "tests/engine/Mp3Fixture.h"

#include <lame/lame.h>

#include <cmath>
#include <cstdio>

namespace oxu::test {

std::vector<int16_t> SineTone(int frequency, int channels, double seconds, double toneHz) {
    const size_t frames = static_cast<size_t>(seconds * frequency);
    std::vector<int16_t> pcm(frames * static_cast<size_t>(channels));
    for (size_t f = 0; f < frames; ++f) {
        const double phase = 2.0 * M_PI * toneHz * static_cast<double>(f) / frequency;
        const auto value = static_cast<int16_t>(std::lround(12000.0 * std::sin(phase)));
        for (int c = 0; c < channels; ++c) pcm[f * static_cast<size_t>(channels) + c] = value;
    }
    return pcm;
}

bool WriteMp3(const std::string& path, const std::vector<int16_t>& pcm, int frequency, int channels) {
    lame_t lame = lame_init();
    if (!lame) return false;
    lame_set_in_samplerate(lame, frequency);
    lame_set_out_samplerate(lame, frequency);
    lame_set_num_channels(lame, channels);
    lame_set_mode(lame, channels == 1 ? MONO : JOINT_STEREO);
    lame_set_brate(lame, 64);
    lame_set_quality(lame, 7);
    if (lame_init_params(lame) < 0) {
        lame_close(lame);
        return false;
    }
    const int samples = static_cast<int>(pcm.size() / static_cast<size_t>(channels));
    // The first 7200 belongs to LAME's worst case for one encode call, the second to the flush
    // that writes behind it: 44100 samples give 69525 bytes.
    std::vector<unsigned char> mp3(static_cast<size_t>(1.25 * samples + 7200 + 7200));
    int written = 0;
    if (channels == 2) {
        written = lame_encode_buffer_interleaved(lame, const_cast<short*>(pcm.data()), samples,
                                                 mp3.data(), static_cast<int>(mp3.size()));
    } else {
        written = lame_encode_buffer(lame, pcm.data(), pcm.data(), samples, mp3.data(),
                                     static_cast<int>(mp3.size()));
    }
    bool ok = written >= 0;
    int flushed = 0;
    if (ok) {
        flushed = lame_encode_flush(lame, mp3.data() + written, static_cast<int>(mp3.size()) - written);
        ok = flushed >= 0;
    }
    lame_close(lame);
    if (!ok) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    const size_t size = static_cast<size_t>(written + flushed);
    // Closing comes first in the condition so that the file is closed even after a short write,
    // and buffered data that fails to reach the disk there also counts as failure.
    ok = std::fwrite(mp3.data(), 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

}  // namespace oxu::test
