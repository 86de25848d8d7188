#pragma once
// The one component through which the game shows ads. It starts both ad
// clients when its scene starts, keeps one interstitial loading or loaded,
// shows it on request and loads the next at once, manages a banner at the
// top of the screen, and alternates video ads and interstitials on a
// process-wide counter.
//
// `instence` is the first manager created; it is taken over by the next one
// created after its object is gone. The identifiers default to the build's
// settings (settings.cfg: adBannerUnitId, adInterstitialUnitId,
// adRewardedUnitId, videoGameId, videoTestMode) and may be set in the scene.
// Without ad clients, or with an identifier a client refuses, the manager
// goes on without those ads. Main thread only.

#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/platform/build_settings.h"
#include "packages/adnet/ad_clients.h"

class adsmanager : public eng::ScriptComponent {
 public:
  adsmanager();

  bool isTestMod = true;
  static inline eng::Ref<adsmanager> instence;
  std::string rovik_banner_id;
  std::string rovik_intersttitial_id;
  std::string rovik_reward_Ad_id;  // read by no operation
  std::string AndroidVelmoAds;
  // Calls of ShowVelmoAd in this process; never stored.
  static inline int32_t velmoAds = 0;

  // The build settings file the identifiers are read from (tests point it
  // elsewhere).
  static inline std::string settingsFile = eng::defaultSettingsFile();

  void created() override;
  void started() override;

  void RequestBanner();
  void show_banner();
  void hide_banner();
  void showinterstitial();
  void ShowVelmoAd();

  static void bind(eng::ClassBinder<adsmanager>& b);

 private:
  void RequestInterstitial();
  // Ids of the current view and ad for the runner (0: none).
  int32_t bannerViewId() const { return bannerView ? bannerView->id() : 0; }
  int32_t interstitialId() const { return interstitial ? interstitial->id() : 0; }

  std::unique_ptr<adnet::BannerView> bannerView;
  std::unique_ptr<adnet::InterstitialAd> interstitial;
};
