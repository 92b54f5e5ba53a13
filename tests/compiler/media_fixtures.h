#pragma once

// Small pictures and sounds made in memory with the very libraries washi
// reads them with, so that every format has a fixture a few hundred bytes
// long and a test can damage it byte by byte.

#include <cstdint>
#include <string>
#include <vector>

namespace washi::scene::fixtures {

// A `width` x `height` picture: red on the left half, blue on the right,
// opaque except where `translucent` asks for a half-transparent bottom row.
std::vector<uint8_t> PngBytes(int width, int height, bool translucent = false);
std::vector<uint8_t> JpegBytes(int width, int height, bool grey = false);
std::vector<uint8_t> WebpBytes(int width, int height, bool lossless = true);
// A drawing of the given declared size in pixels: a red square filling it.
std::vector<uint8_t> SvgBytes(const std::string& widthAttribute, const std::string& heightAttribute,
                              const std::string& viewBox = "");

enum class Sound { Wave8, Wave16, WaveFloat, Flac, Vorbis, Opus, Mp3, Aiff };

// A short sine tone (`frames` frames) in `sound`'s format.
std::vector<uint8_t> SoundBytes(Sound sound, int channels, int sampleRate, int frames);

}  // namespace washi::scene::fixtures
