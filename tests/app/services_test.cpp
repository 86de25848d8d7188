// Scenario commands that reach engine services: sounds, web addresses,
// animator parameters, material colours, lights.

#include <gtest/gtest.h>

#include "app/app_test_support.h"

using app_test::FixtureScenes;
using app_test::runScript;

namespace {

// The commands run in order in one script and build on each other. Plays are counted across a
// restart: one Beep before it and one after give 2, until sound clear brings the count to 0. The
// refused javascript address is logged but not counted, so urlcount stays 1. A trigger that was
// never set reads 0, while an unknown parameter reads none. Values set through one path are read
// back through another, such as the material's colour through the Speaker's Renderer.
TEST(RunnerServicesTest, SoundsAddressesAnimatorsAndMaterialsAreReadAndSet) {
  FixtureScenes scenes;
  auto r = runScript(R"scn(load Main
expect nosound "Horn"
call Probe.Beep
expect sound "Horn"
expect sound AudioSource.clip
expect sound AudioSource
expect soundcount "Horn" == 1
restart
load Main
call Probe.Beep
expect soundcount "Horn" == 2
sound clear
expect nosound "Horn"
expect soundcount AudioSource < 1
expect audio.volume == 1
set audio.volume 0.25
expect audio.volume == 0.25
set AudioSource.volume 0.5
expect object:Speaker.AudioSource.volume == 0.5
expect urlcount == 0
call Probe.Open "https://example.com/game"
expect url "https://example.com/game"
call Probe.Open "javascript:alert(1)"
expect log "Refused to open address: javascript:alert(1)"
expect urlcount == 1
call Probe.Jump
call Probe.Jump
expect Animator.trigger.Jump == 2
expect Animator.trigger.Other == 0
expect Animator.param.Speed ~ 2.5
expect Animator.param.Never == none
expect Renderer.material.color ~ (0.9, 0.8, 0.1, 1)
set Renderer.material.color (1, 0, 0, 1)
expect object:Speaker.Renderer.color == (1, 0, 0, 1)
expect Renderer.material.color.r == 1
expect Light.intensity == 2
set Light.intensity 0.5
expect object:Speaker.Light.intensity == 0.5
)scn",
                     scenes.options());
  EXPECT_TRUE(r.ok) << r.out;
  // The runner never hands an address to a browser.
  EXPECT_TRUE(eng::urlOpener().recordOnly());
  // The first script left one address recorded and the volume at 0.25, so this second run in the
  // same process shows that each run starts with neither.
  auto fresh = runScript("expect urlcount == 0\nexpect audio.volume == 1\n", scenes.options());
  EXPECT_TRUE(fresh.ok) << fresh.out;
}

TEST(RunnerServicesTest, BadServiceReferencesFailWithTheirLine) {
  FixtureScenes scenes;
  // The message needs to be only a part of the output, and two cases leave out the file and line
  // prefix. Lines count from 1, so a command after "load Main" fails as t.scn:2.
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"load Main\nexpect sound 3", "t.scn:2: 3 is not a clip: int 3"},
      {"load Main\nexpect sound \"Horn\"", "t.scn:2: expected the sound \"Horn\" to have played, found no play of it"},
      {"load Main\ncall Probe.Beep\nexpect nosound \"Horn\"", "t.scn:3: expected no play of \"Horn\", found 1"},
      {"expect url \"https://x.org\"",
       "t.scn:1: expected the web address \"https://x.org\" to have been opened, found "
       "none opened"},
      {"load Main\nexpect Renderer.material.nope == 0", "the material of Speaker has no property 'nope'"},
      {"load Main\nexpect Animator.trigger == 0", "Animator.trigger needs 1 name(s) after it"},
      {"set audio.volume \"loud\"", "t.scn:1: set audio.volume: expected a number, found \"loud\""},
  };
  for (const Case& c : cases) {
    auto r = runScript(c.script, scenes.options());
    // Both checks are needed: the run has to fail, and for the reason listed, not for some other
    // error.
    EXPECT_FALSE(r.ok) << c.script;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << c.script << "\n" << r.out;
  }
}

}  // namespace
