// Tiny MP3 files for the audio tests, encoded on the spot with libmp3lame.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace oxu::test {

// Interleaved 16-bit PCM of a sine tone: `channels` 1 or 2, `seconds` long at `frequency` Hz.
std::vector<int16_t> SineTone(int frequency, int channels, double seconds, double toneHz = 440.0);

// Encodes PCM (interleaved, `channels` 1 or 2) as a constant-bit-rate MP3 file at `path`. False when
// the encoder or the file fails.
bool WriteMp3(const std::string& path, const std::vector<int16_t>& pcm, int frequency, int channels);

}  // namespace oxu::test
