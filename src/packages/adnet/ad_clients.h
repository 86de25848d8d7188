#pragma once
// What the game needs of the two ad networks: a banner-and-interstitial client
// addressed by ad unit identifiers, and a video client addressed by a game
// identifier and a test-mode flag. The ad manager talks to these interfaces
// only, so a phone build plugs its real clients in through `AdClients`; this
// build installs the test networks (test_networks.h).
//
// Main thread only. Ads and views belong to whoever created them; destroying
// one takes it off the screen and cancels its pending load.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace adnet {

// A default request: no targeting, no extras.
struct AdRequest {};

enum class AdSize { SmartBanner };  // full screen width
enum class AdPosition { Top, Bottom };

class InterstitialAd {
 public:
  virtual ~InterstitialAd() = default;
  // Starts loading; the ad reports loaded once the network has filled it.
  virtual void load(const AdRequest& request) = 0;
  virtual bool isLoaded() const = 0;
  // Shows a loaded ad (which is then used up); does nothing otherwise.
  virtual void show() = 0;
  // A number that names this ad in reports (0 is never used).
  virtual int32_t id() const = 0;
};

class BannerView {
 public:
  virtual ~BannerView() = default;
  // The banner appears when the ad arrives.
  virtual void load(const AdRequest& request) = 0;
  // Off the screen for good; later loads do nothing.
  virtual void destroy() = 0;
  virtual int32_t id() const = 0;
};

class BannerInterstitialClient {
 public:
  virtual ~BannerInterstitialClient() = default;
  // `done` runs on the main thread once the client is ready.
  virtual void initialize(std::function<void()> done) = 0;
  virtual AdRequest defaultRequest() const { return {}; }
  // Null, with one log line, when the identifier is empty or malformed.
  virtual std::unique_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) = 0;
  virtual std::unique_ptr<BannerView> createBannerView(const std::string& adUnitId, AdSize size,
                                                       AdPosition position) = 0;
};

class VideoClient {
 public:
  virtual ~VideoClient() = default;
  // A malformed game identifier is refused with one log line; the placement
  // then never becomes ready.
  virtual void initialize(const std::string& gameId, bool testMode) = 0;
  virtual bool isReady() const = 0;
  virtual void show() = 0;
};

// The clients of this engine, as a service; absent when the build has none.
class AdClients : public eng::EngineService {
 public:
  virtual BannerInterstitialClient& bannerAndInterstitial() = 0;
  virtual VideoClient& video() = 0;
  // What the clients have on the screen now, one line each (for the front
  // ends' screen listing); empty when a client cannot tell.
  virtual std::vector<std::string> onScreen() const { return {}; }
};

// The current engine's clients, or null.
AdClients* clients();

// Identifier rules shared by every client: an ad unit identifier is
// "PUBLISHER/UNIT" (letters, digits and '-' before the slash, digits after,
// at most 64 characters); a game identifier is seven decimal digits. False
// with `why` set otherwise.
bool validAdUnitId(const std::string& id, std::string& why);
bool validGameId(const std::string& id, std::string& why);

}  // namespace adnet
