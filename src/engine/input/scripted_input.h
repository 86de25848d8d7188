#pragma once
// An input source driven by code: the scenario runner, the terminal front
// end and tests say what is held. Setters may be called from any thread (a
// terminal reader); the frame sees their sum at its next poll.
//
// `set*` holds or releases until told otherwise. `tap*` is one press: down in
// the first frame polled after it, up in the second; taps queued on the same
// input follow one another with a released frame between them.
// Named setters return false and log a line naming the name when it is
// unknown; nothing changes then.

#include <deque>
#include <mutex>
#include <string>
#include <string_view>

#include "engine/input/input_source.h"

namespace eng {

class ScriptedInput : public InputSource {
 public:
  void setKey(Key k, bool held);
  bool setKey(std::string_view name, bool held);
  void tapKey(Key k);
  bool tapKey(std::string_view name);

  // Buttons 0, 1, 2; false and a log line for another number.
  bool setMouseButton(int button, bool held);
  bool tapMouseButton(int button);

  void setButton(InputButton b, bool held);
  bool setButton(std::string_view name, bool held);
  void tapButton(InputButton b);
  bool tapButton(std::string_view name);

  // Holds an axis value until cleared; "Horizontal"/"Vertical" are clamped
  // to -1..1 by the service.
  void setAxis(Axis a, float value);
  bool setAxis(std::string_view name, float value);
  void clearAxis(Axis a);
  bool clearAxis(std::string_view name);

  // A named game action pressed for one frame: the first frame polled after
  // it. The same name pressed again waits for the next frame, so two presses
  // are two frames with the action in each.
  void pressAction(std::string_view name);
  // Holds a 2D direction until changed or cleared; (0, 0) is held too (the
  // player lets go).
  void setDirection(Vec2 d);
  void clearDirection();

  void setMousePosition(Vec3 p);
  void setAcceleration(Vec3 a);

  // Nothing held, no taps or actions waiting, no axis values or direction,
  // mouse and accelerometer back to zero.
  void releaseAll();

  void poll(InputState& state) override;

 private:
  // One on/off input: held by a setter and/or pressed by queued taps.
  struct Switch {
    bool held = false;
    bool tapDown = false;
    int tapsWaiting = 0;
    void tap();
    // Advances the taps by one frame; whether the input is down in it.
    bool step();
    // Neither held nor pressed nor waiting: it steps to up and stays so.
    bool idle() const { return !held && !tapDown && tapsWaiting == 0; }
  };

  mutable std::mutex mutex_;
  std::array<Switch, kKeyCount> keys_{};
  std::array<Switch, kMouseButtonCount> mouse_{};
  std::array<Switch, kInputButtonCount> buttons_{};
  // False only while every switch above is idle; setters raise it.
  bool switchesBusy_ = false;
  std::array<std::optional<float>, kAxisCount> axes_{};
  Vec3 mousePosition_;
  Vec3 acceleration_;
  std::deque<std::string> actions_;
  std::optional<Vec2> direction_;
};

}  // namespace eng
