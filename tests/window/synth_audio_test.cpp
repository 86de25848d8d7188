// The generated sounds, mixed by hand (no device): a one-shot fades and
// ends, a loop goes on, the listener volume scales everything, and an app's
// voices stop with it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/window/synth_audio.h"

namespace {

using app::window::SynthMixer;

float peak(SynthMixer& m, float seconds) {
  std::vector<float> buf(static_cast<size_t>(seconds * SynthMixer::kRate));
  m.mix(buf.data(), static_cast<int>(buf.size()));
  float p = 0;
  for (float s : buf) p = std::max(p, std::fabs(s));
  return p;
}

TEST(SynthAudioTest, ToneComesFromTheClipsNameAndLength) {
  auto a = app::window::toneFor("ButtonClick", 0.15f);
  auto b = app::window::toneFor("ButtonClick", 0.15f);
  EXPECT_EQ(a.frequency, b.frequency);
  EXPECT_FLOAT_EQ(a.length, 0.15f);
  EXPECT_GE(a.frequency, 220);
  EXPECT_LT(a.frequency, 880);
  // No length: a short default; a silly one is bounded.
  EXPECT_GT(app::window::toneFor("Horn", 0).length, 0.1f);
  EXPECT_LE(app::window::toneFor("Horn", 1e9f).length, 4);
  EXPECT_GT(app::window::toneFor("Horn", NAN).length, 0);
}

TEST(SynthAudioTest, OneShotsEndLoopsGoOnVolumesScale) {
  SynthMixer m(false);
  m.start(1, 1, "ButtonClick", 0.2f, 1, false);
  m.start(1, 2, "Engine", 0.2f, 1, true);
  EXPECT_GT(peak(m, 0.05f), 0.2f);
  peak(m, 0.3f);
  EXPECT_EQ(m.voiceCount(), 1u);  // the one-shot is over
  EXPECT_GT(peak(m, 0.5f), 0.05f);

  m.setListenerVolume(0);
  EXPECT_EQ(peak(m, 0.2f), 0);
  m.setListenerVolume(1);
  m.setVolume(1, 2, 0);
  EXPECT_EQ(peak(m, 0.2f), 0);
  m.setVolume(1, 2, 1);
  m.pause(1, 2, true);
  EXPECT_EQ(peak(m, 0.2f), 0);
  m.pause(1, 2, false);
  m.setLooping(1, 2, false);
  peak(m, 0.5f);
  EXPECT_EQ(m.voiceCount(), 0u);  // let go of its loop, the tone ran out
}

TEST(SynthAudioTest, AnAppsVoicesStopWithItsOutput) {
  auto m = std::make_shared<SynthMixer>(false);
  eng::AudioClip clip{"Engine", 1};
  {
    app::window::SynthOutput first(m);
    first.startVoice(1, clip, 1, true, {});
    app::window::SynthOutput second(m);
    second.startVoice(1, clip, 1, true, {});
    first.stopVoice(1);  // the same id of another app is another voice
    EXPECT_EQ(m->voiceCount(), 1u);
    first.startVoice(2, clip, 1, true, {});
  }
  EXPECT_EQ(m->voiceCount(), 0u);
}

}  // namespace
