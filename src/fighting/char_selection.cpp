/*
 * Runs the fighter selection screen: portraits report clicks to CharSelection, which either offers
 * the purchase or lets the player continue, while a separate showroom index leads the camera along
 * the spawned models. Ownership and coins live in the save store and are read again every tick, so
 * both classes see a purchase without notifying each other. enabled spawns the models and the
 * terrain and subscribes to input, and disabled undoes this. started collects the portraits that
 * left and right input then steps through.
 */
#include "fighting/char_selection.h"

#include <algorithm>

#include "engine/core/random.h"
#include "engine/input/input.h"
#include "engine/math/quat.h"
#include "engine/store/save_store.h"
#include "fighting/ui_manager.h"
#include "packages/brawler/audio_player.h"
#include "packages/brawler/events.h"
#include "packages/brawler/global_player_data.h"
#include "packages/brawler/input_manager.h"

namespace {

// Fighter 3 gives "unlock3". The purchase, the portraits and SelectPlayer all build the key here,
// so they agree on the name.
std::string ownershipKey(int32_t fighter) { return "unlock" + std::to_string(fighter); }

// This helper and the two below pass over an unset reference, so a label, image or button left out
// of the scene is simply skipped.
void turn(const eng::Ref<eng::Image>& img, bool on) {
  if (img) img->setEnabled(on);
}
void show(const eng::Ref<eng::SceneObject>& o, bool on) {
  if (o) o->setActive(on);
}
void setText(const eng::Ref<eng::Text>& t, const std::string& s) {
  if (t) t->text = s;
}

// The purchase both buy buttons make. False, with its log line, when the
// coins do not cover the price; nothing is written then.
bool buyFighter(int32_t price, int32_t fighter) {
  eng::SaveStore& s = eng::store();
  const int32_t coins = s.getInt("coins");
  // Equal amounts are enough: 500 coins buy a fighter priced 500 and leave 0.
  if (coins < price) {
    eng::logInfo("not enough cash");
    return false;
  }
  // A negative price from the scene would add coins; it cannot pass the
  // int32 range either way.
  const int64_t left = static_cast<int64_t>(coins) - price;
  // With 2147483647 coins and a price of -1, left is 2147483648 and is stored as 2147483647
  // instead of wrapping to a negative number.
  s.setInt("coins", static_cast<int32_t>(std::clamp<int64_t>(left, INT32_MIN, INT32_MAX)));
  s.save();
  s.setInt(ownershipKey(fighter), 1);
  // Flushed again, so a process killed now keeps the fighter it paid for.
  s.save();
  return true;
}

}  // namespace

// ---------------------------------------------------------------- portrait

void UICharSelectionPortrait::tick() {
  // Polling the store each tick makes a purchase from either buy button show up here. The
  // portrait's own image and the lock image are always set to opposite states.
  eng::Image* own = object().getComponent<eng::Image>();
  const bool owned = eng::store().getInt(ownershipKey(value)) != 0;
  if (own) own->setEnabled(owned);
  turn(lockbutton, !owned);
}

// Hover colours apply only while the portrait is not selected, so moving the pointer across a
// chosen one keeps its highlight.
void UICharSelectionPortrait::Select() {
  if (Border && !Selected) Border->color = BorderColorOver;
}

void UICharSelectionPortrait::Deselect() {
  if (Border && !Selected) Border->color = BorderColorDefault;
}

// Marks this portrait without touching the others; their Selected flags stay unless
// ResetAllButtons ran first, as it does in OnLeftButtonDown and OnRightButtonDown.
void UICharSelectionPortrait::OnClick() {
  eng::logInfo("clicked");
  Selected = true;
  if (Border) Border->color = BorderColorHighlight;
  brawler::playSFX(PlaySFXOnClick);
  if (CharSelection* cs = CharSelection::instance()) cs->SelectPlayer(PlayerPrefab, value, price);
  // The status display shows the portrait clicked last, owned or not.
  brawler::GlobalPlayerData::PlayerHUDPortrait = HUDPortrait;
  brawler::GlobalPlayerData::playername = playername;
}

// The result can be dropped: the lock image and the coin label pick up a purchase on their next
// tick.
void UICharSelectionPortrait::unlockplayer() { buyFighter(price, value); }

// Clears the flag on each portrait the engine finds, not just this one, so it can be called
// through whichever portrait is at hand.
void UICharSelectionPortrait::ResetAllButtons() {
  for (UICharSelectionPortrait* p : eng::engine().findComponents<UICharSelectionPortrait>()) p->Selected = false;
}

void UICharSelectionPortrait::bind(eng::ClassBinder<UICharSelectionPortrait>& b) {
  b.field("PlayerPrefab", &UICharSelectionPortrait::PlayerPrefab)
      .field("Border", &UICharSelectionPortrait::Border)
      .field("BorderColorDefault", &UICharSelectionPortrait::BorderColorDefault)
      .field("BorderColorOver", &UICharSelectionPortrait::BorderColorOver)
      .field("BorderColorHighlight", &UICharSelectionPortrait::BorderColorHighlight)
      .field("PlaySFXOnClick", &UICharSelectionPortrait::PlaySFXOnClick)
      .field("Selected", &UICharSelectionPortrait::Selected)
      .field("price", &UICharSelectionPortrait::price)
      .field("lockbutton", &UICharSelectionPortrait::lockbutton)
      .field("value", &UICharSelectionPortrait::value)
      .field("HUDPortrait", &UICharSelectionPortrait::HUDPortrait)
      .field("playername", &UICharSelectionPortrait::playername)
      .op("Select", &UICharSelectionPortrait::Select)
      .op("Deselect", &UICharSelectionPortrait::Deselect)
      .op("OnClick", &UICharSelectionPortrait::OnClick)
      .op("unlockplayer", &UICharSelectionPortrait::unlockplayer)
      .op("ResetAllButtons", &UICharSelectionPortrait::ResetAllButtons);
}

// ---------------------------------------------------------------- screen

CharSelection* CharSelection::instance() { return eng::engine().findComponent<CharSelection>(); }

void CharSelection::enabled() {
  terrainnum = eng::random().range(0, static_cast<int>(terrains.size()));
  // The scene gives one slot per model; a shorter list grows so that every
  // model has its slot.
  if (roosterinstance.size() < rooster.size()) roosterinstance.resize(rooster.size());
  // An unset template still takes its slot, as null, so that index i means the same model in both
  // lists and for rooster_material_number.
  for (size_t i = 0; i < rooster.size(); ++i)
    roosterinstance[i] = rooster[i] ? eng::engine().spawn(*rooster[i]) : nullptr;
  Camera = eng::engine().findWithTag("camera");
  // The listeners are registered under this component, which is how disabled finds them again. The
  // lambdas hold a raw this and must not outlive it.
  brawler::inputEvents().direction.add(*this, [this](eng::Vec2 d) { InputEvent(d); });
  brawler::inputEvents().combat.add(*this, [this](brawler::INPUTACTION a) { CombatInputEvent(a); });
  show(ContinueButton, false);
  const size_t t = static_cast<size_t>(terrainnum);
  // The range test covers an empty terrains list, where no index is valid, and the second test
  // covers an unset entry. Both leave terrains_instance null, which disabled checks.
  terrains_instance = t < terrains.size() && terrains[t] ? eng::engine().spawn(*terrains[t]) : nullptr;
}

void CharSelection::disabled() {
  if (terrains_instance) eng::remove(*terrains_instance);
  // Bounded by both sizes, because the two lists are public fields and may differ in length by
  // now.
  for (size_t i = 0; i < rooster.size() && i < roosterinstance.size(); ++i)
    if (roosterinstance[i]) eng::remove(*roosterinstance[i]);
  brawler::inputEvents().direction.remove(*this);
  brawler::inputEvents().combat.remove(*this);
}

void CharSelection::started() {
  rooster_material_number = 0;
  // portraits is also a bound field and may arrive filled; starting empty makes the order found
  // among the children the one that left and right follow.
  portraits.clear();
  for (UICharSelectionPortrait* p : object().getComponentsInChildren<UICharSelectionPortrait>()) portraits.push_back(p);
  show(buy, false);
  setText(coins, std::to_string(eng::store().getInt("coins")));
  // Keys and pads have no pointer: a fighter is chosen for them at once.
  if (brawler::InputManager* im = eng::engine().findComponent<brawler::InputManager>()) {
    // Has to come after the buy panel is hidden above: OnClick goes straight into SelectPlayer,
    // which opens that panel again when the first fighter is not owned.
    if (im->inputType == brawler::INPUTTYPE::JOYPAD || im->inputType == brawler::INPUTTYPE::KEYBOARD)
      if (UICharSelectionPortrait* first = object().getComponentInChildren<UICharSelectionPortrait>()) first->OnClick();
  }
}

void CharSelection::clampIndex() {
  // With three models last is 2, so an index of 3 becomes 2 and -1 becomes 0. Taking at least 1
  // before subtracting keeps an empty rooster from wrapping around; last is then 0.
  const int32_t last = static_cast<int32_t>(std::max<size_t>(rooster.size(), 1) - 1);
  rooster_material_number = std::clamp(rooster_material_number, 0, last);
}

void CharSelection::tick() {
  setText(coins, std::to_string(eng::store().getInt("coins")));
  // next and prev clamp as well, but the index is a public, bound field. It must not be negative
  // when it is cast to size_t below.
  clampIndex();
  const size_t index = static_cast<size_t>(rooster_material_number);

  // The camera glides to the model shown.
  eng::SceneObject* m = index < roosterinstance.size() ? roosterinstance[index].get() : nullptr;
  if (m && Camera) {
    const float dt = eng::gameTime().deltaTime();
    // The offset turns with the model, so the camera takes the same place relative to each one. An
    // unrotated model at the origin with the default offset puts the target at (1, 2, 5).
    const eng::Vec3 target = m->position() + m->rotation() * defaultdistance;
    const eng::Vec3 from = Camera->position();
    // Each tick covers the fraction dt of the remaining gap: at 0.02 s, a gap of 10 shrinks by
    // 0.2, so the glide slows as it nears the target. The clamp keeps a frame longer than a second
    // from overshooting.
    Camera->setPosition(from + (target - from) * eng::mathf::clamp01(dt));
    // Reads the camera position just set, so the aim is taken from the new place.
    const eng::Quat look = eng::Quat::lookRotation(m->position() - Camera->position());
    Camera->setRotation(eng::Quat::slerp(Camera->rotation(), look, dt));
  }

  // The showroom's labels are fixed texts, not the portraits' prices.
  const bool first = index == 0;
  setText(playerprice, first ? "0" : "500");
  for (const eng::Ref<eng::Text>* t : {&playerpower, &heart, &crown, &zehr}) setText(*t, first ? "x1" : "x3");
  show(left, index > 0);
  // With three models, index 0 shows only the right arrow, 1 shows both and 2 only the left.
  // Adding to the index rather than subtracting from the size keeps an empty rooster from wrapping
  // around.
  show(right, index + 1 < rooster.size());

  // At most one entry is active, the one matching the showroom index; if players is shorter than
  // that, all of them are hidden.
  for (size_t i = 0; i < players.size(); ++i) show(players[i], i == index);

  if (eng::input().getKeyDown(eng::Key::Return)) OnContinueButtonClick();
}

void CharSelection::next() {
  ++rooster_material_number;
  // A step past the last model is pulled back, so the index stays put, though the sound still
  // plays.
  clampIndex();
  brawler::playSFX(ContinueButtonSFXOnClick);
}

void CharSelection::prev() {
  --rooster_material_number;
  clampIndex();
  brawler::playSFX(ContinueButtonSFXOnClick);
}

void CharSelection::SelectPlayer(std::shared_ptr<const eng::ObjectTemplate> playerPrefab, int32_t valuee,
                                 int32_t pricee) {
  // Remembered for unlockplayer, which buys whichever fighter was passed here last.
  value = valuee;
  price = pricee;
  eng::logInfo("dddddddddddddddd");
  if (eng::store().getInt(ownershipKey(value)) == 1) {
    show(buy, false);
    brawler::GlobalPlayerData::Player1Prefab = std::move(playerPrefab);
    setContinueButtonVisible();
  } else {
    // Player1Prefab is left alone on this branch, so a click on a fighter not yet owned does not
    // replace the earlier choice.
    eng::logInfo("buyactive");
    show(buy, true);
    show(ContinueButton, false);
  }
}

// Buying does not choose the fighter: SelectPlayer has to run again to set Player1Prefab and show
// the continue button. When the coins fall short, the panel stays open.
void CharSelection::unlockplayer() {
  if (!buyFighter(price, value)) return;
  setText(coins, std::to_string(eng::store().getInt("coins")));
  show(buy, false);
}

void CharSelection::setContinueButtonVisible() { show(ContinueButton, true); }

void CharSelection::OnContinueButtonClick() {
  brawler::playSFX(ContinueButtonSFXOnClick);
  UIManager* ui = UIManager::instance();
  // Without a UIManager only the sound plays, and no load is scheduled.
  if (!ui) return;
  if (ui->UI_fader) ui->UI_fader->Fade(brawler::FadeDirection::FadeOut, 0.3f, 0.0f);
  // The call is scheduled by name, so the string has to match the loadLevel entry in bind. The
  // delay gives the fade time to run before the scene changes.
  scheduleCall("loadLevel", 0.5f);
}

void CharSelection::loadLevel() {
  if (loadLevelOnExit.empty()) {
    eng::logInfo("please define a level to load on character selection screen exit");
    return;
  }
  eng::engine().loadScene(loadLevelOnExit);
}

// The action is ignored: each combat input counts as continue.
void CharSelection::CombatInputEvent(brawler::INPUTACTION) { OnContinueButtonClick(); }

// The two flags turn a held direction into one step. For x values of -1, -1, 0, -1 the selection
// moves left twice, because only an x of exactly 0 releases the flags.
void CharSelection::InputEvent(eng::Vec2 dir) {
  if (dir.x == 0) {
    leftButtonDown = false;
    rightButtonDown = false;
  }
  if (dir.x < 0 && !leftButtonDown) OnLeftButtonDown();
  if (dir.x > 0 && !rightButtonDown) OnRightButtonDown();
}

void CharSelection::OnLeftButtonDown() {
  leftButtonDown = true;
  // Starts at 1 because the first portrait has no left neighbour. With portrait 2 selected, the
  // flags are cleared and portrait 1 is clicked; with portrait 0 selected, nothing changes.
  for (size_t i = 1; i < portraits.size(); ++i) {
    if (!portraits[i] || !portraits[i]->Selected) continue;
    UICharSelectionPortrait* to = portraits[i - 1].get();
    portraits[i]->ResetAllButtons();
    if (to) to->OnClick();
    return;
  }
}

void CharSelection::OnRightButtonDown() {
  rightButtonDown = true;
  // Writing i + 1 < size keeps the last portrait from looking past the end and also holds for an
  // empty list, where size - 1 would wrap around.
  for (size_t i = 0; i + 1 < portraits.size(); ++i) {
    if (!portraits[i] || !portraits[i]->Selected) continue;
    UICharSelectionPortrait* to = portraits[i + 1].get();
    portraits[i]->ResetAllButtons();
    if (to) to->OnClick();
    // Leaving here is essential: OnClick has just selected the portrait at i + 1, and a loop that
    // went on would find it next and run the selection to the last portrait.
    return;
  }
}

// Scene data and calls by name depend on these strings, so renaming a member does not by itself
// call for changing its string.
void CharSelection::bind(eng::ClassBinder<CharSelection>& b) {
  b.field("ContinueButton", &CharSelection::ContinueButton)
      .field("ContinueButtonSFXOnClick", &CharSelection::ContinueButtonSFXOnClick)
      .field("charselectionsound", &CharSelection::charselectionsound)
      .field("loadLevelOnExit", &CharSelection::loadLevelOnExit)
      .field("rightButtonDown", &CharSelection::rightButtonDown)
      .field("leftButtonDown", &CharSelection::leftButtonDown)
      .field("portraits", &CharSelection::portraits)
      .field("characters", &CharSelection::characters)
      .field("charnumber", &CharSelection::charnumber)
      .field("buy", &CharSelection::buy)
      .field("value", &CharSelection::value)
      .field("price", &CharSelection::price)
      .field("coins", &CharSelection::coins)
      .field("playerprice", &CharSelection::playerprice)
      .field("playerpower", &CharSelection::playerpower)
      .field("heart", &CharSelection::heart)
      .field("zehr", &CharSelection::zehr)
      .field("crown", &CharSelection::crown)
      .field("terrains", &CharSelection::terrains)
      .field("terrains_instance", &CharSelection::terrains_instance)
      .field("rooster", &CharSelection::rooster)
      .field("roosterinstance", &CharSelection::roosterinstance)
      .field("left", &CharSelection::left)
      .field("right", &CharSelection::right)
      .field("players", &CharSelection::players)
      .field("rooster_material_number", &CharSelection::rooster_material_number)
      .field("Camera", &CharSelection::Camera)
      .field("terrainnum", &CharSelection::terrainnum)
      .field("defaultdistance", &CharSelection::defaultdistance)
      .op("next", &CharSelection::next)
      .op("prev", &CharSelection::prev)
      .op("SelectPlayer", &CharSelection::SelectPlayer)
      .op("unlockplayer", &CharSelection::unlockplayer)
      .op("OnContinueButtonClick", &CharSelection::OnContinueButtonClick)
      .op("setContinueButtonVisible", &CharSelection::setContinueButtonVisible)
      .op("loadLevel", &CharSelection::loadLevel)
      .op("InputEvent", &CharSelection::InputEvent)
      .op("OnLeftButtonDown", &CharSelection::OnLeftButtonDown)
      .op("OnRightButtonDown", &CharSelection::OnRightButtonDown)
      .op("CombatInputEvent", &CharSelection::CombatInputEvent);
}
