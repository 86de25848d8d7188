#pragma once
// The fighting mode's screen manager: a list of named screen objects, shown
// and hidden by name with a reveal fade, a level-number label, and the small
// global actions of the screens' buttons (pause, resume, back to the fighter
// selection, level choice, privacy page).
//
// The manager sits on the root of the user interface object, which survives
// scene loads. Exactly one manager lives at a time: one created while another
// is already up removes its own object at once (deactivated now, gone at the
// end of the frame), so a scene that still carries a user interface of its
// own does not bring a second one. Others find the manager with
// `UIManager::instance()`.
//
// The privacy page address is a setting of the build: "privacyPolicyUrl" in
// the settings file (data/settings.cfg), overridden by the environment
// variable GAME_PRIVACY_POLICY_URL; it is read into `prvivacyurl` when the
// manager is created (the scene's value stays when the build gives none). It
// is opened through the platform's web opener, which takes http and https
// addresses only and starts no shell.

#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/platform/build_settings.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "packages/brawler/screen_fader.h"

// One screen: its name (matched exactly) and the object shown as it.
struct UI_Screen {
  std::string UI_Name;
  eng::Ref<eng::SceneObject> UI_Object;

  static void reflect(eng::RecordBinder<UI_Screen>& b) {
    b.field("UI_Name", &UI_Screen::UI_Name).field("UI_Object", &UI_Screen::UI_Object);
  }
};

class UIManager : public eng::ScriptComponent {
 public:
  eng::Ref<brawler::ScreenFader> UI_fader;
  std::vector<UI_Screen> UIMenus;
  eng::Ref<eng::Text> levels;
  std::vector<eng::Ref<eng::Image>> level_selection;
  int32_t levell = 0;
  std::string prvivacyurl;
  std::string ContinueButtonSFXOnClick;

  void created() override;

  void ShowMenu(std::string name, bool disableAllScreens);
  void ShowMenu(std::string name);
  void CloseMenu(std::string name);
  void DisableAllScreens();
  void pause();
  void resume();
  void menuscreen();
  void whichlevel(int32_t num);
  void showprivacy();
  // A way out that the mode's own screens lack: every screen is hidden (the
  // user interface stays, showing nothing) and the app's start scene loads.
  void StartSceneButton();

  // The framework's touch-controls hook: shows "TouchScreenControl" beside
  // the screens already shown, or closes it.
  static void touchControls(bool on);

  // The manager of the loaded scenes (active, not being removed); null when
  // there is none, and callers then skip what they wanted of it.
  static UIManager* instance();

  static void bind(eng::ClassBinder<UIManager>& b);

  // The build's settings file; tests point it elsewhere.
  static inline std::string settingsFile = eng::defaultSettingsFile();

 private:
  // Set once this manager has taken the post; a later one sees it.
  bool inOffice_ = false;
};
