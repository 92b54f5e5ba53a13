/*
 * Tests BuildSaveFileImage, which lays out a 16384-byte save that begins as an icon file for one
 * 32 by 32, 8-bit picture and holds the memo store from offset 8192. It also tests
 * ExtractMemoData, which copies the store back out. Header fields are read little-endian at fixed
 * offsets. Decode turns the palette, bottom-up pixel rows and mask bits back into a picture whose
 * shape and colours are checked. Files too short for the store must be refused and leave it
 * untouched.
 */
#include "format/save_file_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace washi {
namespace {

uint32_t LittleEndianAt(const SaveFileImage& image, uint32_t offset, int width) {
  uint32_t value = 0;
  // Bytes are gathered from the highest address down, so the lowest one ends least significant.
  // For example, bytes 1, 0 at offset 2 give 1.
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | image[offset + i];
  return value;
}

void FillPattern(uint8_t (&data)[MemoStoreSize]) {
  // 37 is odd, so any 256 consecutive bytes hold every value once, and a shifted copy would not
  // match.
  for (uint32_t i = 0; i < MemoStoreSize; ++i) data[i] = static_cast<uint8_t>((i * 37 + 11) & 0xFF);
}

TEST(SaveFileFormat, IconHeadersAreThoseOfOne32By32EightBitImage) {
  uint8_t data[MemoStoreSize];
  FillPattern(data);
  const SaveFileImage image = BuildSaveFileImage(data);
  struct Field {
    uint32_t offset;
    int width;
    uint32_t expected;
    const char* what;
  };
  // 2216 is 40 info-header bytes, plus 1024 palette bytes (256 entries of four), plus 1024 pixel
  // bytes, plus 128 mask bytes (32 rows of 4). 1152 counts the pixel and mask bytes. The height is
  // doubled for the colour and mask rows.
  const Field fields[] = {
      {0, 2, 0, "reserved"},
      {2, 2, 1, "icon type"},
      {4, 2, 1, "image count"},
      {6, 1, 32, "width"},
      {7, 1, 32, "height"},
      {8, 1, 0, "colour count"},
      {9, 1, 0, "reserved byte"},
      {10, 2, 0, "planes"},
      {12, 2, 0, "bits per pixel"},
      {14, 4, 2216, "image size"},
      {18, 4, 22, "image offset"},
      {22, 4, 40, "info header size"},
      {26, 4, 32, "bitmap width"},
      {30, 4, 64, "bitmap height, colour and mask rows"},
      {34, 2, 1, "bitmap planes"},
      {36, 2, 8, "bitmap bits per pixel"},
      {38, 4, 0, "compression"},
      {42, 4, 1152, "bitmap image size"},
      {46, 4, 0, "horizontal resolution"},
      {50, 4, 0, "vertical resolution"},
      {54, 4, 256, "colours used"},
      {58, 4, 0, "important colours"},
  };
  for (const Field& field : fields) {
    EXPECT_EQ(LittleEndianAt(image, field.offset, field.width), field.expected)
        << field.what << " at " << field.offset;
  }
  // The directory's size and offset must describe exactly the parts that follow.
  EXPECT_EQ(22u + 2216u, IconEnd);
  // The pixels are 32 rows of one byte per pixel, 1024 bytes.
  EXPECT_EQ(IconPixelsOffset + 1024u, IconMaskOffset);
}

struct IconPicture {
  uint8_t colour[32][32];  // palette index, top row first
  // This is true where the pixel's mask bit is set.
  bool transparent[32][32];
  uint8_t blue[256], green[256], red[256];
};

IconPicture Decode(const SaveFileImage& image) {
  IconPicture picture{};
  for (int i = 0; i < 256; ++i) {
    // Each palette entry is four bytes in blue, green, red order, and the fourth is not read.
    picture.blue[i] = image[IconPaletteOffset + 4 * i];
    picture.green[i] = image[IconPaletteOffset + 4 * i + 1];
    picture.red[i] = image[IconPaletteOffset + 4 * i + 2];
  }
  for (int row = 0; row < 32; ++row) {
    // Rows are stored bottom-up, so row 0 is the last stored row.
    const int stored = 31 - row;
    for (int column = 0; column < 32; ++column) {
      picture.colour[row][column] = image[IconPixelsOffset + stored * 32 + column];
      // Each mask row is 4 bytes, with the leftmost pixel in a byte's top bit. For example, column
      // 9 is byte 1, bit 0x40.
      const uint8_t maskByte = image[IconMaskOffset + stored * 4 + column / 8];
      picture.transparent[row][column] = (maskByte & (0x80 >> (column % 8))) != 0;
    }
  }
  return picture;
}

TEST(SaveFileFormat, PictureIsAnOutlinedPaleGreenArrowWithAWhiteMarkAtItsLowerRight) {
  // The store is all zero, so the picture cannot come from memo data.
  uint8_t data[MemoStoreSize] = {};
  const IconPicture picture = Decode(BuildSaveFileImage(data));

  int paleGreen = 0, teal = 0, white = 0, transparent = 0;
  for (int row = 0; row < 32; ++row) {
    for (int column = 0; column < 32; ++column) {
      const uint8_t index = picture.colour[row][column];
      const int r = picture.red[index], g = picture.green[index], b = picture.blue[index];
      if (picture.transparent[row][column]) {
        // Under the mask the colour must be black, or the screen would show tinted.
        EXPECT_EQ(r + g + b, 0) << "transparent pixel " << column << "," << row;
        ++transparent;
        continue;
      }
      if (r == 255 && g == 255 && b == 255) {
        ++white;
        EXPECT_GE(column, 16) << "white mark pixel " << column << "," << row;
        EXPECT_GE(row, 16) << "white mark pixel " << column << "," << row;
      } else if (g > 200 && g > r && g > b && r > 128) {
        ++paleGreen;
        // The arrow body is outlined all round: no body pixel touches the ground.
        for (int dy = -1; dy <= 1; ++dy) {
          for (int dx = -1; dx <= 1; ++dx) {
            const int y = row + dy, x = column + dx;
            // A body pixel at the edge would have neighbours outside the picture, so it fails here
            // instead of reading out of bounds.
            ASSERT_TRUE(y >= 0 && x >= 0 && y < 32 && x < 32)
                << "arrow touches the edge at " << column << "," << row;
            EXPECT_FALSE(picture.transparent[y][x])
                << "arrow pixel " << column << "," << row << " not outlined";
          }
        }
      } else if (g < 128 && b < 128 && r < g / 2 && g > 40) {
        ++teal;
      } else {
        ADD_FAILURE() << "unexpected colour " << r << "," << g << "," << b << " at " << column << "," << row;
      }
    }
  }
  EXPECT_GT(paleGreen, 60);
  EXPECT_GT(teal, 40);
  EXPECT_GT(white, 10);
  // More than half of the 1024 pixels must be ground.
  EXPECT_GT(transparent, 32 * 32 / 2);
  // The pointer's tip is at the top left; the corners away from it are ground.
  EXPECT_FALSE(picture.transparent[2][2]);
  EXPECT_TRUE(picture.transparent[0][31]);
  EXPECT_TRUE(picture.transparent[31][0]);
}

TEST(SaveFileFormat, MemoDataSitsAtOffset8192AndComesBackWhole) {
  uint8_t data[MemoStoreSize];
  FillPattern(data);
  const SaveFileImage image = BuildSaveFileImage(data);
  ASSERT_EQ(image.size(), 16384u);
  EXPECT_TRUE(std::equal(std::begin(data), std::end(data), image.begin() + 8192));

  uint8_t back[MemoStoreSize] = {};
  ASSERT_TRUE(ExtractMemoData(image, back));
  EXPECT_TRUE(std::equal(std::begin(data), std::end(data), std::begin(back)));
}

TEST(SaveFileFormat, FilesTooShortToHoldTheMemoDataAreRefusedWithoutReadingPastTheirEnd) {
  struct Case {
    size_t size;
    bool accepted;
  };
  // The store spans offsets 8192 up to 12800, 4608 bytes, so 12800 is the shortest file accepted
  // and 12799 is refused.
  const Case cases[] = {{0, false},    {2238, false}, {8192, false}, {12799, false},
                        {12800, true}, {16384, true}, {20000, true}};
  for (const Case& test : cases) {
    // Exactly the file's bytes on the heap, so a read past them trips the sanitizer.
    std::vector<uint8_t> file(test.size);
    for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i % 251);
    uint8_t data[MemoStoreSize];
    std::fill(std::begin(data), std::end(data), 0xEE);
    EXPECT_EQ(ExtractMemoData(file, data), test.accepted) << test.size << " bytes";
    if (test.accepted) {
      // Byte i holds i % 251, so the store's first and last bytes show that the copy runs from
      // offset 8192 through 12799.
      EXPECT_EQ(data[0], static_cast<uint8_t>(8192 % 251)) << test.size << " bytes";
      EXPECT_EQ(data[MemoStoreSize - 1], static_cast<uint8_t>((12800 - 1) % 251)) << test.size << " bytes";
    } else {
      EXPECT_TRUE(std::all_of(std::begin(data), std::end(data), [](uint8_t b) { return b == 0xEE; }))
          << "a refused file changed the store, " << test.size << " bytes";
    }
  }
}

}  // namespace
}  // namespace washi
