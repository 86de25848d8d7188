#include "engine/render/render_service.h"

#include <algorithm>

#include "engine/core/assert.h"
#include "engine/core/report.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/scene/live_components.h"

namespace eng {

void RenderService::setScreenSize(int width, int height) {
  if (width < 1 || height < 1) {
    report({.module = "RenderService",
            .message = "screen size " + std::to_string(width) + " x " + std::to_string(height) + " refused; kept " +
                       std::to_string(width_) + " x " + std::to_string(height_)});
    return;
  }
  width_ = width;
  height_ = height;
}

BlitRecord& RenderService::nextBlit(const RenderTexture& source, RenderTexture& destination) {
  // Records are kept from frame to frame and written over, so a frame's
  // draws reuse the last frame's strings and material entries.
  if (blitCount_ == blits_.size()) blits_.emplace_back();
  BlitRecord& b = blits_[blitCount_++];
  b.source = source.name();
  b.destination = destination.name();
  return b;
}

void RenderService::blit(const RenderTexture& source, RenderTexture& destination, const Material& material) {
  BlitRecord& b = nextBlit(source, destination);
  b.throughMaterial = true;
  b.material = material;
}

void RenderService::blit(const RenderTexture& source, RenderTexture& destination) {
  BlitRecord& b = nextBlit(source, destination);
  b.throughMaterial = false;
  b.material = Material{};
}

void RenderService::renderPhase() {
  blitCount_ = 0;
  updateVisibility();
  runImageEffects();
}

void RenderService::reset() {
  for (Camera* c : cameras_) c->liveIndex_ = UINT32_MAX;
  for (Renderer* r : renderers_) r->liveIndex_ = UINT32_MAX;
  cameras_.clear();
  renderers_.clear();
  seeded_ = false;
  blitCount_ = 0;
  visible_.clear();
}

template <class T>
void RenderService::setListed(std::vector<T*>& list, T& item, bool on) {
  if (on == (item.liveIndex_ != UINT32_MAX)) return;
  if (on) {
    item.liveIndex_ = static_cast<uint32_t>(list.size());
    list.push_back(&item);
    return;
  }
  T* last = list.back();
  list[item.liveIndex_] = last;
  last->liveIndex_ = item.liveIndex_;
  list.pop_back();
  item.liveIndex_ = UINT32_MAX;
}

void RenderService::componentLiveChanged(Component& c, bool live) {
  if (!(c.classInfo().hooks & kHookLiveReported)) return;
  if (auto* r = dynamic_cast<Renderer*>(&c)) {
    setListed(renderers_, *r, live);
  } else if (auto* cam = dynamic_cast<Camera*>(&c)) {
    setListed(cameras_, *cam, live);
    camerasSorted_ = false;
  }
}

void RenderService::componentRemoved(Component& c) {
  // Disabled before removal already; this covers a service added late.
  componentLiveChanged(c, false);
}

void RenderService::seedLists() {
  seeded_ = true;
  for (Renderer* r : engine().findComponents<Renderer>(true))
    if (r->hooksLive()) setListed(renderers_, *r, true);
  for (Camera* c : engine().findComponents<Camera>(true))
    if (c->hooksLive()) setListed(cameras_, *c, true);
  camerasSorted_ = false;
}

void RenderService::sortInSceneOrder(std::vector<Ref<Renderer>>& v) {
  std::erase_if(v, [](const Ref<Renderer>& r) { return !r; });
  if (v.size() < 2) return;
  Engine& e = engine();
  std::sort(v.begin(), v.end(), [&](const Ref<Renderer>& a, const Ref<Renderer>& b) { return e.precedes(*a, *b); });
}

void RenderService::updateVisibility() {
  ++pass_;
  if (!seeded_) seedLists();
  Engine& e = engine();
  // Cameras in scene order, as the views are tried (and their settings
  // reported) in that order.
  if (!camerasSorted_) {
    std::sort(cameras_.begin(), cameras_.end(), [&](Camera* a, Camera* b) { return e.precedes(*a, *b); });
    for (size_t i = 0; i < cameras_.size(); ++i) cameras_[i]->liveIndex_ = static_cast<uint32_t>(i);
    camerasSorted_ = true;
  }
  views_.clear();
  for (Camera* c : cameras_) views_.push_back({c, c->frustum()});

  // Only live renderers are listed: switched-off ones and inactive parts of
  // the scene cost nothing here. Work out every change before any hook runs:
  // a hook may move, switch or remove things.
  came_.clear();
  left_.clear();
  for (Renderer* r : renderers_) {
    const Bounds box = r->worldBounds();
    const int layer = r->object().layer();
    for (const View& v : views_)
      if (v.camera->seesLayer(layer) && v.frustum.intersects(box)) {
        r->seenPass_ = pass_;
        if (!r->visible_) came_.emplace_back(r);
        break;
      }
  }
  // `visible_` holds exactly the renderers whose flag is on: those seen now
  // stay, the others leave (removed ones drop out).
  size_t kept = 0;
  for (Ref<Renderer>& ref : visible_) {
    Renderer* r = ref.get();
    if (!r || !r->visible_) continue;
    if (r->seenPass_ != pass_) {
      r->visible_ = false;
      left_.push_back(ref);
      continue;
    }
    visible_[kept++] = ref;
  }
  visible_.resize(kept);
  for (const Ref<Renderer>& ref : came_) {
    ref->visible_ = true;
    visible_.push_back(ref);
  }
  // The hooks go out in scene order, whatever order the list is in.
  sortInSceneOrder(left_);
  sortInSceneOrder(came_);

  for (auto& ref : left_)
    if (Renderer* r = ref.get())
      forEachLiveComponent(
          r->object(), [](Component& c) { c.becameInvisible(); }, kHookVisibility);
  for (auto& ref : came_)
    if (Renderer* r = ref.get())
      forEachLiveComponent(
          r->object(), [](Component& c) { c.becameVisible(); }, kHookVisibility);
}

void RenderService::runImageEffects() {
  if (!effectsSupported_) return;
  Camera* cam = mainCamera();
  if (!cam) return;
  std::vector<Ref<Component>>& effects = effects_;
  effects.clear();
  forEachLiveComponent(
      cam->object(), [&](Component& c) { effects.emplace_back(&c); }, kHookPostProcess);
  if (effects.empty()) return;

  for (RenderTexture* t : {&cameraImage_, &screen_, &between_[0], &between_[1]}) t->resize(width_, height_);
  RenderTexture* source = &cameraImage_;
  for (size_t i = 0; i < effects.size(); ++i) {
    RenderTexture* destination = i + 1 == effects.size() ? &screen_ : &between_[i % 2];
    // An earlier effect may have switched this one off or removed it.
    Component* c = effects[i].get();
    if (!c || !c->isActiveAndEnabled()) continue;
    c->postProcess(*source, *destination);
    source = destination;
  }
}

RenderService& installRender(Engine& e) {
  if (RenderService* s = e.service<RenderService>()) return *s;
  return e.addService(std::make_unique<RenderService>());
}

Vec2 screenSize() {
  const RenderService* s = Engine::exists() ? engine().service<RenderService>() : nullptr;
  return s ? Vec2(static_cast<float>(s->screenWidth()), static_cast<float>(s->screenHeight()))
           : Vec2(RenderService::kDefaultScreenWidth, RenderService::kDefaultScreenHeight);
}

namespace {
RenderService& service() {
  RenderService* s = engine().service<RenderService>();
  ENG_ASSERT(s != nullptr, "blit needs the render service (installRender)");
  return *s;
}
}  // namespace

void blit(const RenderTexture& source, RenderTexture& destination, const Material& material) {
  service().blit(source, destination, material);
}

void blit(const RenderTexture& source, RenderTexture& destination) { service().blit(source, destination); }

}  // namespace eng
