#pragma once
// The ad networks of this build: they behave like the real clients in test
// mode and never touch the network. A requested ad is filled `loadSeconds`
// unscaled seconds later, or never while the network has no fill (the fill
// flag is read when the ad is due); a shown interstitial or video stays on
// the screen for `showSeconds` unscaled seconds (0: it closes at once, as a
// headless run has nobody to close it); a banner shows at the top once its
// request is filled and goes when its view is destroyed. The video placement
// is filled `loadSeconds` after initialisation and again after each video
// shown.
//
// Scenarios steer and observe them through the statics of `AdNetworks`;
// each impression also writes one log line ("test interstitial shown",
// "test video shown", "test banner shown").

#include <string>

#include "engine/engine.h"

namespace adnet {

class AdNetworks : public eng::ScriptComponent {
 public:
  // Steering.
  static inline bool interstitialFill = true;
  static inline bool videoFill = true;
  static inline bool bannerFill = true;
  static inline float loadSeconds = 1;
  static inline float showSeconds = 0;
  // Observation.
  static inline int32_t interstitialsShown = 0;
  static inline int32_t videosShown = 0;
  static inline int32_t interstitialRequests = 0;  // interstitial loads started
  static inline bool bannerVisible = false;
  static inline int32_t bannerViews = 0;  // banner views created
  static inline std::string onScreen;     // "interstitial", "video" or ""

  static void bind(eng::ClassBinder<AdNetworks>& b);
};

// Adds the test networks to an engine as its `AdClients`.
void installTestNetworks(eng::Engine& e);

}  // namespace adnet
