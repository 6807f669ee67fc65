/*
 * Encodes the whole stereo stream into memory, block by block, and hands it to WriteFileBytes only
 * once encoding has succeeded, so an encoder failure leaves whatever is at the path alone. The
 * encoder must be flushed before its information frame is read, and closed only after that.
 */
#include "content/Mp3Writer.h"

#include <lame/lame.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "content/BinaryWriter.h"

namespace content {

bool WriteMp3(const std::string& path, const std::vector<float>& interleavedStereo, int sampleRate, int kilobitsPerSecond) {
    lame_t lame = lame_init();
    if (!lame) {
        std::fprintf(stderr, "oxu_content: \"%s\": the MP3 encoder could not start\n", path.c_str());
        return false;
    }
    lame_set_in_samplerate(lame, sampleRate);
    lame_set_out_samplerate(lame, sampleRate);
    lame_set_num_channels(lame, 2);
    lame_set_mode(lame, JOINT_STEREO);
    lame_set_brate(lame, kilobitsPerSecond);
    lame_set_quality(lame, 5);
    lame_set_bWriteVbrTag(lame, 1);
    if (lame_init_params(lame) < 0) {
        std::fprintf(stderr, "oxu_content: \"%s\": the MP3 encoder rejected its settings\n", path.c_str());
        lame_close(lame);
        return false;
    }

    // A frame is one left and right pair; an odd trailing sample is dropped by the division.
    const size_t frames = interleavedStereo.size() / 2;
    const size_t block = 8192;
    std::vector<short> pcm(2 * block);
    std::vector<unsigned char> bytes;
    // LAME's worst case for one call is 1.25 x samples per channel + 7200 bytes, here 17440, which
    // also covers the flush.
    std::vector<unsigned char> out(static_cast<size_t>(1.25 * block + 7200));
    bool ok = true;
    for (size_t first = 0; first < frames && ok; first += block) {
        const size_t count = std::min(block, frames - first);
        for (size_t i = 0; i < 2 * count; ++i) {
            // Clamping comes first because a sample of 1.5 would scale to about 49151, which a
            // short cannot hold.
            float v = std::clamp(interleavedStereo[2 * first + i], -1.0f, 1.0f);
            pcm[i] = static_cast<short>(std::lround(v * 32767.0f));
        }
        int written = lame_encode_buffer_interleaved(lame, pcm.data(), static_cast<int>(count), out.data(), static_cast<int>(out.size()));
        if (written < 0) ok = false;
        else bytes.insert(bytes.end(), out.begin(), out.begin() + written);
    }
    if (ok) {
        // The encoder holds back samples between calls; without the flush the end of the sound
        // would be lost.
        int written = lame_encode_flush(lame, out.data(), static_cast<int>(out.size()));
        if (written < 0) ok = false;
        else bytes.insert(bytes.end(), out.begin(), out.begin() + written);
    }
    if (ok) {
        // The encoder reserved the first frame for the information frame; fill it in now that the
        // stream's length is known.
        unsigned char tag[2880];
        size_t tagSize = lame_get_lametag_frame(lame, tag, sizeof(tag));
        // Overwrites in place, so the audio frames behind it do not move.
        if (tagSize > 0 && tagSize <= bytes.size()) std::memcpy(bytes.data(), tag, tagSize);
    }
    lame_close(lame);
    if (!ok) {
        std::fprintf(stderr, "oxu_content: \"%s\": MP3 encoding failed\n", path.c_str());
        return false;
    }
    return WriteFileBytes(path, bytes.data(), bytes.size());
}

}  // namespace content
