/*
 * Runs the character selection screen in a small hand-built world and checks what it shows, stores
 * and starts. A test calls build() to lay out the screen inactive, puts what it needs into the
 * store, and then calls start(), which activates the root and runs one frame. After that it acts
 * through portrait clicks, the arrow methods, the shared direction and combat events or a scripted
 * key. Results are read from the portraits' Selected flags, the labels, the static
 * GlobalPlayerData, the log and the recorded store writes. Ownership lives in the store under
 * "unlock" plus the portrait's index, so a fighter owned from the beginning needs that key set
 * before start().
 */
#include "fighting/char_selection.h"

#include "engine/input/input.h"
#include "fighting/front_fixture.h"
#include "fighting/ui_manager.h"
#include "packages/brawler/events.h"
#include "packages/brawler/global_player_data.h"
#include "packages/brawler/input_manager.h"

namespace fighting_test {
namespace {

using brawler::GlobalPlayerData;

class CharSelectionTest : public FrontTest {
 protected:
  void SetUp() override {
    FrontTest::SetUp();
    for (const std::string n : {"Kai", "Rex", "Mira"}) {
      // The raw string pieces join around the name: for "Kai" the file holds {"object": {"name":
      // "Kai"}}. build() later looks the template up by its file name, "FighterKai".
      write("res/Fighter" + n + ".json", R"({"object": {"name": ")" + n + R"("}})");
      write("res/Model" + n + ".json", R"({"object": {"name": "Model)" + n + R"(", "tag": "Model"}})");
      // The texture is named while it can still be changed, as the resource store takes it as a
      // pointer to const.
      auto t = std::make_shared<eng::Texture>();
      t->name = "Portrait" + n;
      eng::resources().add(std::shared_ptr<const eng::Texture>(t));
    }
    write("res/Backdrop.json", R"({"object": {"name": "Backdrop", "tag": "Backdrop"}})");
  }

  // The screen the way the scene lays it out; nothing has run yet.
  void build(int models = 3) {
    // The root stays inactive so that the references below are all filled in before the screen's
    // components run.
    root = &object("Canvas", nullptr, false);
    cs = &root->addComponent<CharSelection>();
    const std::string names[] = {"Kai", "Rex", "Mira"};
    const int32_t prices[] = {0, 500, 1000};
    // Some tests build again after clearWorld(), and pointers to the previous world's portraits
    // must not stay in the list.
    portraits.clear();
    for (int i = 0; i < 3; ++i) {
      eng::SceneObject& o = object("Fighter" + std::to_string(i), root);
      o.addComponent<eng::Image>();
      auto& p = o.addComponent<UICharSelectionPortrait>();
      p.PlayerPrefab = eng::resources().getTemplate("Fighter" + names[i]);
      p.Border = make<eng::Image>("Border", &o);
      p.lockbutton = make<eng::Image>("Lock", &o);
      p.BorderColorDefault = eng::Rgba(0.2f, 0.2f, 0.2f);
      p.BorderColorOver = eng::Rgba(0.8f, 0.8f, 0.8f);
      p.BorderColorHighlight = eng::Rgba(1, 0.8f, 0);
      p.price = prices[i];
      // The index names the store key: buying portrait 1 writes "unlock1".
      p.value = i;
      p.HUDPortrait = eng::resources().texture("Portrait" + names[i]);
      p.playername = names[i];
      portraits.push_back(&p);
    }
    cs->ContinueButton = object("Continue", root);
    cs->buy = object("Buy", root);
    cs->coins = make<eng::Text>("Coins", root);
    eng::SceneObject& room = object("Showroom", root);
    cs->playerprice = make<eng::Text>("Price", &room);
    cs->playerpower = make<eng::Text>("Power", &room);
    cs->heart = make<eng::Text>("Heart", &room);
    cs->zehr = make<eng::Text>("Zehr", &room);
    cs->crown = make<eng::Text>("Crown", &room);
    cs->left = object("Left", &room);
    cs->right = object("Right", &room);
    // `models` sizes the showroom alone; there are three portraits whatever its value.
    for (int i = 0; i < models; ++i) {
      cs->rooster.push_back(eng::resources().getTemplate("Model" + names[i]));
      cs->players.push_back(object("Name" + std::to_string(i), &room));
    }
    cs->terrains = {eng::resources().getTemplate("Backdrop")};
    // cs->Camera is not set here. The screen has to pick this object up itself, which the showroom
    // test checks.
    camera = &object("ShowroomCamera");
    camera->setTag("camera");
  }
  void start() {
    root->setActive(true);
    e.frame();
  }
  // One digit per portrait in the order Kai, Rex, Mira, so "110" means that Kai and Rex are both
  // selected.
  std::string selected() const {
    std::string s;
    for (auto* p : portraits) s += p->Selected ? '1' : '0';
    return s;
  }
  // A screen manager with a fader, for continue.
  brawler::ScreenFader& screenManager() {
    // Inactive until the fader has its image and the manager has its fader.
    eng::SceneObject& ui = object("UI", nullptr, false);
    UIManager& m = ui.addComponent<UIManager>();
    eng::Image& img = make<eng::Image>("Fader", &ui);
    // Off at first, so that a test can tell a started fade by the image being enabled.
    img.setEnabled(false);
    auto& f = img.object().addComponent<brawler::ScreenFader>();
    f.image = img;
    m.UI_fader = f;
    ui.setActive(true);
    return f;
  }

  eng::SceneObject* root = nullptr;
  CharSelection* cs = nullptr;
  std::vector<UICharSelectionPortrait*> portraits;
  eng::SceneObject* camera = nullptr;
};

TEST_F(CharSelectionTest, PortraitsColourTheirFramesAndChooseOnlyOwnedFighters) {
  build();
  // Kai alone gets an ownership flag; Rex has none and comes up locked.
  e.store().setInt("unlock0", 1);
  start();
  UICharSelectionPortrait& kai = *portraits[0];
  UICharSelectionPortrait& rex = *portraits[1];
  EXPECT_TRUE(kai.object().getComponent<eng::Image>()->isEnabled());
  EXPECT_FALSE(kai.lockbutton->isEnabled());
  EXPECT_FALSE(rex.object().getComponent<eng::Image>()->isEnabled());
  EXPECT_TRUE(rex.lockbutton->isEnabled());
  EXPECT_FALSE(cs->ContinueButton->activeSelf());
  EXPECT_FALSE(cs->buy->activeSelf());

  kai.uiPointerEntered();
  EXPECT_EQ(kai.Border->color, kai.BorderColorOver);
  kai.uiPointerExited();
  EXPECT_EQ(kai.Border->color, kai.BorderColorDefault);

  kai.OnClick();
  EXPECT_EQ(selected(), "100");
  EXPECT_EQ(kai.Border->color, kai.BorderColorHighlight);
  kai.uiPointerExited();  // a selected frame keeps its highlight
  EXPECT_EQ(kai.Border->color, kai.BorderColorHighlight);
  EXPECT_EQ(GlobalPlayerData::Player1Prefab, kai.PlayerPrefab);
  EXPECT_TRUE(cs->ContinueButton->activeSelf());

  // A locked fighter opens the buy panel; the picture and name follow the
  // click, the fighter to be created does not.
  eng::log().clear();
  rex.OnClick();
  // A click adds to the selection without clearing the earlier one, so Kai's flag is still set
  // next to Rex's.
  EXPECT_EQ(selected(), "110");
  EXPECT_EQ(logged("clicked"), 1);
  EXPECT_EQ(logged("dddddddddddddddd"), 1);
  EXPECT_EQ(logged("buyactive"), 1);
  EXPECT_TRUE(cs->buy->activeSelf());
  EXPECT_FALSE(cs->ContinueButton->activeSelf());
  EXPECT_EQ(GlobalPlayerData::Player1Prefab, kai.PlayerPrefab);
  EXPECT_EQ(GlobalPlayerData::PlayerHUDPortrait, rex.HUDPortrait);
  EXPECT_EQ(GlobalPlayerData::playername, "Rex");
  EXPECT_EQ(rex.Border->color, rex.BorderColorHighlight);
  EXPECT_EQ(kai.Border->color, kai.BorderColorHighlight);

  // Called on one portrait, it clears the flags of the others as well: "110" becomes "000".
  kai.ResetAllButtons();
  EXPECT_EQ(selected(), "000");
  EXPECT_EQ(kai.Border->color, kai.BorderColorHighlight);  // colours stay
}

TEST_F(CharSelectionTest, BuyingDebitsFlushesThenOwnsAndFlushesAgain) {
  build();
  start();
  recordWrites();
  e.store().setInt("coins", 0);
  // Setting the coins goes through the recording store too, so the list is emptied to leave just
  // the writes of the purchase.
  writes.clear();
  // The click on locked Rex opens the buy panel and decides what cs->unlockplayer() pays for:
  // price 500, key "unlock1".
  portraits[1]->OnClick();
  cs->unlockplayer();
  EXPECT_EQ(logged("not enough cash"), 1);
  EXPECT_TRUE(writes.empty());
  EXPECT_TRUE(cs->buy->activeSelf());

  e.store().setInt("coins", 600);
  writes.clear();
  cs->unlockplayer();
  // 600 - 500 = 100 coins are left. The debit is written and flushed before the ownership flag is,
  // and the order of the four entries is part of the check.
  EXPECT_EQ(writes, (std::vector<std::string>{"coins=100", "save", "unlock1=1", "save"}));
  EXPECT_EQ(cs->coins->text, "100");
  EXPECT_FALSE(cs->buy->activeSelf());
  EXPECT_FALSE(cs->ContinueButton->activeSelf());  // bought, not chosen
  EXPECT_EQ(GlobalPlayerData::Player1Prefab, nullptr);
  // The same click that opened the buy panel before now chooses Rex, since he is owned.
  portraits[1]->OnClick();
  EXPECT_TRUE(cs->ContinueButton->activeSelf());
  EXPECT_EQ(GlobalPlayerData::Player1Prefab, portraits[1]->PlayerPrefab);

  // The portrait's own buy form pays with its own price and index.
  e.store().setInt("coins", 1000);
  writes.clear();
  // Exactly the price is enough: 1000 - 1000 leaves 0 coins.
  portraits[2]->unlockplayer();
  EXPECT_EQ(writes, (std::vector<std::string>{"coins=0", "save", "unlock2=1", "save"}));
}

TEST_F(CharSelectionTest, LeftAndRightStepThroughThePortraitsOncePerPush) {
  build();
  start();
  auto& dir = brawler::inputEvents().direction;
  portraits[1]->OnClick();
  portraits[2]->OnClick();  // two touch clicks: both selected
  EXPECT_EQ(selected(), "011");
  dir.raise({-1, 0});
  EXPECT_EQ(selected(), "100");  // from the first selected one, all cleared first
  dir.raise({-1, 0});            // still held: no second step
  dir.raise({0, 0});
  dir.raise({-1, 0});  // at the first portrait there is no step
  EXPECT_EQ(selected(), "100");
  // The zero push arms the next step. The two pushes to the right that follow have no zero between
  // them, so they count as one and move the selection from 0 to 1, not to 2.
  dir.raise({0, 0});
  dir.raise({1, 0});
  dir.raise({1, 0});
  EXPECT_EQ(selected(), "010");
  dir.raise({0, 0});
  dir.raise({1, 0});
  dir.raise({0, 0});
  dir.raise({1, 0});
  EXPECT_EQ(selected(), "001");
  EXPECT_EQ(cs->rooster_material_number, 0);  // the showroom does not move
}

TEST_F(CharSelectionTest, ShowroomLabelsAndArrowsKeepTheIndexInside) {
  struct Case {
    int models;
    std::vector<int> steps;  // +1 next, -1 prev
    int32_t index;
    const char* price;
    const char* power;
    bool left, right;
    int shownName;
  };
  // Steps past either end are dropped, not wrapped: three times next over three models stays at 2,
  // and prev at 0 stays at 0. An arrow shows just when there is a model on its side, so a single
  // model has neither.
  const std::vector<Case> cases = {
      {3, {}, 0, "0", "x1", false, true, 0},           {3, {1}, 1, "500", "x3", true, true, 1},
      {3, {1, 1}, 2, "500", "x3", true, false, 2},     {3, {1, 1, 1}, 2, "500", "x3", true, false, 2},
      {3, {-1}, 0, "0", "x1", false, true, 0},         {1, {}, 0, "0", "x1", false, false, 0},
      {1, {1, -1, -1}, 0, "0", "x1", false, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.models) + " models, " + std::to_string(c.steps.size()) + " steps");
    build(c.models);
    start();
    for (int s : c.steps) s > 0 ? cs->next() : cs->prev();
    e.frame();
    EXPECT_EQ(cs->rooster_material_number, c.index);
    EXPECT_EQ(cs->playerprice->text, c.price);
    for (auto* t : {&cs->playerpower, &cs->heart, &cs->zehr, &cs->crown}) EXPECT_EQ((*t)->text, c.power);
    EXPECT_EQ(cs->left->activeSelf(), c.left);
    EXPECT_EQ(cs->right->activeSelf(), c.right);
    for (size_t i = 0; i < cs->players.size(); ++i)
      EXPECT_EQ(cs->players[i]->activeSelf(), static_cast<int>(i) == c.shownName);
    // The next case builds a second Canvas in the same engine, so this one and its tagged objects
    // have to go first.
    e.clearWorld();
  }
}

TEST_F(CharSelectionTest, EnteringBuildsTheShowroomAndLeavingTakesItAway) {
  build();
  start();
  EXPECT_EQ(e.findAllWithTag("Model").size(), 3u);
  EXPECT_EQ(e.findAllWithTag("Backdrop").size(), 1u);
  EXPECT_EQ(cs->Camera.get(), camera);
  EXPECT_TRUE(brawler::inputEvents().combat.has(*cs));
  // The camera glides towards the shown model's offset.
  const float before = (camera->position() - eng::Vec3(1, 2, 5)).length();
  e.runFrames(30);
  EXPECT_LT((camera->position() - eng::Vec3(1, 2, 5)).length(), before);

  root->setActive(false);
  e.frame();
  EXPECT_EQ(e.findAllWithTag("Model").size(), 0u);
  EXPECT_EQ(e.findAllWithTag("Backdrop").size(), 0u);
  // A handler left subscribed would go on answering input after the screen is gone.
  EXPECT_FALSE(brawler::inputEvents().combat.has(*cs));
  EXPECT_FALSE(brawler::inputEvents().direction.has(*cs));
}

TEST_F(CharSelectionTest, KeysAndPadsChooseTheFirstFighterAtOnce) {
  for (brawler::INPUTTYPE type :
       {brawler::INPUTTYPE::KEYBOARD, brawler::INPUTTYPE::JOYPAD, brawler::INPUTTYPE::TOUCHSCREEN}) {
    // The input manager and the ownership flag have to be there before start(), because the first
    // fighter is chosen by the end of that first frame.
    make<brawler::InputManager>("InputManager").inputType = type;
    e.store().setInt("unlock0", 1);
    build();
    start();
    EXPECT_EQ(selected(), type == brawler::INPUTTYPE::TOUCHSCREEN ? "000" : "100");
    e.clearWorld();
  }
}

TEST_F(CharSelectionTest, ContinueFadesOutAndLoadsTheFightHalfASecondLater) {
  build();
  start();
  cs->OnContinueButtonClick();  // without a screen manager nothing happens
  // A full second is twice the delay before the load, so a load wrongly begun would show.
  e.runFrames(60);
  EXPECT_EQ(e.activeSceneName(), "");

  brawler::ScreenFader& fader = screenManager();
  brawler::inputEvents().combat.raise(brawler::INPUTACTION::DEFEND);  // any action continues
  EXPECT_TRUE(fader.image->isEnabled());
  // 27 frames are 0.45 s, just short of the half second; the 4 more below make 31, just past it.
  e.runFrames(27);
  EXPECT_EQ(e.activeSceneName(), "");
  EXPECT_GT(fader.image->color.a, 0.9f);
  e.runFrames(4);
  EXPECT_EQ(e.activeSceneName(), "Game");
}

TEST_F(CharSelectionTest, ReturnKeyContinuesAndAnEmptySceneNameIsReported) {
  build();
  start();
  screenManager();
  cs->loadLevelOnExit = "";
  // The key stays down for all 40 frames, yet the message is expected once, so holding it must not
  // continue again and again.
  eng::input().scripted().setKey(eng::Key::Return, true);
  e.runFrames(40);
  EXPECT_EQ(logged("please define a level to load on character selection screen exit"), 1);
  EXPECT_EQ(e.activeSceneName(), "");
}

}  // namespace
}  // namespace fighting_test
