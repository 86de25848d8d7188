/*
 * Shows and hides named screens and carries out the actions of their buttons. A manager first
 * settles in created whether it takes the post, and instance then finds the one that did. The
 * chosen level travels through the save store: whichlevel writes it and ShowMenu reads it back for
 * the label.
 */
#include "fighting/ui_manager.h"

#include "engine/platform/url_opener.h"
#include "engine/store/save_store.h"
#include "packages/brawler/audio_player.h"

namespace {
constexpr const char* kFighterSelectionScene = "CharacterSelection";
}

void UIManager::created() {
  // Only a manager already in office counts as a rival, so two that have not yet taken the post
  // cannot remove each other. One that is being removed is passed over, which leaves the post free
  // for this one.
  for (UIManager* other : eng::engine().findComponents<UIManager>(true)) {
    if (other == this || !other->inOffice_ || other->object().removalPending()) continue;
    // The first user interface stays for the process; this one goes before
    // anyone can find it.
    object().setActive(false);
    eng::remove(object());
    return;
  }
  inOffice_ = true;
  const std::string address =
      eng::readBuildSetting(settingsFile, "privacyPolicyUrl", "GAME_PRIVACY_POLICY_URL", "UIManager");
  if (!address.empty()) prvivacyurl = address;
  // Screens left active in the scene are hidden here, so nothing shows until ShowMenu asks for it.
  DisableAllScreens();
  object().setSurvivesLoads(true);
}

// Searches anew on each call instead of keeping a pointer, so there is none to go stale when a
// manager is removed.
UIManager* UIManager::instance() {
  for (UIManager* m : eng::engine().findComponents<UIManager>())
    if (m->inOffice_ && m->isActiveAndEnabled() && !m->object().removalPending()) return m;
  return nullptr;
}

void UIManager::touchControls(bool on) {
  UIManager* m = instance();
  if (!m) return;
  if (on)
    m->ShowMenu("TouchScreenControl", false);
  else
    m->CloseMenu("TouchScreenControl");
}

void UIManager::DisableAllScreens() {
  for (const UI_Screen& s : UIMenus) {
    if (s.UI_Object)
      s.UI_Object->setActive(false);
    else
      eng::logInfo("Null ref found in UI with name: " + s.UI_Name);
  }
}

void UIManager::ShowMenu(std::string name, bool disableAllScreens) {
  // Hiding must come first, or the screen shown below would be hidden with the rest. An unknown
  // name is only logged: the fade and the label update still run.
  if (disableAllScreens) DisableAllScreens();
  // The last record of that name wins; the walk does not stop early.
  eng::SceneObject* shown = nullptr;
  for (const UI_Screen& s : UIMenus)
    if (s.UI_Name == name) shown = s.UI_Object.get();
  if (shown)
    shown->setActive(true);
  else
    eng::logInfo("no menu found with name: " + name);
  if (UI_fader) {
    UI_fader->object().setActive(true);
    UI_fader->Fade(brawler::FadeDirection::FadeIn, 1.0f, 0.3f);
  }
  // In the fighter selection the label keeps the number shown last.
  if (eng::engine().activeSceneName() != kFighterSelectionScene)
    levell = eng::saturatingAdd(eng::store().getInt("selectedlevel"), 1);
  // The number is one above the stored choice, so a stored 4 reads 5, and the saturating addition
  // keeps the largest value from wrapping. It is updated even when there is no label to show it.
  if (levels) levels->text = std::to_string(levell);
}

void UIManager::ShowMenu(std::string name) {
  ShowMenu(std::move(name), true);
  brawler::playSFX(ContinueButtonSFXOnClick);
}

// Acts on every record of the name, where ShowMenu picks one, and says nothing when none matches.
void UIManager::CloseMenu(std::string name) {
  for (const UI_Screen& s : UIMenus)
    if (s.UI_Name == name && s.UI_Object) s.UI_Object->setActive(false);
}

void UIManager::pause() { eng::gameTime().setTimeScale(0); }

void UIManager::resume() { eng::gameTime().setTimeScale(1); }

void UIManager::menuscreen() { eng::engine().loadScene(kFighterSelectionScene); }

// Only records the choice. No scene is loaded here, and the label follows at the next ShowMenu
// outside the fighter selection.
void UIManager::whichlevel(int32_t num) {
  eng::store().setInt("selectedlevel", num);
  brawler::playSFX(ContinueButtonSFXOnClick);
}

void UIManager::showprivacy() {
  // The opener refuses (and logs) anything but a plain http or https address.
  eng::openUrl(prvivacyurl);
}

void UIManager::StartSceneButton() {
  // This object survives the load, so a screen left active would still be up over the start scene.
  DisableAllScreens();
  eng::engine().loadScene("Start");
}

void UIManager::bind(eng::ClassBinder<UIManager>& b) {
  // ShowMenu is overloaded, so each cast names the signature whose address is meant; without it
  // the address would be ambiguous.
  b.field("UI_fader", &UIManager::UI_fader)
      .field("UIMenus", &UIManager::UIMenus)
      .field("levels", &UIManager::levels)
      .field("level_selection", &UIManager::level_selection)
      .field("levell", &UIManager::levell)
      .field("prvivacyurl", &UIManager::prvivacyurl)
      .field("ContinueButtonSFXOnClick", &UIManager::ContinueButtonSFXOnClick)
      .op("ShowMenu", static_cast<void (UIManager::*)(std::string, bool)>(&UIManager::ShowMenu))
      .op("ShowMenu", static_cast<void (UIManager::*)(std::string)>(&UIManager::ShowMenu))
      .op("CloseMenu", &UIManager::CloseMenu)
      .op("DisableAllScreens", &UIManager::DisableAllScreens)
      .op("pause", &UIManager::pause)
      .op("resume", &UIManager::resume)
      .op("menuscreen", &UIManager::menuscreen)
      .op("whichlevel", &UIManager::whichlevel)
      .op("showprivacy", &UIManager::showprivacy)
      .op("StartSceneButton", &UIManager::StartSceneButton);
}
