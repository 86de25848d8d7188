/*
 * Opens an SDL window with an OpenGL 3.3 core context and connects it to a running engine: input
 * goes in, frames come out. attach() wraps the session's hooks, so events are handled before a
 * frame and the picture is drawn after it. Drawing goes from the 3D scene to effects, UI, ads and
 * the object browser, each over the last. The UI pass lays the widgets out anew and keeps that
 * layout, which the pointer handlers use to find what a click or a move hits until the next frame.
 * runWindow() drives this either from a scenario script or in a timed loop that ends when the
 * window is closed.
 */
#include "app/window/window_front_end.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>

#include "app/runner.h"
#include "engine/audio/audio.h"
#include "engine/core/report.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/render/render.h"
#include "engine/ui/tap.h"
#include "engine/ui/ui.h"
#include "packages/adnet/test_networks.h"

namespace app::window {

namespace {

using Clock = std::chrono::steady_clock;

// Steady clock time, so a change of the system clock cannot make a duration negative.
double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// Each live, enabled component of `o`, taken first: a hook may change them.
template <class F>
void eachLive(eng::SceneObject& o, F&& f) {
  std::vector<eng::Ref<eng::Component>> comps;
  for (size_t i = 0; i < o.componentCount(); ++i) comps.emplace_back(o.componentAt(i));
  // The enabled state is tested just before the call, so a component that an earlier hook switched
  // off is skipped.
  for (auto& r : comps)
    if (eng::Component* c = r.get(); c && c->isActiveAndEnabled()) f(*c);
}

// `k` scales the colour channels only and `alpha` the opacity only. Nothing is clamped here;
// callers limit what they pass.
eng::Rgba scaled(eng::Rgba c, float k, float alpha = 1) { return {c.r * k, c.g * k, c.b * k, c.a * alpha}; }

// For the normal matrices, which need reciprocal scales. An axis flattened to 0 gives a large
// finite number instead of an infinity that would spread through the matrix.
float safeInverse(float s) { return std::fabs(s) < 1e-6f ? 1e6f : 1.0f / s; }

// The box a renderer is drawn as, in its object's space: its own bounds when
// the scene set them, else its collider's shape (scene data sizes solid
// things by their colliders), else the unit box.
void localBox(const eng::Renderer& r, eng::Vec3& center, eng::Vec3& size) {
  center = r.bounds.center;
  size = r.bounds.size;
  // Bounds equal to the unit box at the origin count as not set, so a collider, if there is one,
  // decides.
  bool defaultBounds = center == eng::Vec3{} && size == eng::Vec3::one();
  if (!defaultBounds) return;
  eng::SceneObject& o = r.object();
  if (auto* b = o.getComponent<eng::BoxCollider>()) {
    center = b->center;
    size = b->size;
  } else if (auto* s = o.getComponent<eng::SphereCollider>()) {
    center = s->center;
    size = eng::Vec3::one() * (2 * s->radius);
  } else if (auto* c = o.getComponent<eng::CapsuleCollider>()) {
    center = c->center;
    // The box around an upright capsule: radius 0.5 and height 2 give 1 x 2 x 1.
    size = {2 * c->radius, c->height, 2 * c->radius};
  }
}

}  // namespace

WindowFrontEnd::WindowFrontEnd() = default;

// Also cleans up after an open() that stopped halfway, hence the tests. The order matters: GL
// objects go before their context, and the context before its window.
WindowFrontEnd::~WindowFrontEnd() {
  painter_.reset();  // needs the context
  mixer_.reset();
  if (gl_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(gl_));
  if (window_) SDL_DestroyWindow(window_);
  if (TTF_WasInit()) TTF_Quit();
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// On failure returns false with the reason in `err`, and leaves what was already created to the
// destructor. A missing audio device is no failure; appStarted() reports it.
bool WindowFrontEnd::open(const WindowOptions& o, std::string& err) {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    err = std::string("no display: ") + SDL_GetError();
    return false;
  }
  if (!TTF_WasInit() && TTF_Init() != 0) {
    err = std::string("no text renderer: ") + TTF_GetError();
    return false;
  }
  // SDL reads these attributes when it creates the window and the context, so they must be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  window_ = SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, o.width, o.height,
                             SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!window_) {
    err = std::string("cannot open a window: ") + SDL_GetError();
    return false;
  }
  gl_ = SDL_GL_CreateContext(window_);
  if (!gl_) {
    err = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
    return false;
  }
  // epoxy reports the version as major * 10 + minor, so 3.3 is 33, and 32 is printed as "3.2". It
  // needs a current context, which SDL_GL_CreateContext has just made.
  if (epoxy_gl_version() < 33) {
    err = "OpenGL 3.3 is needed, the display offers " + std::to_string(epoxy_gl_version() / 10) + "." +
          std::to_string(epoxy_gl_version() % 10);
    return false;
  }
  SDL_GL_SetSwapInterval(o.vsync ? 1 : 0);
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GL_GetDrawableSize(window_, &width_, &height_);
  // Drawable pixels per window unit: a window 800 wide with a drawable 1600 wide gives 2. SDL
  // reports the mouse in window units, while layout and drawing use pixels.
  pixelScale_ = ww > 0 ? static_cast<float>(width_) / static_cast<float>(ww) : 1;
  painter_ = std::make_unique<Painter>();
  // Must follow the context's creation, since the painter works through GL.
  if (!painter_->init(GAME_FONT_FILE, err)) return false;
  if (o.audio) mixer_ = std::make_shared<SynthMixer>();
  return true;
}

// Wraps three hooks of `base`, calling the caller's own hook first in each. The lambdas hold
// `this`, so the front end must outlive the session that runs with these options.
SessionOptions WindowFrontEnd::attach(SessionOptions base) {
  auto before = base.appStarted;
  base.appStarted = [this, before](eng::Engine& e) {
    if (before) before(e);
    appStarted(e);
  };
  // Input first, so what the player did reaches the frame that follows.
  auto starting = base.frameStarting;
  base.frameStarting = [this, starting] {
    if (starting) starting();
    pumpEvents();
  };
  auto after = base.frameDone;
  base.frameDone = [this, after] {
    if (after) after();
    render();
  };
  return base;
}

// Connects the window to a newly started engine. A service the engine does not have is skipped.
void WindowFrontEnd::appStarted(eng::Engine& e) {
  // The engine reads from the same `real_` that handle() feeds with SDL events.
  if (auto* in = e.service<eng::InputService>()) in->setSource(std::make_unique<WindowInput>(real_));
  if (auto* a = e.service<eng::AudioService>()) {
    if (mixer_ && mixer_->isOpen()) {
      // The output shares ownership of the mixer, so the mixer lives until both the output and
      // this front end have let go of it.
      a->setOutput(std::make_unique<SynthOutput>(mixer_));
    } else {
      eng::report({.level = eng::LogLevel::Warning,
                   .module = "Window",
                   .message = "no audio device opened (" + (mixer_ ? mixer_->error() : std::string("sound off")) +
                              "); the game plays silently",
                   .once = {"Window: no audio device"}});
    }
  }
  if (auto* r = e.service<eng::RenderService>()) r->setScreenSize(width_, height_);
  // Targets and rectangles from an earlier engine would name objects this one does not have. With
  // an empty layout a click hits nothing until drawUi() has run.
  pressed_ = {};
  hovered_ = {};
  layout_ = UiLayout{};
}

// SDL counts y down from the top, the engine up from the bottom. With a scale of 2 and a height of
// 1200 pixels, window y 100 becomes 1200 - 200 = 1000.
void WindowFrontEnd::toEngine(int wx, int wy, float& x, float& y) const {
  x = static_cast<float>(wx) * pixelScale_;
  y = static_cast<float>(height_) - static_cast<float>(wy) * pixelScale_;
}

void WindowFrontEnd::pumpEvents() {
  auto t0 = Clock::now();
  // The queue is emptied in one go, so several clicks and moves may be handled before the same
  // frame. They are all tested against the layout of the last drawn frame.
  SDL_Event e;
  while (SDL_PollEvent(&e)) handle(e);
  times_.eventSeconds += secondsSince(t0);
}

// A case that returns keeps its event from the game; one that breaks goes on to feedEvent() and
// the pointer handlers.
void WindowFrontEnd::handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_QUIT:
      quit_ = true;
      return;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) quit_ = true;
      // Both sizes are read again because the scale can change too, for example when the window
      // moves to a display with another pixel density.
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window_, &ww, &wh);
        SDL_GL_GetDrawableSize(window_, &width_, &height_);
        pixelScale_ = ww > 0 ? static_cast<float>(width_) / static_cast<float>(ww) : 1;
        // Events can arrive before an engine exists; appStarted() then passes on the size stored
        // here.
        if (eng::Engine::exists())
          if (auto* r = eng::engine().service<eng::RenderService>()) r->setScreenSize(width_, height_);
      }
      return;
    case SDL_KEYDOWN:
      // The object browser's keys stay with it.
      if (e.key.keysym.sym == SDLK_F1) {
        // Holding the key sends repeats, which would open and close the browser in turn. They are
        // swallowed without toggling.
        if (!e.key.repeat) browser_.toggle();
        return;
      }
      if (browser_.isOpen() && (e.key.keysym.sym == SDLK_PAGEUP || e.key.keysym.sym == SDLK_PAGEDOWN)) {
        browser_.moveSelection(e.key.keysym.sym == SDLK_PAGEUP ? -1 : 1);
        return;
      }
      break;
    case SDL_MOUSEWHEEL:
      if (browser_.isOpen()) {
        int mx = 0, my = 0;
        // The position is asked for in window units, so it goes through toEngine() like that of a
        // click.
        SDL_GetMouseState(&mx, &my);
        float x, y;
        toEngine(mx, my, x, y);
        if (browser_.click(x, y, static_cast<float>(height_))) {
          browser_.scroll(e.wheel.y);
          return;
        }
      }
      break;
    default:
      break;
  }
  // The input state is kept up to date even without an engine. The pointer handlers below need
  // one, since they look up its services.
  feedEvent(*real_, e, pixelScale_, height_);
  if (!eng::Engine::exists()) return;
  if (e.type == SDL_MOUSEBUTTONDOWN && e.button.button == SDL_BUTTON_LEFT) {
    float x, y;
    toEngine(e.button.x, e.button.y, x, y);
    // The browser gets the click first; only a click it does not claim reaches the game's widgets.
    if (!browser_.click(x, y, static_cast<float>(height_))) pointerDown(x, y);
  } else if (e.type == SDL_MOUSEBUTTONUP && e.button.button == SDL_BUTTON_LEFT) {
    float x, y;
    toEngine(e.button.x, e.button.y, x, y);
    // Not offered to the browser, so a control pressed in the game is released even when the
    // pointer has moved over the browser.
    pointerUp(x, y);
  } else if (e.type == SDL_MOUSEMOTION) {
    float x, y;
    toEngine(e.motion.x, e.motion.y, x, y);
    pointerMoved(x, y);
  }
}

// Moves the hover first, so the pressed control has had its enter call even if no motion event
// came before the click.
void WindowFrontEnd::pointerDown(float x, float y) {
  pointerMoved(x, y);
  // A full-screen ad takes every tap until it closes.
  if (!adnet::AdNetworks::onScreen.empty()) {
    // With nothing held as pressed, the matching pointerUp() does nothing either.
    pressed_ = {};
    return;
  }
  const UiElement* el = layout_.hit(x, y);
  // A button's label and badge name the button as owner, so a press on them counts for it. A
  // backdrop has no owner, so the press ends there.
  pressed_ = el ? el->owner : eng::Ref<eng::SceneObject>();
  if (eng::SceneObject* o = pressed_.get()) eachLive(*o, [](eng::Component& c) { c.pointerPressed(); });
}

void WindowFrontEnd::pointerUp(float x, float y) {
  // Taken into a local and cleared before the hooks run, so they find no press still pending. An
  // object destroyed while held ends the press without a call.
  eng::Ref<eng::SceneObject> down = pressed_;
  pressed_ = {};
  eng::SceneObject* o = down.get();
  if (!o) return;
  // Sent wherever the pointer is now; a pedal let go after sliding off it would otherwise stay
  // down.
  eachLive(*o, [](eng::Component& c) { c.pointerReleased(); });
  // A click is a press and a release on the same button, as on a phone.
  const UiElement* el = layout_.hit(x, y);
  // Owners are compared, not elements: pressing a button's box and letting go over its label is
  // still a click.
  if (!el || el->owner.get() != o) return;
  // The same rule as the runner's press: hidden, switched off, not
  // interactable or blocked by a dialog, and nothing happens.
  if (o->getComponent<eng::Button>()) eng::tap(*o);
}

// Sends enter and exit only when the target changes.
void WindowFrontEnd::pointerMoved(float x, float y) {
  const UiElement* el = layout_.hit(x, y);
  eng::Ref<eng::SceneObject> target;
  // The owner comes first, so moving from a button's box onto its label is no change. An element
  // without an owner, such as a plain label, is hovered itself.
  if (el) target = el->owner ? el->owner : el->object;
  if (target.get() == hovered_.get()) return;
  auto* ui = eng::engine().service<eng::UiService>();
  if (!ui) return;
  // Exit goes out before enter, so two objects are not hovered at once.
  if (eng::SceneObject* old = hovered_.get()) ui->pointerExit(*old);
  hovered_ = target;
  if (eng::SceneObject* now = target.get()) ui->pointerEnter(*now);
}

// Does nothing until open() has made a painter and an engine exists. The time measured includes
// the buffer swap, which may wait for the display when vsync is on.
void WindowFrontEnd::render() {
  if (!painter_ || !eng::Engine::exists()) return;
  auto t0 = Clock::now();
  drawScene();
  drawEffects();
  drawUi();
  drawAds();
  browser_.draw(*painter_);
  painter_->present();
  SDL_GL_SwapWindow(window_);
  times_.renderSeconds += secondsSince(t0);
  ++times_.frames;
}

void WindowFrontEnd::drawScene() {
  eng::Camera* cam = eng::mainCamera();
  // Without a camera the UI stands on a calm grey-blue, light enough for
  // the widgets' dark default text.
  painter_->beginFrame(width_, height_, cam ? eng::Rgba{0.52f, 0.62f, 0.72f, 1} : eng::Rgba{0.6f, 0.64f, 0.7f, 1});
  // Emptied before the return for a missing camera. drawUi() chooses the HUD arrangement by these
  // lists, and stale entries would keep it after the scene has gone.
  renderers_.clear();
  particles_.clear();
  colliders_.clear();
  if (!cam) return;
  // The camera shows what the window shows: rays through the mouse match.
  float aspect = static_cast<float>(width_) / static_cast<float>(std::max(1, height_));
  if (std::fabs(cam->aspect - aspect) > 1e-4f) cam->aspect = aspect;
  eng::SceneObject& co = cam->object();
  // Scene values that would give a degenerate projection are replaced: a field of view outside 0
  // to 180, a near plane at or behind the eye, or a far plane not beyond the near one.
  float fov = cam->fieldOfView > 0 && cam->fieldOfView < 180 ? cam->fieldOfView : eng::Camera::kDefaultFieldOfView;
  float nearClip = cam->nearClip > 0 ? cam->nearClip : eng::Camera::kDefaultNearClip;
  float farClip = cam->farClip > nearClip ? cam->farClip : nearClip + eng::Camera::kDefaultFarClip;
  painter_->setView(Mat4::perspective(fov, aspect, nearClip, farClip) * Mat4::view(co.position(), co.rotation()));

  // The first active light is the scene's sun, shining along its forward
  // axis; the others (a blast's flash, a lantern) shine from where they
  // stand, out to their range.
  eng::Vec3 lightDir{0.3f, -1, 0.5f};
  // These defaults hold when the scene has no active light, so shapes are still shaded.
  eng::Rgba lightColor{0.75f, 0.75f, 0.72f, 1};
  bool sun = false;
  std::vector<Painter::PointLight> points;
  for (eng::Light* l : eng::engine().findComponents<eng::Light>()) {
    if (!l->isActiveAndEnabled()) continue;
    if (!sun) {
      sun = true;
      lightDir = l->object().forward();
      // Intensity 1 gives 0.75 of the light's colour; anything above 4 gives 3 times.
      lightColor = scaled(l->color, std::clamp(l->intensity, 0.0f, 4.0f) * 0.75f);
    } else if (points.size() < Painter::kMaxPointLights) {
      // Lights beyond the limit are dropped in the order they are found, not by distance.
      points.push_back(
          {l->object().position(), scaled(l->color, std::clamp(l->intensity, 0.0f, 8.0f) * 0.3f), l->range});
    }
  }
  painter_->setLight(lightDir, lightColor, 0.4f);
  painter_->setPointLights(points);

  // Taken after the aspect was updated, so culling matches the view being drawn.
  const eng::Frustum frustum = cam->frustum();
  struct Draw {
    Shape shape;
    Mat4 model, normal;
    eng::Rgba color;
  };
  // See-through shapes wait here until the solid ones are drawn, because they blend with what is
  // already behind them.
  std::vector<Draw> clear;
  for (eng::Renderer* r : eng::engine().findComponents<eng::Renderer>()) {
    if (!r->isActiveAndEnabled() || !cam->seesLayer(r->object().layer())) continue;
    eng::SceneObject& o = r->object();
    auto* mf = o.getComponent<eng::MeshFilter>();
    Shape shape = mf && mf->mesh ? shapeForMesh(mf->mesh->name) : Shape::Box;
    eng::Vec3 center, size;
    localBox(*r, center, size);
    eng::Vec3 s = o.lossyScale();
    // Sizes and moves the unit shape within the object's space, then applies the object's
    // transform. A box of size 2 on an object scaled by 3 comes out 6 across.
    Mat4 model = Mat4::trs(o.position(), o.rotation(), s) * Mat4::trs(center, eng::Quat::identity(), size);
    // Culled by the drawn box, which may be larger than the renderer's own.
    eng::Vec3 lo{1e30f, 1e30f, 1e30f}, hi{-1e30f, -1e30f, -1e30f};
    // The three bits of `k` choose the sign on each axis: 5 is binary 101, the corner (0.5, -0.5,
    // 0.5).
    for (int k = 0; k < 8; ++k) {
      float cx = (k & 1) ? 0.5f : -0.5f, cy = (k & 2) ? 0.5f : -0.5f, cz = (k & 4) ? 0.5f : -0.5f;
      eng::Vec3 p{model.at(0, 0) * cx + model.at(0, 1) * cy + model.at(0, 2) * cz + model.at(0, 3),
                  model.at(1, 0) * cx + model.at(1, 1) * cy + model.at(1, 2) * cz + model.at(1, 3),
                  model.at(2, 0) * cx + model.at(2, 1) * cy + model.at(2, 2) * cz + model.at(2, 3)};
      lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
      hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    // An axis-aligned box around the turned corners. It can be larger than the shape, so something
    // just out of view may be drawn, but nothing in view is lost by it.
    eng::Bounds world;
    world.center = (lo + hi) * 0.5f;
    world.size = hi - lo;
    if (!frustum.intersects(world)) continue;
    // Normals need the inverse scale: stretching x by 2 must halve their x part, or they would
    // tilt off the surface. The position is left out because they are directions.
    Mat4 normal =
        Mat4::trs({}, o.rotation(), {safeInverse(s.x * size.x), safeInverse(s.y * size.y), safeInverse(s.z * size.z)});
    eng::Rgba c = r->color();
    // Listed only after passing the culling, so these are the renderers drawn in this frame.
    renderers_.push_back(r);
    if (c.a < 0.99f)
      clear.push_back({shape, model, normal, c});
    else
      painter_->drawShape(shape, model, normal, c);
  }
  // Solid things that nothing renders (a framework's test arena, its units)
  // are drawn as their collider, coloured by tag, so a scene is never
  // blank: players blue, enemies red, the rest grey. Triggers stay unseen.
  for (eng::Collider* c : eng::engine().findComponents<eng::Collider>()) {
    eng::SceneObject& o = c->object();
    // A Renderer that is switched off still counts here, so an object the game has hidden does not
    // come back as its collider.
    if (!c->isActiveAndEnabled() || c->isTrigger || o.getComponent<eng::Renderer>() || !cam->seesLayer(o.layer()))
      continue;
    Shape shape = Shape::Box;
    // A collider of a type not handled below keeps this size and is drawn as a unit box.
    eng::Vec3 center = c->center, size = eng::Vec3::one();
    if (auto* b = dynamic_cast<eng::BoxCollider*>(c)) {
      size = b->size;
    } else if (auto* sc = dynamic_cast<eng::SphereCollider*>(c)) {
      shape = Shape::Sphere;
      size = eng::Vec3::one() * (2 * sc->radius);
    } else if (auto* cc = dynamic_cast<eng::CapsuleCollider*>(c)) {
      // A capsule is drawn as a stretched sphere: radius 0.5 and height 2 give an ellipsoid 1 x 2
      // x 1.
      shape = Shape::Sphere;
      size = {2 * cc->radius, cc->height, 2 * cc->radius};
    }
    eng::Vec3 s = o.lossyScale();
    Mat4 model = Mat4::trs(o.position(), o.rotation(), s) * Mat4::trs(center, eng::Quat::identity(), size);
    Mat4 normal =
        Mat4::trs({}, o.rotation(), {safeInverse(s.x * size.x), safeInverse(s.y * size.y), safeInverse(s.z * size.z)});
    eng::Rgba color = o.compareTag("Player")  ? eng::Rgba{0.3f, 0.5f, 0.9f, 1}
                      : o.compareTag("Enemy") ? eng::Rgba{0.85f, 0.32f, 0.25f, 1}
                                              : eng::Rgba{0.62f, 0.62f, 0.6f, 1};
    // There is no frustum test in this loop, so a collider out of view is listed too and is enough
    // for the HUD arrangement.
    colliders_.push_back(c);
    painter_->drawShape(shape, model, normal, color);
  }
  for (eng::ParticleSystem* p : eng::engine().findComponents<eng::ParticleSystem>()) {
    if (!p->isActiveAndEnabled() || !p->isPlaying() || !cam->seesLayer(p->object().layer())) continue;
    particles_.push_back(p);
    // A playing system is shown as one translucent ball at its position, not as its particles. Its
    // scale is equal on all axes, so the normals need no correction.
    Mat4 model = Mat4::trs(p->object().position(), eng::Quat::identity(), eng::Vec3::one() * 0.6f);
    clear.push_back({Shape::Sphere, model, Mat4::identity(), {1, 0.6f, 0.2f, 0.7f}});
  }
  if (!clear.empty()) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // See-through shapes do not write depth, so one drawn early cannot cut out another behind it.
    glDepthMask(GL_FALSE);
    for (const Draw& d : clear) painter_->drawShape(d.shape, d.model, d.normal, d.color);
    // Must be on again before the next frame: GL also applies this mask when it clears the depth
    // buffer.
    glDepthMask(GL_TRUE);
  }
}

void WindowFrontEnd::drawEffects() {
  painter_->begin2d();
  auto* rs = eng::engine().service<eng::RenderService>();
  if (!rs) return;
  // Full-screen effects are drawn as far as they are a flat colour: a
  // material's main colour as a tint, any other material as a faint wash.
  for (const eng::BlitRecord& b : rs->blits()) {
    // A copy without a material changes no colours, so there is nothing to show.
    if (!b.throughMaterial) continue;
    const auto& colors = b.material.colors;
    eng::Rgba tint{0.55f, 0.7f, 1.0f, 0.18f};
    // "_Color" wins over "_TintColor"; with neither, the faint wash above stays.
    if (auto it = colors.find("_Color"); it != colors.end())
      tint = it->second;
    else if (auto t = colors.find("_TintColor"); t != colors.end())
      tint = t->second;
    tint.a = std::clamp(tint.a, 0.0f, 1.0f);
    painter_->fillRect({0, 0, static_cast<float>(width_), static_cast<float>(height_)}, tint);
  }
}

// Runs after drawScene(), whose lists tell whether a 3D scene is visible. The layout is computed
// again each frame and stays in `layout_` for the pointer handlers.
void WindowFrontEnd::drawUi() {
  painter_->begin2d();
  // The layout measures with the painter that later draws the text, so boxes and text agree.
  auto measure = [this](const std::string& s, int size, float& w, float& h) { painter_->measure(s, size, w, h); };
  eng::Camera* cam = eng::mainCamera();
  // Without a camera nothing projects, so widgets carried by world objects are left out.
  ProjectPoint project = [cam](eng::Vec3 p, float& x, float& y) {
    if (!cam) return false;
    eng::Vec3 s = cam->worldToScreenPoint(p);
    x = s.x;
    y = s.y;
    return s.z > 0;
  };
  layout_ = layoutUi(static_cast<float>(width_), static_cast<float>(height_), measure,
                     !renderers_.empty() || !colliders_.empty(), project);
  const eng::Rgba ink{0.15f, 0.15f, 0.15f, 1};
  for (const UiElement& el : layout_.elements) {
    eng::SceneObject* o = el.object.get();
    if (!o) continue;
    auto* img = o->getComponent<eng::Image>();
    eng::Rgba color = img ? img->color : eng::Rgba{0.85f, 0.85f, 0.85f, 1};
    switch (el.kind) {
      case UiElement::Kind::Backdrop:
        painter_->fillRect(el.rect, {0, 0, 0, 0.45f});
        break;
      case UiElement::Kind::Overlay:
        painter_->fillRect(el.rect, color);
        break;
      case UiElement::Kind::Panel:
        painter_->fillRect(el.rect, scaled(color, 0.92f, 0.95f));
        painter_->outlineRect(el.rect, ink, 2);
        break;
      case UiElement::Kind::Bar: {
        if (!img) break;
        float fill = img->fill();
        // The layout gives a bar's fill images the same rectangle as their parent, so an equal x
        // marks a fill. The parent has already drawn the dark trough and the outline, and
        // repeating them would cover it.
        bool isFillOfParent =
            o->parent() && layout_.find(o->parent()->path()) && layout_.find(o->parent()->path())->rect.x == el.rect.x;
        if (!isFillOfParent) painter_->fillRect(el.rect, scaled(color, 0.35f, 0.6f));
        // A wide bar fills from the left: 240 x 24 at 0.25 is a strip 60 wide. A fill over a
        // squarer picture, say 90 x 90, fails the test (90 is not above 135) and is drawn as a
        // wedge.
        if (el.rect.w > el.rect.h * 1.5f)
          painter_->fillRect({el.rect.x, el.rect.y, el.rect.w * fill, el.rect.h}, color);
        else
          painter_->wedge(el.rect, fill, color);
        if (!isFillOfParent) painter_->outlineRect(el.rect, ink, 1);
        break;
      }
      case UiElement::Kind::Picture:
        if (!img) break;
        painter_->fillRect(el.rect, scaled(color, 0.8f));
        painter_->outlineRect(el.rect, ink, 1);
        if (img->picture) {
          // The picture's name, where it fits.
          float tw = 0, th = 0;
          painter_->measure(img->picture->name, 12, tw, th);
          // The width keeps 4 pixels free; a name that does not fit is left out rather than cut.
          if (tw <= el.rect.w - 4 && th <= el.rect.h) painter_->text(img->picture->name, 12, ink, el.rect);
        }
        break;
      case UiElement::Kind::Button: {
        auto* b = o->getComponent<eng::Button>();
        // A control without a Button, such as a pedal, has nothing to switch it off here and
        // counts as live.
        bool live = !b || (b->interactable && b->isActiveAndEnabled());
        // The first match wins: a dead button is darkest even under the pointer, and pressed beats
        // hovered.
        float k = !live ? 0.6f : pressed_.get() == o ? 0.78f : hovered_.get() == o ? 0.92f : 1.0f;
        painter_->fillRect(el.rect, scaled(color, k, live ? 1.0f : 0.6f));
        painter_->outlineRect(el.rect, ink, 2);
        // A control without a label (the steering wheel) shows its name.
        if (!labelOf(*o)) painter_->text(o->name(), 14, {0.35f, 0.35f, 0.35f, 1}, el.rect);
        break;
      }
      case UiElement::Kind::Label: {
        auto* t = o->getComponent<eng::Text>();
        if (t) painter_->text(t->text, t->fontSize, t->color, el.rect);
        break;
      }
    }
  }
}

Rect WindowFrontEnd::bannerRect() const {
  const float W = static_cast<float>(width_), H = static_cast<float>(height_);
  // Centred, with 4 pixels free above: in an 800 x 600 window it covers x 240 to 560 and y 546 to
  // 596.
  return {W / 2 - 160, H - 54, 320, 50};
}

void WindowFrontEnd::drawAds() {
  // The test networks' ads as labelled boxes: the banner at the top, a
  // shown interstitial or video over the whole screen.
  const eng::Rgba ink{0.15f, 0.15f, 0.15f, 1};
  if (adnet::AdNetworks::bannerVisible) {
    Rect r = bannerRect();
    painter_->fillRect(r, {0.96f, 0.93f, 0.72f, 1});
    painter_->outlineRect(r, ink, 2);
    painter_->text("Test banner ad", 16, ink, r);
  }
  if (!adnet::AdNetworks::onScreen.empty()) {
    Rect all{0, 0, static_cast<float>(width_), static_cast<float>(height_)};
    painter_->fillRect(all, {0.1f, 0.1f, 0.13f, 0.94f});
    painter_->text("Test " + adnet::AdNetworks::onScreen + " ad", 32, {0.95f, 0.95f, 0.95f, 1}, all);
  }
}

// Returns 0 on success, 1 when the script failed, and 2 when the window, the script file, the
// session or the screenshot failed. `noWindow` is set only when open() failed, so the caller can
// tell that case from the others.
int runWindow(const WindowRun& run, std::ostream& out, bool& noWindow) {
  noWindow = false;
  WindowOptions wo = run.window;
  // A frame count alone, even 0, also selects the scripted path.
  bool scripted = !run.script.empty() || run.extraFrames >= 0;
  // Scripted frames should run as fast as they can, not wait for the display.
  if (scripted) wo.vsync = false;
  // Declared before the session so that it is destroyed after it; the session's hooks point into
  // it.
  WindowFrontEnd fe;
  std::string err;
  if (!fe.open(wo, err)) {
    noWindow = true;
    out << "game window: " << err << "\n";
    return 2;
  }
  SessionOptions so = fe.attach(run.session);
  if (scripted) {
    std::string text;
    std::string name = run.script.empty() ? "(frames)" : run.script;
    if (!run.script.empty()) {
      std::ifstream in(run.script, std::ios::binary);
      std::stringstream ss;
      // An empty script is accepted: inserting nothing sets the fail bit on `ss`, while the test
      // below looks at `in`.
      if (in) ss << in.rdbuf();
      if (!in || in.bad()) {
        out << "game window: cannot read " << run.script << "\n";
        return 2;
      }
      text = ss.str();
    } else {
      // Without a script, a one-line scenario loads the start scene, so both cases run through the
      // same code.
      text = "load \"" + run.startScene + "\"\n";
    }
    // One frame after the script by default, so the picture shows its last
    // command's effect.
    int extra = run.extraFrames >= 0 ? run.extraFrames : 1;
    // The leading line break keeps this command apart from a script whose last line has no line
    // end. With `extraFrames` 0 nothing is added.
    if (extra > 0) text += "\nframes " + std::to_string(extra) + "\n";
    bool shotFailed = false;
    bool ok = runScenarioText(text, name, so, out, [&](Session&) {
      if (run.screenshot.empty()) return;
      // A script that failed before any frame still shows where it stopped.
      if (fe.times().frames == 0) fe.render();
      if (!fe.writePng(run.screenshot, err)) {
        out << "game window: " << err << "\n";
        // Kept in a local because the callback returns nothing; it is checked once the scenario is
        // over.
        shotFailed = true;
        return;
      }
      out << "game window: wrote " << run.screenshot << "\n";
    });
    // A failed screenshot outranks the script's own result.
    if (shotFailed) return 2;
    return ok ? 0 : 1;
  }

  // Set for interactive play only; a scripted run keeps the caller's value.
  so.recordUrlsOnly = false;
  Session s(so, out);
  if (!s.started()) {
    out << "game: " << s.startError() << "\n"
        << "game: the store file was left as it is; start with --save PATH to use another file\n";
    return 2;
  }
  eng::SceneLoadResult r = s.engine().loadSceneNow(run.startScene);
  // A scene that fails to load is reported, but the loop still starts and the window stays open.
  if (!r.ok) out << "error: " << r.error << "\n";
  SDL_DisplayMode mode{};
  // SDL gives a refresh rate of 0 when it is unknown; 60 is then assumed, about 16.7 ms a frame.
  int hz = SDL_GetCurrentDisplayMode(0, &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
  const double target = 1.0 / hz;
  auto last = Clock::now();
  while (!fe.quitRequested()) {
    auto now = Clock::now();
    // After a stall of 3 seconds the game advances by only 0.1, so nothing jumps far in one step.
    // The lower limit keeps the frame time above zero.
    double dt = std::clamp(std::chrono::duration<double>(now - last).count(), 1e-3, 0.1);
    last = now;
    s.engine().setFrameDuration(dt);
    s.runFrame();  // the window's hooks handle the events and draw
    // Without a vertical sync (a virtual display) keep to the display's rate.
    double spent = secondsSince(now);
    // When vsync has already used up the frame's time, there is little or nothing left to sleep.
    if (spent < target) std::this_thread::sleep_for(std::chrono::duration<double>(target - spent));
  }
  return 0;
}

}  // namespace app::window
