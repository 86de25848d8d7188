/*
 * Drives audio sources frame by frame and checks what they tell the sound output and what the
 * service records. A journal stands in for the real output and writes each call as a short text,
 * so a test can compare the exact calls and their order. Voice numbers count up from 1 in each
 * test, which lets a stop be matched to its start. How long a sound lasts is worked out from
 * unscaled frame time, with 60 frames to a second. The service keeps its own list of plays,
 * separate from the journal.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/module.h"
#include "engine/audio/audio.h"
#include "engine/data/internal/scene_builder.h"

using namespace eng;
using V = std::vector<std::string>;

namespace {

// Writes every call it gets into a shared journal.
struct JournalOutput : AudioOutput {
  // Keeps only a reference, so the journal has to outlive the output that writes to it.
  explicit JournalOutput(V& j) : journal(j) {}
  void startVoice(VoiceId id, const AudioClip& c, float volume, bool loop, Vec3) override {
    journal.push_back("start " + std::to_string(id) + " " + c.name + " " + num(volume) + (loop ? " loop" : ""));
  }
  void stopVoice(VoiceId id) override { journal.push_back("stop " + std::to_string(id)); }
  void pauseVoice(VoiceId id, bool p) override { journal.push_back((p ? "pause " : "resume ") + std::to_string(id)); }
  void setVoiceVolume(VoiceId id, float v) override {
    journal.push_back("volume " + std::to_string(id) + " " + num(v));
  }
  void setVoiceLooping(VoiceId id, bool l) override {
    journal.push_back("looping " + std::to_string(id) + " " + (l ? "on" : "off"));
  }
  void setListenerVolume(float v) override { journal.push_back("listener " + num(v)); }
  // "%g" drops trailing zeros and float noise, so 0.8f is written as "0.8" and 1 as "1", which
  // keeps the expected texts short.
  static std::string num(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
  }
  V& journal;
};

// The clip is also added to the shared resources, which is how scene data can find it by name.
std::shared_ptr<const AudioClip> makeClip(const std::string& name, float length) {
  auto c = std::make_shared<AudioClip>();
  c->name = name;
  c->length = length;
  resources().add(std::shared_ptr<const AudioClip>(c));
  return c;
}

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::registerModule(eng::engineModule());
    log().clear();
    svc.setOutput(std::make_unique<JournalOutput>(out));
    // Emptied after the output is attached, so calls made while attaching do not get into a test's
    // journal.
    out.clear();
  }
  AudioSource& makeSource(const std::string& name, std::shared_ptr<const AudioClip> c = nullptr) {
    SceneObject& o = e.createObject(name);
    auto& s = o.addComponent<AudioSource>();
    s.clip = std::move(c);
    return s;
  }

  std::shared_ptr<const AudioClip> beep = makeClip("Beep", 1.0f);
  std::shared_ptr<const AudioClip> boom = makeClip("Boom", 0.5f);
  V out;  // outlives the engine, whose end still stops voices
  Engine e;
  // Set up from e, so it has to be declared after it.
  AudioService& svc = installAudio(e);
};

TEST_F(AudioTest, PlayLastsTheClipLengthInUnscaledTime) {
  AudioSource& s = makeSource("Speaker", beep);
  e.frame();
  s.play();
  EXPECT_TRUE(s.isPlaying());
  e.time().setTimeScale(0);  // a paused game does not hold sounds
  // A second of sound is 60 frames, so it still plays after 59, even though game time stands
  // still.
  e.runFrames(59);
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), 59 / 60.0, 1e-4);
  e.frame();  // 1 s after the play
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(s.time(), 0.0f);
  s.stop();
  EXPECT_EQ(out, (V{"start 1 Beep 1"})) << "an ended clip needs no stop";
}

TEST_F(AudioTest, PlayRestartsItselfButNeverCutsOneShots) {
  AudioSource& s = makeSource("Speaker", beep);
  s.setVolume(0.8f);
  s.play();
  // The volumes multiply: 0.8 * 0.5 is the 0.4 in the journal. The later play() stops voice 1, its
  // own clip, and starts voice 3. Voice 2 is never told to stop.
  s.playOneShot(boom, 0.5f);
  EXPECT_TRUE(s.isPlaying()) << "a one-shot does not interrupt the clip";
  e.runFrames(30);
  s.play();  // from the start again
  e.runFrames(59);
  EXPECT_TRUE(s.isPlaying());
  e.frame();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(out, (V{"start 1 Beep 0.8", "start 2 Boom 0.4", "stop 1", "start 3 Beep 0.8"}));
  EXPECT_EQ(svc.playCount("Beep"), 2);
  EXPECT_EQ(svc.playCount("Boom"), 1);
}

TEST_F(AudioTest, StopEndsTheClipAndRunningOneShotsOnly) {
  AudioSource& s = makeSource("Speaker", beep);
  // Boom lasts 30 frames and 35 are run, so the stop must not mention voice 1. The clip, voice 3,
  // is stopped before the one-shot, voice 2.
  s.playOneShot(boom);  // 0.5 s: over by the stop
  e.runFrames(35);
  s.playOneShot(beep);
  s.play();
  s.stop();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(out, (V{"start 1 Boom 1", "start 2 Beep 1", "start 3 Beep 1", "stop 3", "stop 2"}));
}

TEST_F(AudioTest, LoopingPlaysUntilStoppedAndUnloopingFinishesThePass) {
  AudioSource& s = makeSource("Speaker", beep);
  s.setLoop(true);
  s.play();
  // 150 frames are 2.5 s, so the position is 0.5 s into the third pass. Once looping is off, the
  // other 0.5 s still plays, which is 29 frames and one more.
  e.runFrames(150);  // 2.5 passes
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), 0.5, 1e-3);
  s.setLoop(false);
  e.runFrames(29);
  EXPECT_TRUE(s.isPlaying());
  e.frame();  // end of the third pass
  EXPECT_FALSE(s.isPlaying());
  s.setLoop(true);
  EXPECT_FALSE(s.isPlaying()) << "an ended play stays ended";
  EXPECT_EQ(out, (V{"start 1 Beep 1 loop", "looping 1 off"}));
}

TEST_F(AudioTest, PauseHoldsThePositionAndUnPauseGoesOn) {
  AudioSource& s = makeSource("Speaker", beep);
  s.play();
  e.runFrames(30);
  s.pause();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_TRUE(s.isPaused());
  // Ten seconds of pause must not count: the position stays at 0.5 s and 30 frames remain after
  // going on.
  e.runFrames(600);
  s.unPause();
  EXPECT_TRUE(s.isPlaying());
  EXPECT_NEAR(s.time(), 0.5, 1e-3);
  e.runFrames(29);
  EXPECT_TRUE(s.isPlaying());
  e.frame();
  EXPECT_FALSE(s.isPlaying());
  EXPECT_EQ(out, (V{"start 1 Beep 1", "pause 1", "resume 1"}));
}

TEST_F(AudioTest, ListenerAndSourceVolumesClampToZeroToOne) {
  // NaN is listed because it fails every comparison and could slip through a plain clamp; here it
  // must become 0.
  const std::pair<float, float> cases[] = {{0.3f, 0.3f}, {-1, 0}, {2, 1}, {NAN, 0}, {1, 1}};
  AudioSource& s = makeSource("Speaker", beep);
  for (auto [in, want] : cases) {
    svc.setVolume(in);
    EXPECT_EQ(svc.volume(), want) << in;
    s.setVolume(in);
    EXPECT_EQ(s.volume(), want) << in;
  }
  // Only the listener appears, because no voice is running whose volume the source could change.
  EXPECT_EQ(out, (V{"listener 0.3", "listener 0", "listener 1", "listener 0", "listener 1"}));
  AudioService fresh;
  EXPECT_EQ(fresh.volume(), 1.0f) << "default";
}

TEST_F(AudioTest, EveryPlayIsRecordedWithItsSourceAndPlace) {
  AudioSource& s = makeSource("Car");
  s.object().setPosition({1, 2, 3});
  s.clip = beep;
  s.setVolume(0.5f);
  e.runFrames(3);
  s.play();
  // The record holds the volume after multiplying, 0.5 * 0.5 = 0.25, not the scale passed in.
  s.playOneShot(boom, 0.5f);
  ASSERT_EQ(svc.plays().size(), 2u);
  const PlayRecord& p = svc.plays()[0];
  EXPECT_EQ(p.clip, "Beep");
  EXPECT_EQ(p.source.get(), &s);
  EXPECT_EQ(p.object, "Car");
  EXPECT_EQ(p.volume, 0.5f);
  EXPECT_EQ(p.frame, 3u);
  EXPECT_NEAR(p.time, 3 / 60.0, 1e-9);
  EXPECT_FALSE(p.oneShot);
  EXPECT_EQ(p.position, Vec3(1, 2, 3));
  EXPECT_TRUE(svc.plays()[1].oneShot);
  EXPECT_EQ(svc.plays()[1].volume, 0.25f);
  svc.clearPlays();
  EXPECT_EQ(svc.playCount("Beep"), 0);
}

// A play() without a clip is silent, while a one-shot without one is logged once even though it is
// asked for twice. The two refusals for "Off" are both logged, so four lines come out in all.
TEST_F(AudioTest, MissingClipsAndDisabledSourcesPlayNothing) {
  AudioSource& none = makeSource("Mute");
  none.play();
  none.playOneShot(nullptr);
  none.playOneShot(nullptr);
  AudioSource::playClipAtPoint(nullptr, {});
  AudioSource::playClipAtPoint(nullptr, {});
  AudioSource& off = makeSource("Off", beep);
  off.setEnabled(false);
  off.play();
  // Done before the source is enabled again. The other way round, the enable would play Beep at
  // once, since playOnAwake is on. The source now counts as disabled because of its object.
  off.object().setActive(false);
  off.setEnabled(true);
  off.playOneShot(beep);
  EXPECT_TRUE(svc.plays().empty());
  EXPECT_TRUE(out.empty());
  std::vector<std::string> lines;
  for (auto& l : log().lines()) lines.push_back(l.text);
  EXPECT_EQ(lines, (V{"AudioSource Mute: playOneShot called without a clip",
                      "AudioSource.playClipAtPoint called without a clip", "Can not play a disabled audio source: Off",
                      "Can not play a disabled audio source: Off"}));
}

TEST_F(AudioTest, PlayOnAwakePlaysAtEachEnableAndDisablingStops) {
  SceneObject& o = e.createObject("Jingle");
  // Inactive until the clip is set, so that the first enable already has something to play.
  o.setActive(false);
  auto& s = o.addComponent<AudioSource>();
  s.clip = beep;  // playOnAwake is on by default
  o.setActive(true);
  EXPECT_TRUE(s.isPlaying());
  s.setEnabled(false);
  EXPECT_FALSE(s.isPlaying());
  s.setEnabled(true);
  // The removal waits for the end of the frame, and it disables the source, which is where "stop
  // 2" comes from.
  e.remove(o);
  e.frame();
  EXPECT_EQ(out, (V{"start 1 Beep 1", "stop 1", "start 2 Beep 1", "stop 2"}));
}

TEST_F(AudioTest, SceneDataSetsTheSourceAndPlaysOnAwake) {
  auto built = SceneBuilder::buildSceneText(R"({"objects": [{"name": "Radio", "components": [
      {"class": "AudioSource", "clip": "Boom", "volume": 1.5, "loop": true}]}]})",
                                            "radio.json");
  ASSERT_EQ(built.error, "");
  e.adoptRoots(std::move(built.roots));
  auto* s = e.findComponent<AudioSource>();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->volume(), 1.0f);
  // Two seconds are four passes of the half-second clip, yet the journal shows a single start. The
  // volume of 1.5 from the data is clamped to 1.
  e.runFrames(120);
  EXPECT_TRUE(s->isPlaying()) << "looping";
  EXPECT_EQ(out, (V{"start 1 Boom 1 loop"}));
}

TEST_F(AudioTest, ClipAtPointPlaysFromATemporaryObjectRemovedAfterTheClip) {
  AudioSource::playClipAtPoint(boom, {5, 0, -2}, 0.7f);
  ASSERT_EQ(svc.plays().size(), 1u);
  EXPECT_EQ(svc.plays()[0].object, "One shot audio");
  EXPECT_EQ(svc.plays()[0].position, Vec3(5, 0, -2));
  EXPECT_EQ(svc.plays()[0].volume, 0.7f);
  // Boom ends with frame 30, so the object is still there after 29.
  e.runFrames(29);
  EXPECT_NE(e.find("One shot audio"), nullptr);
  e.runFrames(2);  // over at frame 30, gone at the end of the next
  EXPECT_EQ(e.find("One shot audio"), nullptr);
}

}  // namespace
