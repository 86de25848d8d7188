#pragma once
// One real window for the window tests (they run under a private X server,
// see the CMake registration), a session playing in it on the build's
// scenes, pixel helpers in engine coordinates (bottom-left origin), and
// real input: events pushed into SDL's own queue, which the window reads
// before the next frame as it reads the player's.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/session.h"
#include "app/window/window_front_end.h"
#include "modules/modules.h"

namespace window_test {

struct Rgb {
  int r = 0, g = 0, b = 0;
};

class Frame {
 public:
  explicit Frame(const app::window::WindowFrontEnd& fe) { px_ = fe.readPixels(w_, h_); }
  int width() const { return w_; }
  int height() const { return h_; }
  // The pixel at engine point (x, y).
  Rgb at(float x, float y) const {
    int ix = static_cast<int>(x), iy = h_ - 1 - static_cast<int>(y);
    if (ix < 0 || iy < 0 || ix >= w_ || iy >= h_) return {};
    const uint8_t* p = px_.data() + (static_cast<size_t>(iy) * static_cast<size_t>(w_) + static_cast<size_t>(ix)) * 4;
    return {p[0], p[1], p[2]};
  }
  // Pixels inside `r` for which `pred` holds.
  template <class P>
  int count(app::window::Rect r, P pred) const {
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x)
        if (pred(at(static_cast<float>(x), static_cast<float>(y)))) ++n;
    return n;
  }

 private:
  std::vector<uint8_t> px_;
  int w_ = 0, h_ = 0;
};

inline int distance(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

inline void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }

// Window units of an engine point.
inline void windowPoint(app::window::WindowFrontEnd& fe, float x, float y, int& wx, int& wy) {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(fe.sdlWindow(), &ww, &wh);
  float scale = static_cast<float>(fe.width()) / static_cast<float>(ww);
  wx = static_cast<int>(x / scale);
  wy = static_cast<int>((static_cast<float>(fe.height()) - y) / scale);
}

inline void mouse(app::window::WindowFrontEnd& fe, Uint32 type, float x, float y) {
  SDL_Event e{};
  e.type = type;
  int wx, wy;
  windowPoint(fe, x, y, wx, wy);
  if (type == SDL_MOUSEMOTION) {
    e.motion.windowID = SDL_GetWindowID(fe.sdlWindow());
    e.motion.x = wx;
    e.motion.y = wy;
  } else {
    e.button.windowID = SDL_GetWindowID(fe.sdlWindow());
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = wx;
    e.button.y = wy;
  }
  push(e);
}

inline void click(app::window::WindowFrontEnd& fe, app::window::Rect r) {
  mouse(fe, SDL_MOUSEMOTION, r.centerX(), r.centerY());
  mouse(fe, SDL_MOUSEBUTTONDOWN, r.centerX(), r.centerY());
  mouse(fe, SDL_MOUSEBUTTONUP, r.centerX(), r.centerY());
}

inline void key(SDL_Keycode k, bool down) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = k;
  push(e);
}

class WindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    game::registerModules();
    front_ = new app::window::WindowFrontEnd();
    app::window::WindowOptions o;
    o.vsync = false;
    o.audio = false;
    std::string err;
    opened_ = front_->open(o, err);
    openError_ = err;
  }
  static void TearDownTestSuite() {
    delete front_;
    front_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(opened_) << "the window did not open: " << openError_;
    app::SessionOptions so;
    session_ = std::make_unique<app::Session>(front_->attach(so), out_);
    ASSERT_TRUE(session_->started()) << session_->startError();
  }
  void TearDown() override { session_.reset(); }

  // Runs scenario lines; fails the test at the first that does not hold.
  void run(const std::string& lines) {
    std::istringstream in(lines);
    std::string line;
    while (std::getline(in, line)) {
      app::CommandResult r = session_->execute(line);
      ASSERT_TRUE(r.ok) << line << ": " << r.message << "\n" << out_.str();
    }
  }

  const app::window::UiElement& element(const std::string& path) {
    const app::window::UiElement* e = front_->layout().find(path);
    if (!e) ADD_FAILURE() << path << " is not laid out";
    static const app::window::UiElement none;
    return e ? *e : none;
  }

  app::window::WindowFrontEnd& front() { return *front_; }
  app::Session& session() { return *session_; }

  static inline app::window::WindowFrontEnd* front_ = nullptr;
  static inline bool opened_ = false;
  static inline std::string openError_;
  std::ostringstream out_;
  std::unique_ptr<app::Session> session_;
};

}  // namespace window_test
