/*
 * Binds the engine to its host; other fields take their in-class values.
 */
#include "engine/engine.h"

namespace washi {

Engine::Engine(Host& engineHost) : host(engineHost) {}

}  // namespace washi
