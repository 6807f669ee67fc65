// Encodes interleaved stereo float samples (-1 to 1) into an MP3 file with libmp3lame: constant bit rate,
// with the LAME information frame at the start so decoders can trim the encoder's delay and padding and
// return exactly the samples that went in.
// Any thread; one encoder per call.
#pragma once
#include <string>
#include <vector>

namespace content {

bool WriteMp3(const std::string& path, const std::vector<float>& interleavedStereo, int sampleRate, int kilobitsPerSecond = 192);

}  // namespace content
