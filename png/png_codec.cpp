/*
 * Writes and reads PNG files on zlib alone. EncodePng filters every row five ways and keeps the
 * cheapest. It deflates the whole filtered buffer in one call, with a window narrowed for small
 * data and a stream header patched to match, then wraps the result in IHDR, sRGB, IDAT and IEND
 * chunks. DecodePng checks the header through ReadPngHeader, walks the chunks checking each CRC,
 * and gathers the palette, transparency and compressed data. It inflates all passes into one
 * buffer, unfilters each pass with the same Prediction the encoder uses, and widens every sample
 * to 8-bit RGB or RGBA.
 */
#include "png/png_codec.h"

#include <zlib.h>

#include <array>
#include <cstdlib>
#include <cstring>

namespace washi::png {

namespace {

constexpr uint8_t Signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// libpng's output buffer for the compressed stream, and so its IDAT size.
constexpr size_t IdatChunkSize = 8192;
// Far more than any picture washi reads; keeps a damaged header from asking
// for gigabytes.
constexpr uint64_t LargestImageBytes = uint64_t{1} << 30;

// PNG stores every length, size and CRC most significant byte first.
uint32_t ReadBigEndian(const uint8_t* bytes) {
  return (uint32_t{bytes[0]} << 24) | (uint32_t{bytes[1]} << 16) | (uint32_t{bytes[2]} << 8) | bytes[3];
}

void AppendBigEndian(std::vector<uint8_t>& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

// The chunk's length comes first, then its four type letters and data, then a CRC over type and
// data only; that is why start is taken after the length is written. IEND passes a null pointer
// with length zero and adds no data bytes.
void AppendChunk(std::vector<uint8_t>& out, const char* type, const uint8_t* data, size_t length) {
  AppendBigEndian(out, static_cast<uint32_t>(length));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  if (length > 0) out.insert(out.end(), data, data + length);
  const uLong crc = crc32(0, out.data() + start, static_cast<uInt>(length + 4));
  AppendBigEndian(out, static_cast<uint32_t>(crc));
}

// libpng's measure of a filtered row: each byte taken as a signed distance
// from zero.
size_t FilteredCost(const uint8_t* row, size_t length) {
  size_t sum = 0;
  // A byte of 255 stands for -1 and costs 1, and 128 costs 128, so a row of small positive or
  // negative residuals scores low.
  for (size_t i = 0; i < length; ++i) sum += row[i] < 128 ? row[i] : 256 - row[i];
  return sum;
}

uint8_t Paeth(int left, int up, int upLeft) {
  // Ties go to left, then up. Left 10, up 20, upLeft 15 give an estimate of 15 and distances 5, 5
  // and 0, so upLeft wins; with all three equal, left is returned.
  const int estimate = left + up - upLeft;
  const int toLeft = std::abs(estimate - left);
  const int toUp = std::abs(estimate - up);
  const int toUpLeft = std::abs(estimate - upLeft);
  if (toLeft <= toUp && toLeft <= toUpLeft) return static_cast<uint8_t>(left);
  if (toUp <= toUpLeft) return static_cast<uint8_t>(up);
  return static_cast<uint8_t>(upLeft);
}

// The bytes before filter `filter` adds to or takes from byte `i`.
uint8_t Prediction(int filter, const uint8_t* row, const uint8_t* previous, size_t i, size_t bytesPerPixel) {
  // Bytes left of the first pixel count as zero, and callers pass a row of zeros as previous for
  // the top row, so every filter is defined at the edges.
  const int left = i >= bytesPerPixel ? row[i - bytesPerPixel] : 0;
  const int up = previous[i];
  const int upLeft = i >= bytesPerPixel ? previous[i - bytesPerPixel] : 0;
  switch (filter) {
    case 1:
      return static_cast<uint8_t>(left);
    case 2:
      return static_cast<uint8_t>(up);
    case 3:
      // The average rounds down: left 3 and up 4 predict 3.
      return static_cast<uint8_t>((left + up) / 2);
    case 4:
      return Paeth(left, up, upLeft);
    default:
      return 0;
  }
}

// libpng narrows the zlib window for small images, and then writes the
// stream's header as if the window were as small as the data.
int WindowBits(size_t dataSize) {
  // The window halves from 32 KiB while the data plus 262 bytes still fits in half of it. For 1000
  // bytes, halves of 16384, 8192, 4096 and 2048 fit and 1024 does not, leaving 11 bits. Above
  // 16384 bytes the full 15 bits stay.
  int bits = 15;
  if (dataSize <= 16384) {
    size_t half = size_t{1} << (bits - 1);
    while (dataSize + 262 <= half) {
      half >>= 1;
      --bits;
    }
  }
  // A result of 8 is raised to 9 before zlib is given it.
  return bits == 8 ? 9 : bits;
}

void NarrowStreamHeader(std::vector<uint8_t>& stream, size_t dataSize) {
  // Only streams from small data are touched, and only a zlib header with method 8 in the low
  // nibble and a window field of at most 7.
  if (dataSize > 16384 || stream.size() < 2) return;
  unsigned cmf = stream[0];
  if ((cmf & 0x0F) != 8 || (cmf & 0xF0) > 0x70) return;
  unsigned info = cmf >> 4;
  // half is half the window the header names, and the field is lowered while the data still fits
  // in that half. For 1000 bytes with an 11-bit window the field goes from 3 to 2, naming 1024
  // bytes, and stops because 1000 does not fit in 512.
  size_t half = size_t{1} << (info + 7);
  if (dataSize > half) return;
  do {
    half >>= 1;
    --info;
  } while (info > 0 && dataSize <= half);
  cmf = (cmf & 0x0F) | (info << 4);
  stream[0] = static_cast<uint8_t>(cmf);
  // The top three flag bits are kept and the five check bits recomputed, so that the two header
  // bytes, read as one big-endian number, divide by 31.
  unsigned flags = stream[1] & 0xE0u;
  flags += 0x1F - ((cmf << 8) + flags) % 0x1F;
  stream[1] = static_cast<uint8_t>(flags);
}

}  // namespace

std::vector<uint8_t> EncodePng(const Image& image) {
  const size_t bytesPerPixel = image.format == PixelFormat::Rgb ? 3 : 4;
  const size_t rowBytes = image.width * bytesPerPixel;
  std::vector<uint8_t> filtered;
  // Each row becomes one filter-type byte followed by its filtered bytes, (rowBytes + 1) * height
  // in all, which is the size WindowBits is given.
  filtered.reserve((rowBytes + 1) * image.height);
  std::vector<uint8_t> zeros(rowBytes, 0);
  // The five candidate rows are sized once and overwritten for every image row.
  std::array<std::vector<uint8_t>, 5> candidates;
  for (auto& candidate : candidates) candidate.resize(rowBytes);
  for (uint32_t y = 0; y < image.height; ++y) {
    const uint8_t* row = image.pixels.data() + y * rowBytes;
    // Filters predict from the unfiltered source rows, so previous points into image.pixels, not
    // into the filtered output.
    const uint8_t* previous = y == 0 ? zeros.data() : row - rowBytes;
    int best = 0;
    size_t bestCost = 0;
    for (int filter = 0; filter < 5; ++filter) {
      uint8_t* out = candidates[filter].data();
      for (size_t i = 0; i < rowBytes; ++i)
        out[i] = static_cast<uint8_t>(row[i] - Prediction(filter, row, previous, i, bytesPerPixel));
      const size_t cost = FilteredCost(out, rowBytes);
      // A later filter wins only when strictly better, as in libpng.
      if (filter == 0 || cost < bestCost) {
        best = filter;
        bestCost = cost;
      }
    }
    filtered.push_back(static_cast<uint8_t>(best));
    filtered.insert(filtered.end(), candidates[best].begin(), candidates[best].end());
  }

  z_stream zlib{};
  deflateInit2(&zlib, Z_DEFAULT_COMPRESSION, Z_DEFLATED, WindowBits(filtered.size()), 8, Z_FILTERED);
  // deflateBound leaves room for the whole stream, so a single Z_FINISH call finishes it, and
  // total_out trims the buffer to what was written.
  std::vector<uint8_t> stream(deflateBound(&zlib, static_cast<uLong>(filtered.size())));
  zlib.next_in = filtered.data();
  zlib.avail_in = static_cast<uInt>(filtered.size());
  zlib.next_out = stream.data();
  zlib.avail_out = static_cast<uInt>(stream.size());
  deflate(&zlib, Z_FINISH);
  stream.resize(zlib.total_out);
  deflateEnd(&zlib);
  // This must follow deflate, since it rewrites the first two bytes deflate emitted.
  NarrowStreamHeader(stream, filtered.size());

  std::vector<uint8_t> file(Signature, Signature + 8);
  // Width and height, depth 8, colour type 2 for RGB or 6 for RGBA; the compression, filter and
  // interlace bytes stay zero from the initialiser.
  uint8_t header[13] = {};
  for (int i = 0; i < 4; ++i) {
    header[i] = static_cast<uint8_t>(image.width >> (24 - 8 * i));
    header[4 + i] = static_cast<uint8_t>(image.height >> (24 - 8 * i));
  }
  header[8] = 8;
  header[9] = image.format == PixelFormat::Rgb ? 2 : 6;
  AppendChunk(file, "IHDR", header, sizeof header);
  const uint8_t perceptual = 0;
  AppendChunk(file, "sRGB", &perceptual, 1);
  // A 20000-byte stream becomes IDAT chunks of 8192, 8192 and 3616 bytes.
  for (size_t at = 0; at < stream.size(); at += IdatChunkSize)
    AppendChunk(file, "IDAT", stream.data() + at, std::min(IdatChunkSize, stream.size() - at));
  AppendChunk(file, "IEND", nullptr, 0);
  return file;
}

std::string ReadPngHeader(std::span<const uint8_t> bytes, PngHeader& header) {
  // 33 bytes cover the signature, the IHDR length and type, its 13 data bytes and its CRC. The CRC
  // is not checked here, only by the chunk walk in DecodePng.
  if (bytes.size() < 8 || std::memcmp(bytes.data(), Signature, 8) != 0) return "no PNG signature";
  if (bytes.size() < 33 || ReadBigEndian(bytes.data() + 8) != 13 ||
      std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
    return "no header chunk";
  const uint8_t* data = bytes.data() + 16;
  header.width = ReadBigEndian(data);
  header.height = ReadBigEndian(data + 4);
  header.bitDepth = data[8];
  header.colourType = data[9];
  header.interlace = data[12];
  // PNG forbids a zero dimension and caps each one at 2^31 - 1.
  if (header.width == 0 || header.height == 0 || header.width > 0x7FFFFFFF || header.height > 0x7FFFFFFF)
    return "bad image size";
  const uint8_t depth = header.bitDepth;
  bool depthFits = false;
  // Palette images stop at 8 bits, and the RGB and alpha types take only 8 or 16.
  switch (header.colourType) {
    case 0:
      depthFits = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
      break;
    case 3:
      depthFits = depth == 1 || depth == 2 || depth == 4 || depth == 8;
      break;
    case 2:
    case 4:
    case 6:
      depthFits = depth == 8 || depth == 16;
      break;
    default:
      return "unknown colour type " + std::to_string(header.colourType);
  }
  if (!depthFits) return "bit depth " + std::to_string(depth) + " does not go with its colour type";
  // Only compression and filter method 0 are accepted, and interlace 0 (none) or 1 (Adam7).
  if (data[10] != 0 || data[11] != 0 || header.interlace > 1)
    return "unknown compression, filter or interlace";
  return {};
}

namespace {

// Grey (0) and palette (3) take one sample per pixel, the palette index being that sample.
int Channels(uint8_t colourType) {
  switch (colourType) {
    case 2:
      return 3;
    case 4:
      return 2;
    case 6:
      return 4;
    default:
      return 1;
  }
}

struct Pass {
  uint32_t x0, y0, dx, dy;
};
// The seven Adam7 passes, each as first column, first row, column step and row step.
constexpr Pass Adam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                           {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

// Undoes the row filters of one pass, in place. False on an unknown filter.
bool Unfilter(uint8_t* data, uint32_t rows, size_t rowBytes, size_t bytesPerPixel) {
  // Up predictions read the previous row after it has been restored, and left predictions read
  // bytes of the current row already restored because i runs upward; this is why the work goes in
  // place and in order. data steps over each row's filter byte plus rowBytes.
  std::vector<uint8_t> zeros(rowBytes, 0);
  const uint8_t* previous = zeros.data();
  for (uint32_t y = 0; y < rows; ++y) {
    const uint8_t filter = data[0];
    uint8_t* row = data + 1;
    if (filter > 4) return false;
    for (size_t i = 0; i < rowBytes; ++i)
      row[i] = static_cast<uint8_t>(row[i] + Prediction(filter, row, previous, i, bytesPerPixel));
    previous = row;
    data += rowBytes + 1;
  }
  return true;
}

}  // namespace

std::string DecodePng(std::span<const uint8_t> bytes, PixelFormat format, Image& image) {
  PngHeader header;
  if (std::string wrong = ReadPngHeader(bytes, header); !wrong.empty()) return wrong;
  const int channels = Channels(header.colourType);
  const size_t bitsPerPixel = static_cast<size_t>(channels) * header.bitDepth;
  // Pixels under a byte still count as one byte for filtering: 1-bit grey gives 1, and 16-bit RGBA
  // gives 8.
  const size_t bytesPerPixel = std::max<size_t>(1, bitsPerPixel / 8);
  const size_t outChannels = format == PixelFormat::Rgb ? 3 : 4;
  // 8 bytes a pixel is the widest form (16-bit RGBA), so at most 2^27 pixels pass, for instance
  // 16384 x 8192.
  if (uint64_t{header.width} * header.height * 8 > LargestImageBytes) return "image too large";

  // The chunks: the palette, transparency and the compressed data.
  std::vector<uint8_t> compressed;
  std::array<std::array<uint8_t, 4>, 256> palette{};
  size_t paletteSize = 0;
  // Every entry starts as opaque black. PLTE fills the first paletteSize entries, and a palette
  // tRNS overwrites the alpha of as many entries as it has bytes.
  for (auto& entry : palette) entry = {0, 0, 0, 255};
  bool keyed = false;
  uint16_t key[3] = {};
  bool ended = false;
  // The walk starts right after the signature, so IHDR is checksummed too. It stops once fewer
  // bytes remain than the 12 that frame a chunk, and then no IEND has been seen.
  for (size_t at = 8; at + 12 <= bytes.size();) {
    const uint32_t length = ReadBigEndian(bytes.data() + at);
    // The length is compared with what is left rather than added to at, so a length near 2^32
    // cannot overflow the sum.
    if (length > bytes.size() - at - 12) return "a chunk runs past the end of the file";
    const uint8_t* type = bytes.data() + at + 4;
    const uint8_t* data = type + 4;
    if (ReadBigEndian(data + length) != static_cast<uint32_t>(crc32(0, type, length + 4)))
      return "a chunk's checksum does not match";
    if (std::memcmp(type, "PLTE", 4) == 0) {
      if (length % 3 != 0 || length > 768) return "bad palette";
      paletteSize = length / 3;
      for (size_t i = 0; i < paletteSize; ++i)
        palette[i] = {data[3 * i], data[3 * i + 1], data[3 * i + 2], 255};
    } else if (std::memcmp(type, "tRNS", 4) == 0) {
      if (header.colourType == 3) {
        for (size_t i = 0; i < length && i < 256; ++i) palette[i][3] = data[i];
      } else if ((header.colourType == 0 && length >= 2) || (header.colourType == 2 && length >= 6)) {
        keyed = true;
        for (int c = 0; c < (header.colourType == 0 ? 1 : 3); ++c)
          key[c] = static_cast<uint16_t>((data[2 * c] << 8) | data[2 * c + 1]);
      }
    } else if (std::memcmp(type, "IDAT", 4) == 0) {
      // The data of all IDAT chunks joins into one zlib stream, in file order.
      compressed.insert(compressed.end(), data, data + length);
    } else if (std::memcmp(type, "IEND", 4) == 0) {
      ended = true;
      break;
    } else if ((type[0] & 0x20) == 0 && std::memcmp(type, "IHDR", 4) != 0) {
      return "unknown critical chunk " + std::string(reinterpret_cast<const char*>(type), 4);
    }
    at += 12 + size_t{length};
  }
  if (!ended) return "the file ends before its IEND chunk";
  if (header.colourType == 3 && paletteSize == 0) return "a palette image without a palette";

  // Sizes of the passes (one pass when not interlaced).
  const int passes = header.interlace ? 7 : 1;
  size_t rawSize = 0;
  uint32_t passWidth[7] = {}, passHeight[7] = {};
  for (int p = 0; p < passes; ++p) {
    const Pass pass = header.interlace ? Adam7[p] : Pass{0, 0, 1, 1};
    // Pass width is the ceiling of (width - x0) / dx. Width 10 in the second pass (x0 4, step 8)
    // gives 1, and width 3 gives 0; an empty pass holds no bytes, not even filter bytes.
    passWidth[p] = header.width > pass.x0 ? (header.width - pass.x0 + pass.dx - 1) / pass.dx : 0;
    passHeight[p] = header.height > pass.y0 ? (header.height - pass.y0 + pass.dy - 1) / pass.dy : 0;
    if (passWidth[p] == 0 || passHeight[p] == 0) continue;
    rawSize += ((passWidth[p] * bitsPerPixel + 7) / 8 + 1) * passHeight[p];
  }
  std::vector<uint8_t> raw(rawSize + 1);
  z_stream zlib{};
  if (inflateInit(&zlib) != Z_OK) return "zlib cannot start";
  zlib.next_in = compressed.data();
  zlib.avail_in = static_cast<uInt>(compressed.size());
  zlib.next_out = raw.data();
  zlib.avail_out = static_cast<uInt>(raw.size());
  const int status = inflate(&zlib, Z_FINISH);
  const size_t produced = zlib.total_out;
  inflateEnd(&zlib);
  // With Z_FINISH, Z_BUF_ERROR means the output filled or the input ran out. Both are accepted
  // when every expected byte arrived, so the byte count alone decides.
  if ((status != Z_STREAM_END && status != Z_BUF_ERROR) || produced < rawSize)
    return "the image data is damaged or cut short";

  image.width = header.width;
  image.height = header.height;
  image.format = format;
  // The output is zeroed first, and each pass then writes its pixels to their own places.
  image.pixels.assign(size_t{header.width} * header.height * outChannels, 0);
  const int depth = header.bitDepth;
  // 255 at 8 bits, 3 at 2 bits.
  const uint32_t maxSample = (1u << depth) - 1;
  uint8_t* data = raw.data();
  for (int p = 0; p < passes; ++p) {
    if (passWidth[p] == 0 || passHeight[p] == 0) continue;
    const Pass pass = header.interlace ? Adam7[p] : Pass{0, 0, 1, 1};
    const size_t rowBytes = (passWidth[p] * bitsPerPixel + 7) / 8;
    if (!Unfilter(data, passHeight[p], rowBytes, bytesPerPixel)) return "unknown row filter";
    for (uint32_t py = 0; py < passHeight[p]; ++py) {
      const uint8_t* row = data + py * (rowBytes + 1) + 1;
      for (uint32_t px = 0; px < passWidth[p]; ++px) {
        uint32_t samples[4] = {};
        for (int c = 0; c < channels; ++c) {
          const size_t index = size_t{px} * channels + c;
          if (depth == 16) {
            samples[c] = (uint32_t{row[2 * index]} << 8) | row[2 * index + 1];
          } else if (depth == 8) {
            samples[c] = row[index];
          } else {
            const size_t bit = index * depth;
            // Samples below 8 bits are packed from the high bits: at depth 2, sample index 5
            // starts at bit 10, so byte 1 is shifted right by 4 and masked.
            samples[c] = (row[bit / 8] >> (8 - depth - bit % 8)) & maxSample;
          }
        }
        bool transparent = false;
        if (keyed) {
          transparent = header.colourType == 0
                            ? samples[0] == key[0]
                            : samples[0] == key[0] && samples[1] == key[1] && samples[2] == key[2];
        }
        // To 8 bits a sample, libpng's rounding of 16-bit samples.
        const auto eight = [&](uint32_t sample) -> uint32_t {
          // 65535 gives 255 and 0 gives 0. Smaller depths scale by maxSample, so 2-bit sample 1
          // becomes 85 and 8-bit samples stay as they are.
          if (depth == 16) return (sample * 255 + 32895) >> 16;
          return sample * 255 / maxSample;
        };
        uint32_t rgba[4] = {0, 0, 0, 255};
        switch (header.colourType) {
          case 0:
            rgba[0] = rgba[1] = rgba[2] = eight(samples[0]);
            break;
          case 2:
            for (int c = 0; c < 3; ++c) rgba[c] = eight(samples[c]);
            break;
          case 3: {
            // Indices are checked against the PLTE size, not the 256-entry array.
            if (samples[0] >= paletteSize) return "a pixel names a colour beyond the palette";
            for (int c = 0; c < 4; ++c) rgba[c] = palette[samples[0]][static_cast<size_t>(c)];
            break;
          }
          case 4:
            rgba[0] = rgba[1] = rgba[2] = eight(samples[0]);
            rgba[3] = eight(samples[1]);
            break;
          default:
            for (int c = 0; c < 4; ++c) rgba[c] = eight(samples[c]);
            break;
        }
        // keyed is only set for grey and RGB images, so palette and alpha images take their
        // transparency from their own data.
        if (transparent) rgba[3] = 0;
        const uint32_t x = pass.x0 + px * pass.dx;
        const uint32_t y = pass.y0 + py * pass.dy;
        uint8_t* out = image.pixels.data() + (size_t{y} * header.width + x) * outChannels;
        if (outChannels == 4) {
          for (int c = 0; c < 4; ++c) out[c] = static_cast<uint8_t>(rgba[c]);
        } else {
          // Premultiplying with rounding lays the pixel over black: red 200 at alpha 128 gives
          // (25600 + 127) / 255 = 100.
          for (int c = 0; c < 3; ++c) out[c] = static_cast<uint8_t>((rgba[c] * rgba[3] + 127) / 255);
        }
      }
    }
    // The next pass's rows follow straight after this pass's filtered rows in raw.
    data += (rowBytes + 1) * passHeight[p];
  }
  return {};
}

}  // namespace washi::png
