/*
 * Drives adsmanager inside a real engine with test ad networks and checks what was requested,
 * shown and logged. A test creates a manager, runs a frame so that it starts, then lets more
 * frames pass so that loads can finish before it asks for an ad. Results are read from the static
 * counters of AdNetworks and from the engine's log, which outlive a single engine; fresh()
 * therefore starts them anew together with the engine.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>

#include "ads/adsmanager.h"
#include "engine/engine.h"
#include "modules/modules.h"
#include "packages/adnet/test_networks.h"

using adnet::AdNetworks;
using V = std::vector<std::string>;

namespace {

class Ads : public ::testing::Test {
 protected:
  void SetUp() override {
    game::registerModules();
    fresh();
  }
  // A new app: a new engine with its own networks, statics at start values.
  void fresh() {
    // The old engine goes first, so that whatever its teardown writes to statics or the log is
    // wiped by the two lines below.
    engine_.reset();
    eng::classes().resetStatics();
    eng::log().clear();
    engine_ = std::make_unique<eng::Engine>();
    game::installModules(*engine_);
  }
  eng::Engine& e() { return *engine_; }
  void TearDown() override {
    // Resets once more at the end, so that switches a test has set do not reach the tests of
    // another fixture in this process.
    engine_.reset();
    eng::classes().resetStatics();
  }

  // A manager on its own object; it starts in the next frame.
  adsmanager& manager(const std::string& name = "AdsManager") {
    return e().createObject(name).addComponent<adsmanager>();
  }
  // Turns seconds into frames at 60 a second; the added half rounds to the nearest count, so
  // seconds(1) is 60.5 cut to 60.
  void seconds(double s) { e().runFrames(static_cast<int>(s * 60 + 0.5)); }
  int count(const std::string& line) const { return eng::log().count(line); }
  // Keeps the texts in log order, so comparing the whole list also proves that no other error was
  // logged.
  V errors() const {
    V out;
    for (auto& l : eng::log().lines())
      if (l.level == eng::LogLevel::Error) out.push_back(l.text);
    return out;
  }

  std::unique_ptr<eng::Engine> engine_;
};

TEST_F(Ads, VelmoAlternatesVideoAndInterstitialAndANotReadyVideoUsesItsTurn) {
  AdNetworks::videoFill = false;
  adsmanager& m = manager();
  e().frame();
  seconds(1);
  ASSERT_EQ(AdNetworks::interstitialRequests, 1) << "started requests one interstitial";
  // The count is raised before its parity is tested, so calls 1 and 3 are the video's turn and
  // calls 2 and 4 the interstitial's. It moves on even when no ad appears.
  m.ShowVelmoAd();
  EXPECT_EQ(AdNetworks::videosShown + AdNetworks::interstitialsShown, 0) << "no video: nothing in its place";
  EXPECT_EQ(count("velmo adsssss"), 0);
  m.ShowVelmoAd();
  EXPECT_EQ(AdNetworks::interstitialsShown, 1);
  EXPECT_EQ(count("Intersitial adsss"), 1);
  EXPECT_EQ(count("test interstitial shown"), 1);
  EXPECT_EQ(AdNetworks::interstitialRequests, 2) << "the next one loads at once";
  m.ShowVelmoAd();
  // No frame has run since the second call, so the replacement requested there is still loading:
  // two log lines, one ad.
  m.ShowVelmoAd();
  EXPECT_EQ(count("Intersitial adsss"), 2) << "logged even when none was loaded";
  EXPECT_EQ(AdNetworks::interstitialsShown, 1);
  EXPECT_EQ(adsmanager::velmoAds, 4);
}

TEST_F(Ads, VideoIsReadyLoadSecondsAfterInitialisationAndAfterEachVideoShown) {
  adsmanager& m = manager();
  e().frame();  // started: the video network starts loading
  e().runFrames(59);
  m.ShowVelmoAd();
  EXPECT_EQ(AdNetworks::videosShown, 0) << "59 frames are less than one second";
  // The call above used up the video's turn; back at 0, the next call is the video's again.
  adsmanager::velmoAds = 0;
  // The 60th frame after the start completes the one-second load.
  e().frame();
  m.ShowVelmoAd();
  EXPECT_EQ(AdNetworks::videosShown, 1);
  EXPECT_EQ(count("velmo adsssss"), 1);
  EXPECT_EQ(count("test video shown"), 1);
  m.ShowVelmoAd();  // the interstitial's turn
  m.ShowVelmoAd();
  EXPECT_EQ(AdNetworks::videosShown, 1) << "the next video is not loaded yet";
  seconds(1);
  // The counter stands at 3, so this call is the interstitial's turn and the next one brings the
  // second video.
  m.ShowVelmoAd();
  m.ShowVelmoAd();
  EXPECT_EQ(AdNetworks::videosShown, 2);
  EXPECT_EQ(AdNetworks::interstitialsShown, 2);
}

TEST_F(Ads, TheCounterKeepsAlternatingPastTheLargestInt) {
  adsmanager& m = manager();
  e().frame();
  seconds(1);
  // The first call reaches 2147483647, which is odd, and the second wraps to -2147483648, which is
  // even, so the turns keep alternating across the wrap.
  adsmanager::velmoAds = INT32_MAX - 1;
  m.ShowVelmoAd();  // odd: video
  m.ShowVelmoAd();  // wraps to an even count: interstitial
  EXPECT_EQ(adsmanager::velmoAds, INT32_MIN);
  EXPECT_EQ(AdNetworks::videosShown, 1);
  EXPECT_EQ(AdNetworks::interstitialsShown, 1);
}

TEST_F(Ads, InterstitialsShowOnlyWhenLoadedAndAFailedOneIsNeverRequestedAgain) {
  // The two counts are those expected after `calls` calls; the checks add the effect of one last
  // call.
  struct Case {
    const char* name;
    bool fill;
    int calls;
    int shown, requests;
  };
  for (const Case& c : {Case{"two calls in a row show one ad", true, 2, 1, 2},
                        Case{"no fill: never shown, no new request", false, 3, 0, 1}}) {
    SCOPED_TRACE(c.name);
    fresh();
    // Set after fresh(), which puts the statics back, and before the manager's first frame, which
    // sends the first request.
    AdNetworks::interstitialFill = c.fill;
    adsmanager& m = manager();
    e().frame();
    seconds(1);
    for (int i = 0; i < c.calls; ++i) m.showinterstitial();
    // From here a new request would be filled, so a count of zero shown can only mean that no new
    // request was made.
    AdNetworks::interstitialFill = true;
    seconds(2);
    m.showinterstitial();  // a failed load stays failed; a filled one shows
    // Filled: the last call shows the second ad and requests a third, giving 2 shown and 3
    // requests. Unfilled: the single request from the start remains the only one.
    EXPECT_EQ(AdNetworks::interstitialsShown, c.fill ? c.shown + 1 : 0);
    EXPECT_EQ(AdNetworks::interstitialRequests, c.fill ? c.requests + 1 : 1);
  }
}

TEST_F(Ads, BannerShowsAtTheTopAndEachCallDoesWhatItsNameSays) {
  adsmanager& m = manager();
  e().frame();
  m.show_banner();  // before any RequestBanner: a view is made first
  EXPECT_EQ(AdNetworks::bannerViews, 1);
  seconds(1);
  EXPECT_TRUE(AdNetworks::bannerVisible);
  EXPECT_EQ(count("test banner shown"), 1);
  m.RequestBanner();  // would leave the shown banner unhideable
  EXPECT_FALSE(AdNetworks::bannerVisible) << "a new view replaces the old one";
  m.show_banner();
  seconds(1);
  ASSERT_TRUE(AdNetworks::bannerVisible);
  m.hide_banner();
  EXPECT_FALSE(AdNetworks::bannerVisible);
  // The view is read through its bound field name; the text "0" would mean that there is none.
  EXPECT_NE(e().findComponent<adsmanager>()->classInfo().field("bannerView")->read(&m).toString(), "0")
      << "a fresh empty view is ready";
  m.show_banner();
  seconds(1);
  EXPECT_TRUE(AdNetworks::bannerVisible) << "hide then show shows a banner again";
  adsmanager& fresh = manager("Fresh");
  fresh.hide_banner();  // before any RequestBanner: no crash, nothing shown
  EXPECT_TRUE(AdNetworks::bannerVisible) << "only its own view";
  e().remove(m.object());
  // The frame lets the removal finish before its effect is checked.
  e().frame();
  EXPECT_FALSE(AdNetworks::bannerVisible) << "a manager that goes takes its banner along";
}

TEST_F(Ads, TheFirstManagerIsTheInstanceUntilItsObjectIsGone) {
  adsmanager& first = manager("First");
  adsmanager& second = manager("Second");
  // No frame has run yet, so the first manager must have claimed the instance when it was added,
  // not when it started.
  EXPECT_EQ(adsmanager::instence.get(), &first);
  EXPECT_NE(adsmanager::instence.get(), &second);
  e().remove(first.object());
  e().frame();
  EXPECT_FALSE(adsmanager::instence) << "a weak reference: gone with its object";
  adsmanager& third = manager("Third");
  EXPECT_EQ(adsmanager::instence.get(), &third) << "the next manager created takes its place";
}

TEST_F(Ads, RefusedIdentifiersCostOnlyTheirAds) {
  // The errors are compared in order: the game id is refused first, then the interstitial id, and
  // the banner id last, because a banner view is made only by show_banner.
  struct Case {
    std::string banner, interstitial, game;
    V errors;
    bool bannerShows, interstitialShows, videoShows;
  };
  const std::string ok = "twinmode-test/1000000001";
  const std::vector<Case> cases = {
      {"",
       ok,
       "3000001",
       {"test ad network: refused the banner ad unit id \"\": it is empty; no banner ads"},
       false,
       true,
       true},
      {"pub with space/1",
       "pub/12x",
       "3000001",
       {"test ad network: refused the interstitial ad unit id \"pub/12x\": it is not PUBLISHER/UNIT (letters, "
        "digits and '-', a slash, digits); no interstitial ads",
        "test ad network: refused the banner ad unit id \"pub with space/1\": it is not PUBLISHER/UNIT (letters, "
        "digits and '-', a slash, digits); no banner ads"},
       false,
       false,
       true},
      {ok,
       ok,
       "123456",
       {"test video network: refused the game id \"123456\": it is not seven decimal digits; no video ads"},
       true,
       true,
       false},
      {ok,
       "/1",
       "",
       {"test video network: refused the game id \"\": it is empty; no video ads",
        "test ad network: refused the interstitial ad unit id \"/1\": it is not PUBLISHER/UNIT (letters, digits and "
        "'-', a slash, digits); no interstitial ads"},
       true,
       false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.banner + " | " + c.interstitial + " | " + c.game);
    fresh();
    adsmanager& m = manager();
    // The identifiers are replaced between adding the manager and its first frame, in time for its
    // start to use them.
    m.rovik_banner_id = c.banner;
    m.rovik_intersttitial_id = c.interstitial;
    m.AndroidVelmoAds = c.game;
    e().frame();
    m.show_banner();
    seconds(1);
    // Two calls cover one video turn and one interstitial turn, so the interstitial's line is
    // logged exactly once whichever identifiers were refused.
    m.ShowVelmoAd();
    m.ShowVelmoAd();
    EXPECT_EQ(errors(), c.errors);
    EXPECT_EQ(AdNetworks::bannerVisible, c.bannerShows);
    EXPECT_EQ(AdNetworks::interstitialsShown, c.interstitialShows ? 1 : 0);
    EXPECT_EQ(AdNetworks::videosShown, c.videoShows ? 1 : 0);
    EXPECT_EQ(count("Intersitial adsss"), 1) << "the manager goes on";
  }
}

TEST_F(Ads, IdentifiersComeFromTheBuildSettings) {
  // The process id in the name keeps test processes running side by side from sharing the file.
  const auto file = std::filesystem::temp_directory_path() / ("ads_settings_" + std::to_string(::getpid()) + ".cfg");
  std::ofstream(file) << "# test build\nadBannerUnitId = pub-a/11\nadInterstitialUnitId = pub-b/22\n"
                         "adRewardedUnitId = pub-c/33\nvideoGameId = 7654321\nvideoTestMode = maybe\n";
  const std::string saved = adsmanager::settingsFile;
  adsmanager::settingsFile = file.string();
  adsmanager& m = manager();
  // The settings are read while the component is added, so the path can be put back and the file
  // deleted before any frame runs. The path is static and would otherwise point later managers to
  // a deleted file.
  adsmanager::settingsFile = saved;
  std::filesystem::remove(file);
  EXPECT_EQ(m.rovik_banner_id, "pub-a/11");
  EXPECT_EQ(m.rovik_intersttitial_id, "pub-b/22");
  EXPECT_EQ(m.rovik_reward_Ad_id, "pub-c/33");
  EXPECT_EQ(m.AndroidVelmoAds, "7654321");
  EXPECT_TRUE(m.isTestMod) << "an unclear flag keeps test mode on";
  EXPECT_EQ(errors(), V{"adsmanager: videoTestMode is \"maybe\", not true or false; test mode stays on"});
}

TEST_F(Ads, AShownAdStaysOnTheScreenForShowSecondsOfUnscaledTime) {
  AdNetworks::showSeconds = 2;
  adsmanager& m = manager();
  e().frame();
  seconds(1);
  // At scale 0 scaled time stands still, so only unscaled time can close the ad.
  e().time().setTimeScale(0);
  m.showinterstitial();
  EXPECT_EQ(AdNetworks::onScreen, "interstitial");
  EXPECT_EQ(e().service<adnet::AdClients>()->onScreen(), V{"interstitial, full screen"});
  // Makes the next call the video's turn; its load had a full second, so only the ad on the screen
  // can hold it back.
  adsmanager::velmoAds = 0;
  m.ShowVelmoAd();
  EXPECT_EQ(AdNetworks::videosShown, 0) << "one full-screen ad at a time";
  seconds(2);
  EXPECT_EQ(AdNetworks::onScreen, "") << "closes in unscaled time, even while the game is paused";
}

}  // namespace
