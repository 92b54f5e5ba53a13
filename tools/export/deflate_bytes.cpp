/*
 * Compresses a whole buffer in one zlib call, either as bare deflate data for a zip entry or with
 * the gzip wrapper for a .tar.gz, and computes the CRC-32 that a zip entry records beside its
 * data.
 */
#include "tools/export/deflate_bytes.h"

#include <zlib.h>

#include <stdexcept>
#include <string>

namespace washi::exporting {

// The output buffer is sized by deflateBound for the whole input, so a single deflate call with
// Z_FINISH has to reach Z_STREAM_END; any other result is thrown after the stream's memory is
// freed.
std::vector<uint8_t> DeflateBytes(std::span<const uint8_t> bytes, DeflateWrapping wrapping) {
  z_stream stream{};
  // Window bits: negative for raw data, 16 added for the gzip wrapper.
  const int windowBits = wrapping == DeflateWrapping::Raw ? -MAX_WBITS : MAX_WBITS + 16;
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::runtime_error("cannot start zlib's compressor");
  }
  std::vector<uint8_t> out(deflateBound(&stream, static_cast<uLong>(bytes.size())));
  stream.next_in = const_cast<Bytef*>(bytes.data());
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = deflate(&stream, Z_FINISH);
  // Read before deflateEnd, which frees the stream's state.
  const uLong written = stream.total_out;
  deflateEnd(&stream);
  if (result != Z_STREAM_END)
    throw std::runtime_error("zlib could not compress: status " + std::to_string(result));
  out.resize(written);
  return out;
}

uint32_t Crc32(std::span<const uint8_t> bytes) {
  // crc32(0, nullptr, 0) yields zlib's starting value, so the result is the plain CRC-32 of the
  // bytes.
  return static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), bytes.data(), static_cast<uInt>(bytes.size())));
}

}  // namespace washi::exporting
