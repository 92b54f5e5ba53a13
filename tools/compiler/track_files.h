#pragma once

// Tracks as a scene folder holds them: WAVE, FLAC, Ogg Vorbis, Opus and MP3
// files (anything libsndfile reads), read from bytes in memory. The player
// plays PCM wave files of 8 or 16 bits with one or two channels at any
// sample rate; such a file goes into the game as it is, and every other one
// is decoded and written as a 16-bit PCM wave file with the same rate and
// (up to two) channels.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace washi::scene {

struct TrackInfo {
  std::string Format;  // "Ogg Vorbis", "MP3", "FLAC", "WAVE (16-bit PCM)", ...
  int Channels = 0;
  int SampleRate = 0;
  int64_t Frames = 0;
  bool PlayerReady = false;  // a wave file the player takes as it is
};

// Reads the header. False, with the rest of a sentence about the file in
// `error` ("is a PNG picture, not a sound file washi reads (...)"), when the
// bytes are no sound libsndfile can read or hold no sound at all.
bool InspectTrack(std::span<const uint8_t> bytes, TrackInfo& info, std::string& error);

// InspectTrack, and for a track that is converted, decoding it to its end,
// so that a file cut short or damaged halfway is found before anything is
// written ("is FLAC that ends early: ...").
bool CheckTrack(std::span<const uint8_t> bytes, TrackInfo& info, std::string& error);

// The track as the player takes it: the same bytes when they already are,
// else the sound decoded and written as a 16-bit PCM wave file.
bool ConvertTrack(std::span<const uint8_t> bytes, std::vector<uint8_t>& wave, std::string& error);

// Interleaved 16-bit samples as a PCM wave file.
std::vector<uint8_t> PcmWaveBytes(const std::vector<int16_t>& samples, int channels, int sampleRate);

}  // namespace washi::scene
