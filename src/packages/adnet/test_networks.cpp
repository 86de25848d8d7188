/*
 * Simulates both ad networks on one shared state, Core. Loading an ad only records a due time;
 * each beginFrame runs advance, which compares the due times with unscaled time, settles the fills
 * and then runs the waiting initialisation callbacks. The clients share ownership of Core, while
 * ads and views hold it weakly and must lock it before each use. Settings come in and counts go
 * out through the statics of AdNetworks, which belong to the process and not to one engine.
 */
#include "packages/adnet/test_networks.h"

#include <algorithm>
#include <map>

#include "engine/core/log.h"
#include "packages/adnet/ad_clients.h"

namespace adnet {

namespace {

// Due times carry the same slack as the engine's waits: one second at 1/60 s
// per frame is due on frame 60, whatever the rounding of the sum.
constexpr double kSlack = 1e-6;

// Identifiers come from settings files; a log line quotes a short excerpt.
std::string excerpt(const std::string& s) { return s.size() <= 64 ? s : s.substr(0, 64) + "..."; }

// What both networks know, shared with the ads and views they hand out so
// that one outliving the engine does nothing instead of dangling.
struct Core {
  // An interstitial goes from Idle to Loading, then to Loaded or Failed, and from Loaded to Used
  // when shown; Idle, Failed and Used may start a new load. The video never becomes Used, as
  // showing it starts its next load at once.
  enum class Fill { Idle, Loading, Loaded, Failed, Used };
  struct Ad {
    Fill fill = Fill::Idle;
    double due = 0;
  };
  struct Banner {
    bool loading = false;
    bool visible = false;
    double due = 0;
  };

  // One counter serves both maps, so an interstitial and a banner never carry the same number.
  int32_t nextId = 1;
  std::map<int32_t, Ad> interstitials;
  std::map<int32_t, Banner> banners;
  std::vector<std::function<void()>> initDone;

  bool videoInitialised = false;
  bool videoRefused = false;
  Fill video = Fill::Idle;
  double videoDue = 0;

  // Has a meaning only while AdNetworks::onScreen is not empty.
  double closesAt = 0;

  static double now() { return eng::engine().time().unscaledTimePrecise(); }
  // A negative loadSeconds counts as zero. Even then the ad is not filled inside the load call but
  // at the next advance.
  static double dueIn() { return now() + std::max(0.0f, AdNetworks::loadSeconds); }

  // Worked out from all banners instead of being switched on and off, so removing one of two
  // visible banners leaves the flag true.
  void syncBanner() {
    AdNetworks::bannerVisible = std::any_of(banners.begin(), banners.end(), [](auto& b) { return b.second.visible; });
  }

  // An impression: counted, logged, and on the screen for a while.
  bool putOnScreen(const char* kind) {
    // The onScreen text doubles as a lock that lets one full-screen ad up at a time. Callers
    // change their own state only after a true result, so a refused ad stays loaded.
    if (!AdNetworks::onScreen.empty()) {
      eng::logWarning(std::string("test ad network: a ") + kind + " cannot show while the " + AdNetworks::onScreen +
                      " is on the screen");
      return false;
    }
    // With showSeconds at zero the lock is not taken, so another ad may show in the same frame.
    if (AdNetworks::showSeconds > 0) {
      AdNetworks::onScreen = kind;
      closesAt = now() + AdNetworks::showSeconds;
    }
    eng::logInfo(std::string("test ") + kind + " shown");
    return true;
  }

  void advance() {
    const double t = now() + kSlack;
    // Closing needs no call from outside: with showSeconds 5, an ad shown at 20.0 frees the screen
    // at the first advance from 25.0 on.
    if (!AdNetworks::onScreen.empty() && t >= closesAt) AdNetworks::onScreen.clear();
    for (auto& [id, ad] : interstitials)
      if (ad.fill == Fill::Loading && t >= ad.due) ad.fill = AdNetworks::interstitialFill ? Fill::Loaded : Fill::Failed;
    for (auto& [id, b] : banners)
      if (b.loading && t >= b.due) {
        b.loading = false;
        // Without a fill the request just ends; a banner already visible from an earlier load
        // stays up.
        if (AdNetworks::bannerFill) {
          b.visible = true;
          eng::logInfo("test banner shown");
        }
      }
    syncBanner();
    if (video == Fill::Loading && t >= videoDue) video = AdNetworks::videoFill ? Fill::Loaded : Fill::Failed;
    // The callbacks are moved out before they run, because one may call initialize again and
    // growing the vector during the walk would invalidate the loop. Such a new callback waits for
    // the next advance. They run last, outside the loops over the maps, so they are free to create
    // or destroy ads.
    std::vector<std::function<void()>> done;
    done.swap(initDone);
    for (auto& f : done)
      if (f) f();
  }
};

class TestInterstitial : public InterstitialAd {
 public:
  // Indexing the map creates this ad's entry in the Idle state. The destructor erases it, and
  // advance then finds nothing left to fill.
  TestInterstitial(std::shared_ptr<Core> core, int32_t id) : core_(core), id_(id) { core->interstitials[id]; }
  ~TestInterstitial() override {
    if (auto c = core_.lock()) c->interstitials.erase(id_);
  }
  void load(const AdRequest&) override {
    auto c = core_.lock();
    if (!c) return;
    Core::Ad& ad = c->interstitials[id_];
    // A repeated call neither moves the due time of a running load nor throws away an ad that is
    // ready, and it is not counted as a request.
    if (ad.fill == Core::Fill::Loading || ad.fill == Core::Fill::Loaded) return;
    ad = {Core::Fill::Loading, Core::dueIn()};
    ++AdNetworks::interstitialRequests;
  }
  bool isLoaded() const override {
    auto c = core_.lock();
    if (!c) return false;
    auto it = c->interstitials.find(id_);
    return it != c->interstitials.end() && it->second.fill == Core::Fill::Loaded;
  }
  void show() override {
    auto c = core_.lock();
    if (!c || !isLoaded()) return;
    // The ad is marked used only once the screen was free; after a refusal it can still be shown
    // later.
    if (!c->putOnScreen("interstitial")) return;
    c->interstitials[id_].fill = Core::Fill::Used;
    ++AdNetworks::interstitialsShown;
  }
  int32_t id() const override { return id_; }

 private:
  std::weak_ptr<Core> core_;
  int32_t id_;
};

class TestBanner : public BannerView {
 public:
  TestBanner(std::shared_ptr<Core> core, int32_t id) : core_(core), id_(id) { core->banners[id]; }
  ~TestBanner() override { destroy(); }
  void load(const AdRequest&) override {
    auto c = core_.lock();
    if (!c) return;
    // Looked up with find because indexing would recreate the entry that destroy erased and bring
    // the banner back.
    auto it = c->banners.find(id_);
    if (it == c->banners.end()) return;  // destroyed
    // Unlike an interstitial, a banner restarts its wait: loads at 3.0 and 3.5 with a loadSeconds
    // of 1 make it due at 4.5.
    it->second.loading = true;
    it->second.due = Core::dueIn();
  }
  // The destructor calls this too, so it may run twice; erasing an absent number does nothing. The
  // flag is refreshed at once, without waiting for the next advance.
  void destroy() override {
    auto c = core_.lock();
    if (!c) return;
    c->banners.erase(id_);
    c->syncBanner();
  }
  int32_t id() const override { return id_; }

 private:
  std::weak_ptr<Core> core_;
  int32_t id_;
};

class TestBannerInterstitial : public BannerInterstitialClient {
 public:
  explicit TestBannerInterstitial(std::shared_ptr<Core> core) : core_(std::move(core)) {}
  // Only queues the callback. It runs from a later advance and not inside this call, so the caller
  // can finish its own setup first.
  void initialize(std::function<void()> done) override { core_->initDone.push_back(std::move(done)); }
  std::unique_ptr<InterstitialAd> createInterstitial(const std::string& adUnitId) override {
    if (!accepted(adUnitId, "interstitial")) return nullptr;
    return std::make_unique<TestInterstitial>(core_, core_->nextId++);
  }
  std::unique_ptr<BannerView> createBannerView(const std::string& adUnitId, AdSize, AdPosition) override {
    if (!accepted(adUnitId, "banner")) return nullptr;
    ++AdNetworks::bannerViews;
    return std::make_unique<TestBanner>(core_, core_->nextId++);
  }

 private:
  // Runs before a number is taken or a view is counted, so a refused identifier leaves only its
  // log line and the caller gets null.
  static bool accepted(const std::string& id, const char* what) {
    std::string why;
    if (validAdUnitId(id, why)) return true;
    eng::logError(std::string("test ad network: refused the ") + what + " ad unit id \"" + excerpt(id) + "\": " + why +
                  "; no " + what + " ads");
    return false;
  }
  std::shared_ptr<Core> core_;
};

class TestVideo : public VideoClient {
 public:
  explicit TestVideo(std::shared_ptr<Core> core) : core_(std::move(core)) {}
  void initialize(const std::string& gameId, bool testMode) override {
    // A second initialisation (the next scene's manager) changes nothing, as
    // with the real clients.
    if (core_->videoInitialised) return;
    // Set before the identifier is checked, so a refusal is final as well: a later call with a
    // valid identifier returns early and the video stays Idle.
    core_->videoInitialised = true;
    std::string why;
    if (!validGameId(gameId, why)) {
      core_->videoRefused = true;
      eng::logError("test video network: refused the game id \"" + excerpt(gameId) + "\": " + why + "; no video ads");
      return;
    }
    if (!testMode) eng::logWarning("test video network: test mode is off, but this build only has test ads");
    core_->video = Core::Fill::Loading;
    core_->videoDue = Core::dueIn();
  }
  bool isReady() const override { return core_->video == Core::Fill::Loaded; }
  void show() override {
    if (!isReady() || !core_->putOnScreen("video")) return;
    ++AdNetworks::videosShown;
    // The next wait runs from the moment of showing, not of closing. With loadSeconds 1 and
    // showSeconds 5, a video shown at 20.0 is ready again at 21.0, but the screen stays taken
    // until 25.0.
    core_->video = Core::Fill::Loading;
    core_->videoDue = Core::dueIn();
  }

 private:
  std::shared_ptr<Core> core_;
};

class TestAdClients : public AdClients {
 public:
  TestAdClients() : core_(std::make_shared<Core>()), banner_(core_), video_(core_) {}
  BannerInterstitialClient& bannerAndInterstitial() override { return banner_; }
  VideoClient& video() override { return video_; }
  void beginFrame() override { core_->advance(); }
  std::vector<std::string> onScreen() const override {
    std::vector<std::string> out;
    for (auto& [id, b] : core_->banners)
      if (b.visible) out.push_back("banner at the top, full width");
    if (!AdNetworks::onScreen.empty()) out.push_back(AdNetworks::onScreen + ", full screen");
    return out;
  }

 private:
  // Must stay declared before the two clients: members are built in order of declaration, and both
  // clients copy this pointer.
  std::shared_ptr<Core> core_;
  TestBannerInterstitial banner_;
  TestVideo video_;
};

}  // namespace

// Registered under the interface type, which is the type clients() asks the engine for.
void installTestNetworks(eng::Engine& e) { e.addService<AdClients>(std::make_unique<TestAdClients>()); }

void AdNetworks::bind(eng::ClassBinder<AdNetworks>& b) {
  b.staticField("interstitialFill", &interstitialFill)
      .staticField("videoFill", &videoFill)
      .staticField("bannerFill", &bannerFill)
      .staticField("loadSeconds", &loadSeconds)
      .staticField("showSeconds", &showSeconds)
      .staticField("interstitialsShown", &interstitialsShown)
      .staticField("videosShown", &videosShown)
      .staticField("interstitialRequests", &interstitialRequests)
      .staticField("bannerVisible", &bannerVisible)
      .staticField("bannerViews", &bannerViews)
      .staticField("onScreen", &onScreen);
}

}  // namespace adnet
