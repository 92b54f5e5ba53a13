/*
 * Builds small encoded pictures and sounds in memory so that tests have real files to decode or
 * damage. Every picture encoder starts from the same Pixels pattern: red on the left half, blue on
 * the right, with an optional half-transparent bottom row. PNG goes through a temporary file that
 * is read back and deleted. JPEG and WebP encode into buffers the libraries allocate, which are
 * copied and then freed. Sounds go through libsndfile's virtual I/O, whose five callbacks treat
 * one Sink as a seekable file, so the finished bytes are left in the Sink's vector.
 */
#include "tests/compiler/media_fixtures.h"

#include <sndfile.h>
#include <unistd.h>
#include <webp/encode.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
// libjpeg's header needs FILE and size_t declared first.
#include <jpeglib.h>

#include "files/file_access.h"
#include "png/png_file.h"

namespace washi::scene::fixtures {

namespace {

namespace fs = std::filesystem;

// Lays out rows top to bottom and pixels left to right, each pixel as R, G, B and then A when
// channels is 4; any other count gives three bytes. With width 5, width / 2 is 2, so x 0–1 are red
// and x 2–4 are blue, and an odd width gives the extra column to the blue half.
std::vector<uint8_t> Pixels(int width, int height, int channels, bool translucent) {
  std::vector<uint8_t> pixels;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool left = x < width / 2;
      pixels.push_back(left ? 255 : 0);
      pixels.push_back(0);
      pixels.push_back(left ? 0 : 255);
      // Alpha drops to 128 only on the last row and only when translucent is set; every other
      // pixel is fully opaque.
      if (channels == 4) pixels.push_back(translucent && y == height - 1 ? 128 : 255);
    }
  }
  return pixels;
}

// A growing buffer that libsndfile writes into.
struct Sink {
  std::vector<uint8_t> bytes;
  // The current position. It may be set past the end by a seek; a later write then grows the
  // vector, and resize fills the gap with zero bytes.
  sf_count_t at = 0;
};

sf_count_t SinkLength(void* user) {
  return static_cast<sf_count_t>(static_cast<Sink*>(user)->bytes.size());
}
// SEEK_SET leaves the offset as given, and the other two add the current position or the length to
// it. A result below zero returns -1 and leaves the position where it was.
sf_count_t SinkSeek(sf_count_t offset, int whence, void* user) {
  auto* sink = static_cast<Sink*>(user);
  if (whence == SEEK_CUR) offset += sink->at;
  if (whence == SEEK_END) offset += static_cast<sf_count_t>(sink->bytes.size());
  if (offset < 0) return -1;
  sink->at = offset;
  return offset;
}
// Copies at most what lies between the position and the end, so a short read returns fewer bytes
// than asked for, and a read at or past the end returns 0.
sf_count_t SinkRead(void* destination, sf_count_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const auto size = static_cast<sf_count_t>(sink->bytes.size());
  if (sink->at >= size || count <= 0) return 0;
  const sf_count_t taken = std::min(count, size - sink->at);
  std::memcpy(destination, sink->bytes.data() + sink->at, static_cast<size_t>(taken));
  sink->at += taken;
  return taken;
}
sf_count_t SinkWrite(const void* source, sf_count_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  // Grows the buffer only as far as the write reaches: with at 10, count 4 and 12 bytes held, it
  // resizes to 14 and overwrites bytes 10 and 11.
  const auto end = static_cast<size_t>(sink->at + count);
  if (sink->bytes.size() < end) sink->bytes.resize(end);
  std::memcpy(sink->bytes.data() + sink->at, source, static_cast<size_t>(count));
  sink->at += count;
  return count;
}
sf_count_t SinkTell(void* user) {
  return static_cast<Sink*>(user)->at;
}

// Combines a container with a sample encoding as libsndfile expects in SF_INFO.format; the return
// after the switch is reached only for a value outside the enum.
int SoundFormat(Sound sound) {
  switch (sound) {
    case Sound::Wave8:
      return SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
    case Sound::Wave16:
      return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    case Sound::WaveFloat:
      return SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    case Sound::Flac:
      return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case Sound::Vorbis:
      return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case Sound::Opus:
      return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    case Sound::Mp3:
      return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    case Sound::Aiff:
      return SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
  }
  return 0;
}

}  // namespace

std::vector<uint8_t> PngBytes(int width, int height, bool translucent) {
  // The process id in the name keeps test processes that run side by side from sharing one file;
  // calls within a process reuse the path one after another.
  const fs::path path = fs::temp_directory_path() / ("washi-fixture-" + std::to_string(getpid()) + ".png");
  png::WritePng(path.string(), png::Image{static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                          png::PixelFormat::Rgba, Pixels(width, height, 4, translucent)});
  std::vector<uint8_t> bytes = files::ReadWholeFile(path.string());
  fs::remove(path);
  return bytes;
}

// jpeg_mem_dest makes libjpeg allocate out and set size when compression finishes, and the bytes
// are then copied and released with free. The colour space has to be set before jpeg_set_defaults,
// which chooses its defaults from it.
std::vector<uint8_t> JpegBytes(int width, int height, bool grey) {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &out, &size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = grey ? 1 : 3;
  info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<uint8_t> pixels = Pixels(width, height, 3, false);
  if (grey) {
    // Keeps the red byte of each pixel and packs these into the first third of the vector, so the
    // left half becomes 255 and the right half 0. Writing forward in place works because index i*3
    // is never behind i.
    for (size_t i = 0; i < pixels.size() / 3; ++i) pixels[i] = pixels[i * 3];
  }
  while (info.next_scanline < info.image_height) {
    // Each row starts at next_scanline × width × components: for a 32-wide RGB picture, scanline 2
    // starts at byte 192.
    JSAMPROW row = &pixels[info.next_scanline * static_cast<size_t>(width) * (grey ? 1 : 3)];
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<uint8_t> bytes(out, out + size);
  std::free(out);
  return bytes;
}

std::vector<uint8_t> WebpBytes(int width, int height, bool lossless) {
  const std::vector<uint8_t> pixels = Pixels(width, height, 4, false);
  uint8_t* out = nullptr;
  // The stride is width × 4 for RGBA rows, and 90 is the lossy quality. Both calls return 0 on
  // failure and leave out to be freed with WebPFree.
  const size_t size = lossless ? WebPEncodeLosslessRGBA(pixels.data(), width, height, width * 4, &out)
                               : WebPEncodeRGBA(pixels.data(), width, height, width * 4, 90, &out);
  if (size == 0) throw std::runtime_error("libwebp could not encode the fixture");
  std::vector<uint8_t> bytes(out, out + size);
  WebPFree(out);
  return bytes;
}

// Each empty argument leaves its attribute out entirely, which is how tests get drawings with no
// size. The single rect is sized 100% so that it fills whatever area is declared.
std::vector<uint8_t> SvgBytes(const std::string& widthAttribute, const std::string& heightAttribute,
                              const std::string& viewBox) {
  std::string text = "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\"";
  if (!widthAttribute.empty()) text += " width=\"" + widthAttribute + "\"";
  if (!heightAttribute.empty()) text += " height=\"" + heightAttribute + "\"";
  if (!viewBox.empty()) text += " viewBox=\"" + viewBox + "\"";
  text += ">\n  <rect x=\"0\" y=\"0\" width=\"100%\" height=\"100%\" fill=\"#ff0000\"/>\n</svg>\n";
  return {text.begin(), text.end()};
}

std::vector<uint8_t> SoundBytes(Sound sound, int channels, int sampleRate, int frames) {
  // The callback table is static so that one table serves every call; sf_open_virtual passes the
  // Sink as the user pointer to each callback.
  static SF_VIRTUAL_IO io = {SinkLength, SinkSeek, SinkRead, SinkWrite, SinkTell};
  Sink sink;
  SF_INFO info{};
  info.channels = channels;
  info.samplerate = sampleRate;
  info.format = SoundFormat(sound);
  SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &sink);
  // With a null handle, sf_strerror reports the error left by the failed open.
  if (file == nullptr) throw std::runtime_error(std::string("libsndfile: ") + sf_strerror(nullptr));
  // A peak of 8000 in 16-bit terms, written as floating point so that every
  // format, floating-point ones included, holds the same loudness.
  std::vector<float> samples;
  for (int frame = 0; frame < frames; ++frame) {
    const auto value =
        static_cast<float>(8000.0 / 32768.0 * std::sin(frame * 2 * 3.14159265 * 440 / sampleRate));
    // Samples are interleaved, so each frame repeats the same value once per channel.
    for (int c = 0; c < channels; ++c) samples.push_back(value);
  }
  sf_writef_float(file, samples.data(), frames);
  // Closing before the bytes are returned lets libsndfile finish the file, including header fields
  // it can only fill once the length is known, through the seek and write callbacks.
  sf_close(file);
  return sink.bytes;
}

}  // namespace washi::scene::fixtures
