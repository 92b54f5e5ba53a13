#include "tools/compiler/track_files.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "format/wave_header.h"
#include "tools/compiler/file_kinds.h"

namespace washi::scene {

namespace {

constexpr const char* kReadFormats = "WAV, FLAC, Ogg Vorbis, Opus or MP3";

// A wave file holds at most 4 GB of sound.
constexpr uint64_t kLargestWaveData = 0xFFFFFFFFull - 64;

// libsndfile reads from the bytes in memory through these.
struct MemoryStream {
  std::span<const uint8_t> bytes;
  sf_count_t at = 0;
};

sf_count_t StreamLength(void* user) {
  return static_cast<sf_count_t>(static_cast<MemoryStream*>(user)->bytes.size());
}

sf_count_t StreamSeek(sf_count_t offset, int whence, void* user) {
  auto* stream = static_cast<MemoryStream*>(user);
  const auto size = static_cast<sf_count_t>(stream->bytes.size());
  sf_count_t target = offset;
  if (whence == SEEK_CUR) target = stream->at + offset;
  if (whence == SEEK_END) target = size + offset;
  if (target < 0) return -1;
  stream->at = target;
  return stream->at;
}

sf_count_t StreamRead(void* destination, sf_count_t count, void* user) {
  auto* stream = static_cast<MemoryStream*>(user);
  const auto size = static_cast<sf_count_t>(stream->bytes.size());
  if (count <= 0 || stream->at >= size) return 0;
  const sf_count_t taken = std::min(count, size - stream->at);
  std::memcpy(destination, stream->bytes.data() + stream->at, static_cast<size_t>(taken));
  stream->at += taken;
  return taken;
}

sf_count_t StreamWrite(const void*, sf_count_t, void*) {
  return 0;
}

sf_count_t StreamTell(void* user) {
  return static_cast<MemoryStream*>(user)->at;
}

struct SoundFileClose {
  void operator()(SNDFILE* file) const { sf_close(file); }
};
using SoundFile = std::unique_ptr<SNDFILE, SoundFileClose>;

SoundFile Open(MemoryStream& stream, SF_INFO& info) {
  static SF_VIRTUAL_IO io = {StreamLength, StreamSeek, StreamRead, StreamWrite, StreamTell};
  info = SF_INFO{};
  return SoundFile(sf_open_virtual(&io, SFM_READ, &info, &stream));
}

std::string FormatName(const SF_INFO& info) {
  const int major = info.format & SF_FORMAT_TYPEMASK;
  const int subtype = info.format & SF_FORMAT_SUBMASK;
  if (major == SF_FORMAT_FLAC) return "FLAC";
  if (major == SF_FORMAT_OGG && subtype == SF_FORMAT_OPUS) return "Opus";
  if (major == SF_FORMAT_OGG && subtype == SF_FORMAT_VORBIS) return "Ogg Vorbis";
  if (major == SF_FORMAT_MPEG) return "MP3";
  SF_FORMAT_INFO named{};
  named.format = subtype;
  const std::string subtypeName =
      sf_command(nullptr, SFC_GET_FORMAT_INFO, &named, sizeof named) == 0 ? named.name : "unknown coding";
  if (major == SF_FORMAT_WAV || major == SF_FORMAT_WAVEX) return "WAVE (" + subtypeName + ")";
  named = SF_FORMAT_INFO{};
  named.format = major;
  const std::string majorName =
      sf_command(nullptr, SFC_GET_FORMAT_INFO, &named, sizeof named) == 0 ? named.name : "sound";
  return majorName + ", " + subtypeName;
}

// A wave file the player takes as it is, with sound in it.
bool IsPlayerWave(std::span<const uint8_t> bytes) {
  WaveHeader header;
  std::string reason;
  return ReadPlayerWave(bytes, header, reason) && header.DataBytes > 0;
}

// Writes into a buffer already of its full size: growing it a few bytes at
// a time is slower, and GCC's -O3 misreads the growth as an overflow.
void Put16(std::vector<uint8_t>& out, size_t at, uint16_t value) {
  out[at] = static_cast<uint8_t>(value & 0xFF);
  out[at + 1] = static_cast<uint8_t>(value >> 8);
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  Put16(out, at, static_cast<uint16_t>(value & 0xFFFF));
  Put16(out, at + 2, static_cast<uint16_t>(value >> 16));
}

void PutTag(std::vector<uint8_t>& out, size_t at, const char (&tag)[5]) {
  std::memcpy(out.data() + at, tag, 4);
}

// Opens the track and describes it in `info`; null, with the rest of a
// sentence in `error`, when the bytes are no sound or hold none.
SoundFile OpenTrack(MemoryStream& stream, SF_INFO& sound, TrackInfo& info, std::string& error) {
  SoundFile file = Open(stream, sound);
  if (!file) {
    const FileKind kind = SniffFileKind(stream.bytes);
    const std::string name = FileKindName(kind);
    const bool soundKind = kind == FileKind::Wave || kind == FileKind::Flac || kind == FileKind::Ogg ||
                           kind == FileKind::Mp3 || kind == FileKind::Aiff;
    if (stream.bytes.empty()) {
      error = "is empty";
    } else if (soundKind) {
      error = "is " + name + " that libsndfile cannot read (" + sf_strerror(nullptr) + ")";
    } else if (!name.empty()) {
      error = "is " + name + ", not a sound file washi reads (" + kReadFormats + ")";
    } else {
      error = std::string("is not a sound file washi reads (") + kReadFormats + ")";
    }
    return nullptr;
  }
  info.Format = FormatName(sound);
  info.Channels = sound.channels;
  info.SampleRate = sound.samplerate;
  info.Frames = sound.frames;
  if (sound.frames <= 0 || sound.channels <= 0 || sound.samplerate <= 0) {
    error = "is " + info.Format + " with no sound in it";
    return nullptr;
  }
  info.PlayerReady = IsPlayerWave(stream.bytes);
  return file;
}

}  // namespace

bool InspectTrack(std::span<const uint8_t> bytes, TrackInfo& info, std::string& error) {
  MemoryStream stream{bytes};
  SF_INFO sound;
  return OpenTrack(stream, sound, info, error) != nullptr;
}

namespace {

// Decodes the whole sound, handing each block of frames to `take`; false,
// with the rest of a sentence in `error`, when the sound cannot be decoded
// to its end or ends before its header says it does (a file cut short).
template <typename Take>
bool DecodeAll(SNDFILE* file, const SF_INFO& sound, const TrackInfo& info, Take take, std::string& error) {
  const int channels = sound.channels;
  std::vector<float> block(static_cast<size_t>(4096) * static_cast<size_t>(channels));
  sf_count_t decoded = 0;
  for (;;) {
    const sf_count_t frames = sf_readf_float(file, block.data(), 4096);
    if (frames <= 0) break;
    decoded += frames;
    if (!take(block.data(), frames, error)) return false;
  }
  if (sf_error(file) != SF_ERR_NO_ERROR) {
    error = "is " + info.Format + " that cannot be decoded (" + sf_strerror(file) + ")";
    return false;
  }
  if (decoded == 0) {
    error = "is " + info.Format + " with no sound in it";
    return false;
  }
  // MP3's length is an estimate from its frames, a little off either way;
  // a file cut short misses far more than a tenth of a second.
  if (decoded + sound.samplerate / 10 < sound.frames) {
    const auto seconds = [&](sf_count_t frames) {
      const double value = static_cast<double>(frames) / sound.samplerate;
      char text[32];
      std::snprintf(text, sizeof text, "%.1f", value);
      return std::string(text);
    };
    error = "is " + info.Format + " that ends early: its header promises " + seconds(sound.frames) +
            " seconds of sound, but only " + seconds(decoded) + " can be decoded (is the file cut short?)";
    return false;
  }
  return true;
}

}  // namespace

bool CheckTrack(std::span<const uint8_t> bytes, TrackInfo& info, std::string& error) {
  MemoryStream stream{bytes};
  SF_INFO sound;
  const SoundFile file = OpenTrack(stream, sound, info, error);
  if (!file) return false;
  // The player's own wave files go in as they are, never decoded.
  if (info.PlayerReady) return true;
  return DecodeAll(
      file.get(), sound, info, [](const float*, sf_count_t, std::string&) { return true; }, error);
}

bool ConvertTrack(std::span<const uint8_t> bytes, std::vector<uint8_t>& wave, std::string& error) {
  MemoryStream stream{bytes};
  SF_INFO sound;
  TrackInfo info;
  const SoundFile file = OpenTrack(stream, sound, info, error);
  if (!file) return false;
  if (info.PlayerReady) {
    wave.assign(bytes.begin(), bytes.end());
    return true;
  }
  // Read as floating point and scaled here: libsndfile's own conversion to
  // 16 bits either wraps floating-point sound beyond full scale or, asked to
  // scale, raises every quiet track to full loudness.
  const int channels = sound.channels;
  const int kept = std::min(channels, 2);
  std::vector<int16_t> samples;
  const auto toSample = [](float value) {
    if (std::isnan(value)) return int16_t{0};
    const float scaled = std::clamp(value * 32768.0f, -32768.0f, 32767.0f);
    return static_cast<int16_t>(std::lrint(scaled));
  };
  const auto take = [&](const float* block, sf_count_t frames, std::string& why) {
    for (sf_count_t frame = 0; frame < frames; ++frame) {
      const float* in = &block[static_cast<size_t>(frame) * static_cast<size_t>(channels)];
      if (channels <= 2) {
        for (int c = 0; c < channels; ++c) samples.push_back(toSample(in[c]));
        continue;
      }
      // More than two channels: the even ones go left, the odd ones right.
      float sums[2] = {0, 0};
      int counts[2] = {0, 0};
      for (int c = 0; c < channels; ++c) {
        sums[c % 2] += in[c];
        ++counts[c % 2];
      }
      samples.push_back(toSample(sums[0] / static_cast<float>(counts[0])));
      samples.push_back(toSample(sums[1] / static_cast<float>(counts[1])));
    }
    if (samples.size() * 2 > kLargestWaveData) {
      why = "is too long: as a wave file it would pass 4 GB";
      return false;
    }
    return true;
  };
  if (!DecodeAll(file.get(), sound, info, take, error)) return false;
  wave = PcmWaveBytes(samples, kept, sound.samplerate);
  return true;
}

std::vector<uint8_t> PcmWaveBytes(const std::vector<int16_t>& samples, int channels, int sampleRate) {
  const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> out(44 + static_cast<size_t>(dataBytes));
  PutTag(out, 0, "RIFF");
  Put32(out, 4, 36 + dataBytes);
  PutTag(out, 8, "WAVE");
  PutTag(out, 12, "fmt ");
  Put32(out, 16, 16);
  Put16(out, 20, 1);  // PCM
  Put16(out, 22, static_cast<uint16_t>(channels));
  Put32(out, 24, static_cast<uint32_t>(sampleRate));
  Put32(out, 28, static_cast<uint32_t>(sampleRate) * static_cast<uint32_t>(channels) * 2);
  Put16(out, 32, static_cast<uint16_t>(channels * 2));
  Put16(out, 34, 16);
  PutTag(out, 36, "data");
  Put32(out, 40, dataBytes);
  for (size_t i = 0; i < samples.size(); ++i) Put16(out, 44 + 2 * i, static_cast<uint16_t>(samples[i]));
  return out;
}

}  // namespace washi::scene
