#pragma once

// The scene renderer: draws every frame afresh into a frame buffer the caller
// owns. State lives in one plain struct so that each engine instance (the
// player, the headless runner, every test) has a renderer of its own.

#include <cstdint>

#include "format/limits.h"
#include "format/page.h"
#include "format/picture_record.h"
#include "renderer/scene_memory.h"

namespace washi {

// Layer i works with slots 2i and 2i + 1, exchanging them as pictures change.
inline constexpr int PictureSlotCount = 2 * PictureLayerCount;

struct GlyphRun {
  Position Bitmap = NoPosition;  // the ink part: a glyph record from its fourth byte on
  uint16_t X = 0;
  uint16_t Y = 0;
  int16_t Fade = 0;  // 0..16 strength; negative: frames of delay
  uint8_t Group = 0;

  bool operator==(const GlyphRun&) const = default;
};

// Where a picture slot's picture was loaded from: the record's place in the
// block buffer and the block that stood there. A slot that was never loaded
// has no record.
struct PictureSource {
  BlockFingerprint Block;
  Position Record = NoPosition;

  bool operator==(const PictureSource&) const = default;
};

struct PictureSlot {
  uint8_t Runs[PictureRunBytes];  // zero at first: see Renderer's operator new
  int16_t Width = 0;
  int16_t Height = 0;
  uint8_t Palette[PictureColourCount][3] = {};  // ink taken from blue, green, red
  // Counts the pictures loaded here. DrawLayers keeps what it drew while
  // nothing it depends on changes, and learns of new run codes only from this
  // count: code that writes Runs other than through LoadPicture counts it too.
  uint32_t Loads = 0;
};

struct PictureLayer {
  uint8_t Slot = 0;
  uint16_t PrevX = 0;
  uint16_t PrevY = 0;
  uint8_t PrevSlot = 0;
  uint16_t X = 0;
  uint16_t Y = 0;
  uint8_t Alpha = 0;
  uint8_t FadeStep = 0;
  uint8_t PrevAlpha = 0;
  int16_t Shown = 0;      // 16-bit boolean: -1 true, 0 false
  int16_t PrevShown = 0;  // 16-bit boolean
};

// One picture as DrawLayers draws it, with everything its pixels depend on
// apart from the frame beneath.
struct LayerDraw {
  uint8_t Slot = 0;
  uint8_t Alpha = 0;
  uint16_t X = 0;
  uint16_t Y = 0;
  uint32_t Loads = 0;
  int16_t Width = 0;
  int16_t Height = 0;
  uint8_t Palette[PictureColourCount][3] = {};

  bool operator==(const LayerDraw&) const = default;
};

// DrawLayers' scratch space. A page whose pictures stand still would decode
// every run of every picture on every frame; instead, once the same pictures
// have been drawn twice running, what they take from each byte of the page is
// summed here (saturating, which takes the same from every byte as taking
// the pictures one by one) and later frames take it in one pass.
struct LayerCanvas {
  LayerDraw Drawn[2 * PictureLayerCount] = {};
  uint8_t DrawnCount = 0;
  bool Summed = false;  // Amounts holds the sum for Drawn
  // The part of the page that Amounts covers.
  uint16_t Left = 0;
  uint16_t Top = 0;
  uint16_t Right = 0;
  uint16_t Bottom = 0;
  // Page-sized, top row first; left unset (and so untouched by a page
  // without pictures), as only the covered part is ever read, once written.
  uint8_t Amounts[PageWidth * PageHeight * 3];
};

// Everything the last DrawFrame drew depends on, apart from the bytes of
// scene memory, whose writes it counts.
struct DrawnFrame {
  bool Known = false;  // false: the next DrawFrame draws the whole frame
  const uint8_t* Row0 = nullptr;
  int32_t Stride = 0;
  const SceneMemory* Memory = nullptr;
  uint32_t MemoryWrites = 0;
  uint32_t PaperLoads = 0;
  LayerDraw Layers[2 * PictureLayerCount] = {};
  uint8_t LayerCount = 0;
  GlyphRun Runs[GlyphRunCapacity] = {};
  uint16_t RunCount = 0;
  bool CaretShown = false;
  uint16_t CaretX = 0;
  uint16_t CaretY = 0;
};

// What the renderer shows of a page apart from the pictures' pixels: the
// glyph runs, the caret and the layers. What a resume point keeps of the
// renderer; the slots' pictures come back by loading them again.
struct RendererState {
  GlyphRun GlyphRunList[GlyphRunCapacity] = {};
  uint8_t RunCount = 0;  // wraps: the 256th run leaves it at 0
  static_assert(GlyphRunCapacity == 256, "RunCount counts the list in a byte");
  uint8_t HoverGroup = 0;
  uint16_t CaretX = 0;
  uint16_t CaretY = 0;
  uint16_t FrameCounter = 0;
  PictureLayer Layers[PictureLayerCount] = {};
};

struct Renderer : RendererState {
  // Frame buffer view (see AttachFrameBuffer).
  uint8_t* Row0 = nullptr;
  int32_t Stride = 0;  // in pixels, +640 or -640

  // Grey paper, one byte a pixel, as it is drawn: the built-in texture,
  // lightened once when the renderer is made (see LoadPaperTexture).
  uint8_t PaperLayer[PageWidth * PageHeight];
  uint32_t PaperLoads = 0;  // counts LoadPaperTexture calls

  // Not value-initialized, which would zero every slot's codes at once.
  PictureSlot Slots[PictureSlotCount];
  // Where each slot's picture came from (kept apart from the slots, which
  // start as zero without being written).
  PictureSource SlotSources[PictureSlotCount];

  // Where glyph bitmaps and picture records are read from.
  const SceneMemory* Memory = nullptr;

  // Changes no byte that is drawn, only how fast: the Draw functions keep it.
  mutable LayerCanvas Canvas;

  // Kept by DrawFrame (see there).
  DrawnFrame Drawn;
  // The rows, from ChangedTop up to ChangedBottom, that the last DrawFrame
  // drew; the rest of the frame is as the one before left it.
  uint16_t ChangedTop = 0;
  uint16_t ChangedBottom = 0;

  explicit Renderer(const SceneMemory* memory);
  // A renderer lives on the heap, in zeroed memory (its picture slots' codes
  // start as zero without being written), on its own or as part of an engine.
  static void* operator new(std::size_t bytes) { return AllocateZeroed(bytes); }
  static void operator delete(void* memory) noexcept { FreeZeroed(memory); }
};

// A frame is advanced, then drawn: AdvanceLayerFades and AdvanceGlyphFades
// move the fades (and the caret's blink) on by one frame; the Draw functions
// change nothing but the frame buffer, so drawing twice draws the same frame.

// The built-in paper texture (640 x 352 grey values, before lightening).
void GeneratePaperTexture(uint8_t* out);
// Replaces the paper with `texture` (640 x 352 grey values in the stored,
// dark form of the built-in one) and lightens it as the built-in one was.
void LoadPaperTexture(Renderer& renderer, const uint8_t* texture);

// Frame buffer and paper. Drawing needs an attached frame buffer; before it
// the Draw functions draw nothing.
void AttachFrameBuffer(Renderer& renderer, uint8_t* row0, int32_t direction);
void DrawPaper(const Renderer& renderer);

// Glyph runs and caret.
void ClearGlyphRuns(Renderer& renderer);
void AddGlyphRun(Renderer& renderer, uint16_t x, uint16_t y, int16_t fade, Position bitmap, uint8_t group);
void SetHoverGroup(Renderer& renderer, uint8_t group);
void SetCaret(Renderer& renderer, uint16_t x, uint16_t y);
void AdvanceGlyphFades(Renderer& renderer);
void DrawGlyphRuns(const Renderer& renderer);

// A page at rest. A caller that leaves out frames which would change nothing
// (a settled page waiting for a click) asks these first, and counts the
// frames it left out afterwards.
inline constexpr uint32_t FramesUnbounded = 0xFFFFFFFF;
// True when the next AdvanceGlyphFades, with `hoverGroup` set, would leave every
// run's Fade as it is.
bool GlyphFadesAtRest(const Renderer& renderer, uint8_t hoverGroup);
// How many more AdvanceGlyphFades calls would show the caret as the last one did:
// 0 when the next one blinks it, FramesUnbounded with no caret.
uint32_t FramesBeforeCaretBlinks(const Renderer& renderer);
// True when the next AdvanceLayerFades would leave every layer's strengths as they are.
bool LayerFadesAtRest(const Renderer& renderer, uint8_t layerAlphaLimit);
// What `frames` left-out frames at rest would have changed: the frame counter.
void PassFramesAtRest(Renderer& renderer, uint32_t frames);

// The whole frame: the paper, the layers and the glyph runs, byte for byte as
// DrawPaper, DrawLayers and DrawGlyphRuns draw it. Only the rows where it
// differs from the frame the last DrawFrame drew are drawn again (see
// ChangedTop), so the frame buffer must hold that frame still, unless
// ForgetDrawnFrame was called since; it may hold something else only in
// places that its owner overwrites after every frame.
void DrawFrame(Renderer& renderer);
void ForgetDrawnFrame(Renderer& renderer);

// Picture slots and layers.
// Copies the picture record at `record` into slot `slot` and notes where it
// came from (the block the scene memory holds now).
void LoadPicture(Renderer& renderer, uint8_t slot, Position record);
void DrawPicture(const Renderer& renderer, uint8_t slot, uint16_t x, uint16_t y, uint8_t alpha);
void ResetLayers(Renderer& renderer, int32_t count);
// Cross-fades layer `layer` to the picture at `record`: the current picture
// becomes the previous one and fades out from where it stands while the new
// one rises from nothing in the layer's other slot, `fadeStep` a frame. A
// layer past the last is ignored.
void ShowPicture(Renderer& renderer, uint8_t layer, Position record, uint16_t x, uint16_t y,
                 uint8_t fadeStep);
void AdvanceLayerFades(Renderer& renderer, uint8_t layerAlphaLimit);
// True when slot `slot` may still be drawn without being loaded again: a
// layer shows it, or fades it out.
bool SlotInUse(const RendererState& state, uint8_t slot);
void DrawLayers(const Renderer& renderer);

}  // namespace washi
