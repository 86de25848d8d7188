#pragma once
// The window front end: an SDL2 window with an OpenGL 3.3 core context that
// shows the engine's render data as greybox shapes with the UI widgets on
// top, feeds the real keyboard and mouse into the input service, plays the
// game's sounds as generated tones, and lets the mouse press buttons by the
// engine's tap rule.
//
// It drives a `Session` through the session's hooks: before every frame the
// session runs (a scenario's `frames`, or the window's own loop) it handles
// the window's events, after it draws the frame. Clicks and keys act between
// frames, like the runner's commands.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/session.h"
#include "app/window/object_browser.h"
#include "app/window/painter.h"
#include "app/window/synth_audio.h"
#include "app/window/ui_layout.h"
#include "app/window/window_input.h"

struct SDL_Window;
union SDL_Event;

namespace app::window {

struct WindowOptions {
  int width = 1280, height = 720;
  std::string title = "Twin Mode";
  bool vsync = true;
  bool audio = true;
};

// Time split of the frames drawn so far (benchmarks, the closing figures).
struct FrameTimes {
  uint64_t frames = 0;
  double renderSeconds = 0;  // drawing and presenting
  double eventSeconds = 0;   // the window's events
};

class WindowFrontEnd {
 public:
  WindowFrontEnd();
  ~WindowFrontEnd();
  WindowFrontEnd(const WindowFrontEnd&) = delete;
  WindowFrontEnd& operator=(const WindowFrontEnd&) = delete;

  // Opens the window; false with `err` when no display or no OpenGL 3.3.
  bool open(const WindowOptions& options, std::string& err);

  // `base` with the window's hooks added; the session built on it plays in
  // this window. The front end must outlive the session.
  SessionOptions attach(SessionOptions base);

  // Handles the window's pending events.
  void pumpEvents();
  // Draws the current state of the engine and shows it.
  void render();
  // The window was closed (or Escape held with the object browser open...): the
  // loop should end.
  bool quitRequested() const { return quit_; }

  // The UI as last drawn.
  const UiLayout& layout() const { return layout_; }
  // The last frame drawn, RGBA, top row first.
  std::vector<uint8_t> readPixels(int& w, int& h) const { return painter_->readPixels(w, h); }
  bool writePng(const std::string& path, std::string& err) const;

  // The drawable size in pixels.
  int width() const { return width_; }
  int height() const { return height_; }
  SDL_Window* sdlWindow() const { return window_; }
  SynthMixer* mixer() const { return mixer_.get(); }
  ObjectBrowser& objectBrowser() { return browser_; }
  const FrameTimes& times() const { return times_; }

  // Where the test networks' banner is drawn while it shows.
  Rect bannerRect() const;
  // Engine pixels of a window point (top-left origin, window units).
  void toEngine(int wx, int wy, float& x, float& y) const;

 private:
  void appStarted(eng::Engine& e);
  void handle(const SDL_Event& e);
  void pointerDown(float x, float y);
  void pointerUp(float x, float y);
  void pointerMoved(float x, float y);
  void drawScene();
  void drawUi();
  void drawEffects();
  void drawAds();

  SDL_Window* window_ = nullptr;
  void* gl_ = nullptr;
  std::unique_ptr<Painter> painter_;
  std::shared_ptr<SynthMixer> mixer_;
  std::shared_ptr<RealInput> real_ = std::make_shared<RealInput>();
  ObjectBrowser browser_;
  UiLayout layout_;
  eng::Ref<eng::SceneObject> pressed_;  // the owner a press went down on
  eng::Ref<eng::SceneObject> hovered_;
  int width_ = 0, height_ = 0;
  float pixelScale_ = 1;  // drawable pixels per window unit
  bool quit_ = false;
  FrameTimes times_;
  // What the last frame drew of the 3D world.
  std::vector<eng::Component*> renderers_, particles_, colliders_;
};

// `game window` and the window half of plain `game`: plays in a window
// until it is closed, or runs `script` in it and writes `screenshot`.
// Returns the exit code; sets `noWindow` (and returns 2) when the window
// could not open, so plain `game` can fall back to the terminal.
struct WindowRun {
  SessionOptions session;
  std::string startScene = "Start";
  std::string script;      // scenario file; empty: play
  std::string screenshot;  // PNG path; empty: none
  int extraFrames = -1;
  WindowOptions window;
};
int runWindow(const WindowRun& run, std::ostream& out, bool& noWindow);

}  // namespace app::window
