// The build's settings file as the game reads it: each input is written as
// the settings file, and the components that read it do so on a fresh app
// (the ad manager reads its identifiers and test mode and starts the ad
// clients with them, the fighting menu reads the privacy page and opens it,
// the main menu reads the store page and opens it; addresses are only
// recorded). Every key the build reads is also read on its own, with the
// same override variables.
#include <filesystem>

#include "ads/adsmanager.h"
#include "driving/main_menu.h"
#include "engine/engine.h"
#include "engine/platform/build_settings.h"
#include "engine/platform/url_opener.h"
#include "engine/runtime.h"
#include "fighting/ui_manager.h"
#include "fuzz_support.h"
#include "modules/modules.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  game::registerModules();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file = (fuzz::folder() / "settings.cfg").string();
  fuzz::writeFile(file, data, size);

  eng::Runtime runtime;
  eng::setUrlRecordOnly(true);
  adsmanager::settingsFile = file;
  UIManager::settingsFile = file;
  MainMenu::settingsFile = file;
  {
    eng::Engine e;
    game::installModules(e);
    eng::SceneObject& o = e.createObject("Menus");
    o.addComponent<adsmanager>();
    UIManager& ui = o.addComponent<UIManager>();
    e.frame();
    ui.showprivacy();
    const std::string store = MainMenu::storePageAddress(file);
    if (!store.empty()) eng::openUrl(store);
    for (const std::string& url : eng::openedUrls())
      fuzz::check(eng::UrlOpener::isWebAddress(url), "only web addresses are opened: " + url);
    e.clearWorld();
  }
  const char* const keys[][2] = {{"storePageUrl", "GAME_STORE_PAGE_URL"},
                                 {"adBannerUnitId", "GAME_AD_BANNER_ID"},
                                 {"adInterstitialUnitId", "GAME_AD_INTERSTITIAL_ID"},
                                 {"adRewardedUnitId", "GAME_AD_REWARDED_ID"},
                                 {"videoGameId", "GAME_VIDEO_GAME_ID"},
                                 {"videoTestMode", "GAME_VIDEO_TEST_MODE"},
                                 {"privacyPolicyUrl", "GAME_PRIVACY_POLICY_URL"}};
  for (const auto& [key, variable] : keys) eng::readBuildSetting(file, key, variable, "fuzz");
  return 0;
}
