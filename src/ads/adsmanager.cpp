/*
 * Shows banner, interstitial and video ads through the clients that adnet::clients() returns. Unit
 * ids and test mode are read from build settings at construction; started() then initializes both
 * networks and requests the first interstitial, so that one can be ready before it is asked for.
 * The banner and interstitial handles are kept between calls, and each show of an interstitial
 * requests its successor. Without clients the methods do nothing beyond logging.
 */
#include "ads/adsmanager.h"

#include "engine/core/log.h"

namespace {

std::string setting(const std::string& key, const char* variable) {
  return eng::readBuildSetting(adsmanager::settingsFile, key, variable, "adsmanager");
}

// Test mode stays on unless the setting plainly says otherwise: a typo must
// not send real ad traffic from a test build.
bool testModeSetting() {
  // An empty setting gives test mode silently; "False" is logged and gives it too, as the
  // comparison is exact.
  const std::string v = setting("videoTestMode", "GAME_VIDEO_TEST_MODE");
  if (v == "false" || v == "0") return false;
  if (!v.empty() && v != "true" && v != "1")
    eng::logError("adsmanager: videoTestMode is \"" + v.substr(0, 16) + "\", not true or false; test mode stays on");
  return true;
}

}  // namespace

adsmanager::adsmanager()
    : isTestMod(testModeSetting()),
      rovik_banner_id(setting("adBannerUnitId", "GAME_AD_BANNER_ID")),
      rovik_intersttitial_id(setting("adInterstitialUnitId", "GAME_AD_INTERSTITIAL_ID")),
      rovik_reward_Ad_id(setting("adRewardedUnitId", "GAME_AD_REWARDED_ID")),
      AndroidVelmoAds(setting("videoGameId", "GAME_VIDEO_GAME_ID")) {}

void adsmanager::created() {
  // The first component created keeps the shared reference; later ones leave it alone.
  if (!instence) instence = eng::Ref<adsmanager>(this);
}

void adsmanager::started() {
  adnet::AdClients* ads = adnet::clients();
  if (!ads) {
    eng::logWarning("adsmanager " + object().path() + ": this build has no ad clients; no ads");
    return;
  }
  ads->bannerAndInterstitial().initialize([] {});
  ads->video().initialize(AndroidVelmoAds, isTestMod);
  RequestInterstitial();
}

void adsmanager::RequestInterstitial() {
  adnet::AdClients* ads = adnet::clients();
  if (!ads) return;
  adnet::BannerInterstitialClient& net = ads->bannerAndInterstitial();
  interstitial = net.createInterstitial(rovik_intersttitial_id);
  if (interstitial) interstitial->load(net.defaultRequest());
}

// Creates the view only; show_banner is what loads an ad into it.
void adsmanager::RequestBanner() {
  adnet::AdClients* ads = adnet::clients();
  if (!ads) return;
  // A view left behind would keep a banner on the screen that nothing can
  // hide any more.
  if (bannerView) bannerView->destroy();
  bannerView = ads->bannerAndInterstitial().createBannerView(rovik_banner_id, adnet::AdSize::SmartBanner,
                                                             adnet::AdPosition::Top);
}

void adsmanager::show_banner() {
  if (!bannerView) RequestBanner();
  adnet::AdClients* ads = adnet::clients();
  if (bannerView && ads) bannerView->load(ads->bannerAndInterstitial().defaultRequest());
}

void adsmanager::hide_banner() {
  if (!bannerView) RequestBanner();
  if (bannerView) {
    bannerView->destroy();
    // Cleared so that RequestBanner does not destroy the same view a second time. It then makes a
    // fresh, unloaded view for the next show_banner.
    bannerView.reset();
  }
  RequestBanner();
}

void adsmanager::showinterstitial() {
  // An ad still loading is left to finish: nothing is shown and no new request is made.
  if (!interstitial || !interstitial->isLoaded()) return;
  interstitial->show();
  RequestInterstitial();
}

void adsmanager::ShowVelmoAd() {
  // Counted in unsigned arithmetic: the alternation goes on past 2^31 calls.
  velmoAds = static_cast<int32_t>(static_cast<uint32_t>(velmoAds) + 1u);
  // Odd counts show a video, even ones an interstitial: from 0, the first call is a video's turn.
  // A video that isn't ready forfeits its turn. After wrapping, the count is negative and an odd
  // one leaves -1, hence the test against 0 and not 1.
  if (velmoAds % 2 != 0) {
    adnet::AdClients* ads = adnet::clients();
    if (ads && ads->video().isReady()) {
      ads->video().show();
      eng::logInfo("velmo adsssss");
    }
  } else {
    showinterstitial();
    eng::logInfo("Intersitial adsss");
  }
}

void adsmanager::bind(eng::ClassBinder<adsmanager>& b) {
  // The two handles are exposed through id properties instead of as fields. The static fields hold
  // one value for the whole class, so the alternation count is shared between components.
  b.property("bannerView", &adsmanager::bannerViewId)
      .property("interstitial", &adsmanager::interstitialId)
      .field("isTestMod", &adsmanager::isTestMod)
      .staticField("instence", &instence)
      .field("rovik_banner_id", &adsmanager::rovik_banner_id)
      .field("rovik_intersttitial_id", &adsmanager::rovik_intersttitial_id)
      .field("rovik_reward_Ad_id", &adsmanager::rovik_reward_Ad_id)
      .field("AndroidVelmoAds", &adsmanager::AndroidVelmoAds)
      .staticField("velmoAds", &velmoAds)
      .op("RequestBanner", &adsmanager::RequestBanner)
      .op("show_banner", &adsmanager::show_banner)
      .op("hide_banner", &adsmanager::hide_banner)
      .op("showinterstitial", &adsmanager::showinterstitial)
      .op("ShowVelmoAd", &adsmanager::ShowVelmoAd);
}
