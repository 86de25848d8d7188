#pragma once
// The render service's frame work (step 6 of the frame):
//   1. visibility: every active, enabled Renderer is tested against the view
//      volume of every active, enabled Camera whose culling mask has the
//      renderer's layer. A renderer that starts being seen by any camera
//      sends `becameVisible`, one that no camera sees any more (or that was
//      switched off) `becameInvisible`, to the active, enabled components of
//      its object.
//   2. image effects, when the device supports them: `postProcess` on the
//      active, enabled components of the main camera's object that have it,
//      in component order, chained: the first reads the camera's image, each
//      next one what the previous drew, the last draws to the screen.
// `blit` records each draw, so tests and tools can read what an effect did.

#include <span>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/math/vec2.h"
#include "engine/render/camera.h"
#include "engine/render/render_texture.h"

namespace eng {

class Renderer;
class Camera;

struct BlitRecord {
  std::string source;
  std::string destination;
  bool throughMaterial = false;
  Material material;  // a copy: the caller's may be gone by the time it is read
};

class RenderService : public EngineService {
 public:
  static constexpr int kDefaultScreenWidth = 1280;
  static constexpr int kDefaultScreenHeight = 720;

  // Pixels. A size below 1 is refused with a log line.
  void setScreenSize(int width, int height);
  int screenWidth() const { return width_; }
  int screenHeight() const { return height_; }

  // Whether the device runs full-screen effects (true by default).
  void setImageEffectsSupported(bool on) { effectsSupported_ = on; }
  bool imageEffectsSupported() const { return effectsSupported_; }

  // Draws `source` into `destination`, through `material` or as a copy.
  void blit(const RenderTexture& source, RenderTexture& destination, const Material& material);
  void blit(const RenderTexture& source, RenderTexture& destination);
  // The draws since the start of the last render phase (valid until the next
  // draw or render phase).
  std::span<const BlitRecord> blits() const { return {blits_.data(), blitCount_}; }

  void renderPhase() override;
  void reset() override;
  void componentLiveChanged(Component& c, bool live) override;
  void componentRemoved(Component& c) override;

 private:
  void updateVisibility();
  void runImageEffects();
  // The live renderers and cameras, kept as their hooks start and stop; the
  // ones live before the service came are added at its first pass.
  void seedLists();
  template <class T>
  static void setListed(std::vector<T*>& list, T& item, bool on);
  void sortInSceneOrder(std::vector<Ref<Renderer>>& v);

  int width_ = kDefaultScreenWidth;
  int height_ = kDefaultScreenHeight;
  bool effectsSupported_ = true;
  BlitRecord& nextBlit(const RenderTexture& source, RenderTexture& destination);
  std::vector<BlitRecord> blits_;  // the first blitCount_ are this frame's
  size_t blitCount_ = 0;
  std::vector<Ref<Component>> effects_;  // the image effects being run
  // The renderers whose visible flag is on (any order).
  std::vector<Ref<Renderer>> visible_;
  // The pass's views and changes, kept to spare allocations.
  struct View {
    const Camera* camera;
    Frustum frustum;
  };
  std::vector<View> views_;
  std::vector<Ref<Renderer>> came_, left_;
  std::vector<Camera*> cameras_;
  std::vector<Renderer*> renderers_;
  bool seeded_ = false;
  bool camerasSorted_ = true;
  uint64_t pass_ = 0;
  RenderTexture cameraImage_{"CameraImage", kDefaultScreenWidth, kDefaultScreenHeight};
  RenderTexture screen_{"Screen", kDefaultScreenWidth, kDefaultScreenHeight};
  RenderTexture between_[2] = {{"EffectBuffer0", kDefaultScreenWidth, kDefaultScreenHeight},
                               {"EffectBuffer1", kDefaultScreenWidth, kDefaultScreenHeight}};
};

// Adds the render service to `e` (once) and returns it.
RenderService& installRender(Engine& e);

// The installed service's screen size, or the default one.
Vec2 screenSize();

// Draws through the current engine's render service (what an effect's
// `postProcess` calls).
void blit(const RenderTexture& source, RenderTexture& destination, const Material& material);
void blit(const RenderTexture& source, RenderTexture& destination);

}  // namespace eng
