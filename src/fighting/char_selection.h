#pragma once
// The fighter selection ("CharacterSelection"): a row of portrait buttons
// (`UICharSelectionPortrait`) that choose an owned fighter or open the buy
// panel, and a showroom driven by `CharSelection` whose camera glides to the
// model shown while arrow buttons step through the models. `CharSelection`
// also keeps the coin label, performs the purchase and, on continue, fades
// out and loads the fighting scene half a second later.
//
// Fighter N is owned when the store's "unlock" + N is not 0. The chosen
// fighter, its portrait picture and name go to the fighting scene through
// `brawler::GlobalPlayerData`.
//
// The showroom index is kept inside the showroom (0..models-1) whatever the
// number of models, and each arrow is shown only while a step that way stays
// inside; with two or more models this is the usual left-off-at-the-start,
// right-off-at-the-end rule.
//
// A purchase makes the debit and the ownership flag durable together: the
// store is flushed after the debit and again after the flag, so a process
// killed at any moment keeps both or neither of them.

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/math/rgba.h"
#include "engine/math/vec2.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "packages/brawler/types.h"

class UICharSelectionPortrait : public eng::ScriptComponent {
 public:
  std::shared_ptr<const eng::ObjectTemplate> PlayerPrefab;
  eng::Ref<eng::Image> Border;
  eng::Rgba BorderColorDefault{0, 0, 0, 0};
  eng::Rgba BorderColorOver{0, 0, 0, 0};
  eng::Rgba BorderColorHighlight{0, 0, 0, 0};
  std::string PlaySFXOnClick;
  bool Selected = false;
  int32_t price = 0;
  eng::Ref<eng::Image> lockbutton;
  int32_t value = 0;
  std::shared_ptr<const eng::Texture> HUDPortrait;
  std::string playername;

  void tick() override;
  void uiPointerEntered() override { Select(); }
  void uiPointerExited() override { Deselect(); }

  void Select();
  void Deselect();
  void OnClick();
  void unlockplayer();
  void ResetAllButtons();

  static void bind(eng::ClassBinder<UICharSelectionPortrait>& b);
};

class CharSelection : public eng::ScriptComponent {
 public:
  eng::Ref<eng::SceneObject> ContinueButton;
  std::string ContinueButtonSFXOnClick;
  std::string charselectionsound = "charselect";
  std::string loadLevelOnExit = "Game";
  bool rightButtonDown = false;
  bool leftButtonDown = false;
  std::vector<eng::Ref<UICharSelectionPortrait>> portraits;
  std::vector<eng::Ref<eng::SceneObject>> characters;
  int32_t charnumber = 0;
  eng::Ref<eng::SceneObject> buy;
  int32_t value = 0;
  int32_t price = 0;
  eng::Ref<eng::Text> coins;
  eng::Ref<eng::Text> playerprice;
  eng::Ref<eng::Text> playerpower;
  eng::Ref<eng::Text> heart;
  eng::Ref<eng::Text> zehr;
  eng::Ref<eng::Text> crown;
  std::vector<std::shared_ptr<const eng::ObjectTemplate>> terrains;
  eng::Ref<eng::SceneObject> terrains_instance;
  std::vector<std::shared_ptr<const eng::ObjectTemplate>> rooster;
  std::vector<eng::Ref<eng::SceneObject>> roosterinstance;
  eng::Ref<eng::SceneObject> left;
  eng::Ref<eng::SceneObject> right;
  std::vector<eng::Ref<eng::SceneObject>> players;
  int32_t rooster_material_number = 0;
  eng::Ref<eng::SceneObject> Camera;
  int32_t terrainnum = 0;
  eng::Vec3 defaultdistance{1, 2, 5};

  void enabled() override;
  void disabled() override;
  void started() override;
  void tick() override;

  // Arrow buttons.
  void next();
  void prev();
  void SelectPlayer(std::shared_ptr<const eng::ObjectTemplate> playerPrefab, int32_t valuee, int32_t pricee);
  void unlockplayer();
  void OnContinueButtonClick();
  void setContinueButtonVisible();
  void loadLevel();
  void InputEvent(eng::Vec2 dir);
  void OnLeftButtonDown();
  void OnRightButtonDown();
  void CombatInputEvent(brawler::INPUTACTION action);

  // The fighter selection of the loaded scenes, if any.
  static CharSelection* instance();

  static void bind(eng::ClassBinder<CharSelection>& b);

 private:
  // Keeps the showroom index inside the showroom.
  void clampIndex();
};
