#include <algorithm>
#include <utility>

#include "renderer/renderer.h"

namespace washi {

void ResetLayers(Renderer& renderer, int32_t count) {
  const int32_t layers = std::min<int32_t>(count, PictureLayerCount);
  for (int32_t i = 0; i < layers; ++i) {
    PictureLayer& layer = renderer.Layers[i];
    layer.Slot = static_cast<uint8_t>(2 * i);
    layer.PrevSlot = static_cast<uint8_t>(2 * i + 1);
    layer.Alpha = 255;
    layer.Shown = 0;
    layer.PrevShown = 0;
  }
}

void ShowPicture(Renderer& renderer, uint8_t layerNumber, Position record, uint16_t x, uint16_t y,
                 uint8_t fadeStep) {
  if (layerNumber >= PictureLayerCount) return;
  PictureLayer& layer = renderer.Layers[layerNumber];
  std::swap(layer.Slot, layer.PrevSlot);
  layer.PrevShown = layer.Shown;
  layer.Shown = -1;
  layer.PrevAlpha = layer.Alpha;
  layer.Alpha = 0;
  layer.FadeStep = fadeStep;
  layer.PrevX = layer.X;
  layer.PrevY = layer.Y;
  layer.X = x;
  layer.Y = y;
  LoadPicture(renderer, layer.Slot, record);
}

namespace {

struct Strengths {
  uint8_t Alpha = 0;
  uint8_t PrevAlpha = 0;
};

// A layer's two strengths one frame on.
Strengths NextStrengths(const PictureLayer& layer, int index, uint8_t layerAlphaLimit) {
  Strengths next;
  // Layer 0 may rise to full strength; the layers above it are held at the
  // scene's limit, and one standing above the limit drops to it at once.
  const int ceiling = index == 0 ? 255 : layerAlphaLimit;
  const int raised = layer.Alpha + layer.FadeStep;
  next.Alpha = static_cast<uint8_t>(raised > ceiling ? ceiling : raised);
  // Layer 3 shows at full strength at once; only its previous picture fades.
  if (index == PictureLayerCount - 1) next.Alpha = 255;
  const int lowered = layer.PrevAlpha - layer.FadeStep;
  next.PrevAlpha = static_cast<uint8_t>(lowered < 0 ? 0 : lowered);
  return next;
}

}  // namespace

bool LayerFadesAtRest(const Renderer& renderer, uint8_t layerAlphaLimit) {
  for (int i = 0; i < PictureLayerCount; ++i) {
    const PictureLayer& layer = renderer.Layers[i];
    const Strengths next = NextStrengths(layer, i, layerAlphaLimit);
    if (next.Alpha != layer.Alpha || next.PrevAlpha != layer.PrevAlpha) return false;
  }
  return true;
}

void AdvanceLayerFades(Renderer& renderer, uint8_t layerAlphaLimit) {
  for (int i = 0; i < PictureLayerCount; ++i) {
    PictureLayer& layer = renderer.Layers[i];
    const Strengths next = NextStrengths(layer, i, layerAlphaLimit);
    layer.Alpha = next.Alpha;
    layer.PrevAlpha = next.PrevAlpha;
  }
}

bool SlotInUse(const RendererState& state, uint8_t slot) {
  // Only ShowPicture makes a layer show a slot, and it loads the slot first;
  // the slot it leaves stays drawn only while it fades out.
  for (const PictureLayer& layer : state.Layers) {
    if (layer.Shown != 0 && layer.Slot == slot) return true;
    if (layer.PrevShown != 0 && layer.PrevSlot == slot) return true;
  }
  return false;
}

}  // namespace washi
