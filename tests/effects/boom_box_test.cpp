// The exploding box: its stages, the shared containers, shrapnel, the wreck's
// forces and the camera shake.

#include "effects/boom_box.h"

#include <functional>
#include <string>
#include <vector>

#include "effects/camera_shaker.h"
#include "effects_fixture.h"

using namespace effects_test;

namespace {

// Holds one template for each thing an explosion can create, and builds boxes that use them. Tests
// switch on the stages they need and then run a frame, so that the box starts and its containers
// exist before it is pressed.
class BoomBoxTest : public ExplosionTest {
 protected:
  void SetUp() override {
    ExplosionTest::SetUp();
    e.setFrameDuration(eng::Time::kFixedStep);  // one physics step per frame
    // The second argument lists the template's components as JSON objects, without brackets around
    // the list; a third one sets the tag.
    particles = simple("Sparks", R"({"class": "ParticleSystem"})");
    light = simple("Flash", R"({"class": "Light"})");
    // Without gravity only the explosion moves the wreck. Its mass of 2 enters the expected
    // velocities further down.
    wreck = simple("Wreck", R"({"class": "BoxCollider"}, {"class": "Rigidbody", "mass": 2, "useGravity": false})");
    smoke = simple("Smoke", R"({"class": "ParticleSystem"})");
    piece = simple("Piece", R"({"class": "BoxCollider", "size": [0.2, 0.2, 0.2]},
                              {"class": "Rigidbody", "mass": 3, "useGravity": false})",
                   "shrapnel");
  }
  // A box at (0, 1, 0) with every template set and every switch off.
  BoomBox& box(const std::string& name = "Box", eng::Vec3 at = {0, 1, 0}) {
    eng::SceneObject& o = e.createObject(name);
    o.setPosition(at);
    o.setTag("box");
    o.addComponent<eng::BoxCollider>();
    auto& b = o.addComponent<BoomBox>();
    b.explosionParticles.explosionEffect = particles;
    b.lights.lightPrefab = light;
    b.explosionAudio.explosionSound = {clip("Boom")};
    b.wreckage.wreckedObject = wreck;
    b.smokeParticles.smokeSystem = smoke;
    b.shrapnel.shrapnelFragments = {piece};
    // Equal bounds give exactly that number of pieces, so tests can count on four.
    b.shrapnel.shrapnelMin = b.shrapnel.shrapnelMax = 4;
    return b;
  }
  eng::SceneObject* container(const char* name) { return e.find(name); }
  size_t childrenOf(const char* name) {
    // A container that does not exist counts as empty, so callers can ask before the first box has
    // started.
    eng::SceneObject* c = container(name);
    return c ? c->childCount() : 0;
  }

  std::shared_ptr<const eng::ObjectTemplate> particles, light, wreck, smoke, piece;
};

// What one switched-on stage leaves behind after the explosion's frame.
TEST_F(BoomBoxTest, EachStageSwitchCreatesOnlyItsOwnPart) {
  // The defaults describe an explosion with every stage off, so a case names just the fields its
  // stage changes.
  struct Outcome {
    bool boxGone = false;
    size_t effects = 0, shrapnel = 0;
    int wrecks = 0, smokes = 0;
    std::vector<std::string> sounds{};
    float shake = 0;
  };
  struct Case {
    const char* stage;
    std::function<void(BoomBox&)> on;
    Outcome want;
  } cases[] = {
      {"none", [](BoomBox&) {}, {}},
      {"destroyObject", [](BoomBox& b) { b.destroyObject = true; }, {.boxGone = true}},
      {"shakeTheCamera",
       [](BoomBox& b) {
         // No object in this test carries a CameraShaker, so nothing counts the 40 down before it
         // is read.
         b.explosiveForce.shakeTheCamera = true;
         b.explosiveForce.shakePower = 40;
       },
       {.shake = 40}},
      {"generateParticles", [](BoomBox& b) { b.explosionParticles.generateParticles = true; }, {.effects = 1}},
      {"emitLight", [](BoomBox& b) { b.lights.emitLight = true; }, {.effects = 1}},
      {"playExplosionAudio", [](BoomBox& b) { b.explosionAudio.playExplosionAudio = true; }, {.sounds = {"Boom"}}},
      {"generateWreckage", [](BoomBox& b) { b.wreckage.generateWreckage = true; }, {.wrecks = 1}},
      {"generateShrapnel", [](BoomBox& b) { b.shrapnel.generateShrapnel = true; }, {.shrapnel = 4}},
      {"generateSmoke", [](BoomBox& b) { b.smokeParticles.generateSmoke = true; }, {.smokes = 1}},
  };
  for (const Case& c : cases) {
    BoomBox& b = box();
    c.on(b);
    e.frame();  // started: the containers
    eng::audio().clearPlays();
    // The shake is static and belongs to no box. Without this reset a later case could read the 40
    // of the shake case.
    CameraShaker::shake = 0;
    b.pointerPressed();
    // The removal of the box is complete only after a frame, so the results are gathered
    // afterwards.
    e.frame();
    Outcome got;
    got.boxGone = e.find("Box") == nullptr;
    // Particles and light go into the same container, so either stage alone gives a count of 1.
    got.effects = childrenOf(BoomBox::kEffectsContainer);
    got.shrapnel = childrenOf(BoomBox::kShrapnelContainer);
    got.wrecks = named("Wreck");
    got.smokes = named("Smoke");
    got.sounds = plays();
    got.shake = CameraShaker::shake;
    EXPECT_EQ(got.boxGone, c.want.boxGone) << c.stage;
    EXPECT_EQ(got.effects, c.want.effects) << c.stage;
    EXPECT_EQ(got.shrapnel, c.want.shrapnel) << c.stage;
    EXPECT_EQ(got.wrecks, c.want.wrecks) << c.stage;
    EXPECT_EQ(got.smokes, c.want.smokes) << c.stage;
    EXPECT_EQ(got.sounds, c.want.sounds) << c.stage;
    EXPECT_EQ(got.shake, c.want.shake) << c.stage;
    // Takes away the containers as well as the box, so the next case counts from zero.
    e.clearWorld();
  }
}

TEST_F(BoomBoxTest, EveryStageAtOncePlacesItsPartsAtTheBoxAndTheSoundAtTheOrigin) {
  BoomBox& b = box();
  eng::SceneObject& origin = e.createObject("Origin");
  // Two units above the box, which tells parts placed at the shrapnel origin from parts placed at
  // the box itself.
  origin.setPosition({0, 3, 0});
  b.shrapnel.shrapnelOrigin = &origin;
  b.destroyObject = true;
  b.explosionParticles.generateParticles = b.lights.emitLight = b.explosionAudio.playExplosionAudio = true;
  b.wreckage.generateWreckage = b.shrapnel.generateShrapnel = b.smokeParticles.generateSmoke = true;
  e.frame();
  b.pointerPressed();
  // Wreck and smoke exist as soon as the press returns. They are checked before the frame, while
  // physics has not yet moved the wreck.
  EXPECT_EQ(e.find("Wreck")->position(), eng::Vec3(0, 1, 0));
  EXPECT_EQ(e.find("Smoke")->position(), eng::Vec3(0, 1, 0));
  e.frame();
  eng::SceneObject* fx = container(BoomBox::kEffectsContainer);
  ASSERT_NE(fx, nullptr);
  ASSERT_EQ(fx->childCount(), 2u);
  // The order of the children is the order of creation: particles first, then the light.
  EXPECT_EQ(fx->child(0)->name(), "Sparks");
  EXPECT_EQ(fx->child(1)->name(), "Flash");
  EXPECT_EQ(fx->child(0)->position(), eng::Vec3(0, 3, 0));
  ASSERT_EQ(eng::audio().plays().size(), 1u);
  EXPECT_EQ(eng::audio().plays()[0].position, eng::Vec3(0, 3, 0));
  for (eng::SceneObject* p : container(BoomBox::kShrapnelContainer)->children()) EXPECT_EQ(p->tag(), "shrapnel");
  EXPECT_EQ(e.find("Box"), nullptr);
}

TEST_F(BoomBoxTest, BoxesWithoutContainersShareTheOneTheFirstCreated) {
  for (int i = 0; i < 3; ++i) box("Box" + std::to_string(i), {static_cast<float>(i) * 3, 1, 0});
  e.frame();
  // All three boxes start in the same frame, yet one container of each kind results.
  EXPECT_EQ(named(BoomBox::kEffectsContainer), 1);
  EXPECT_EQ(named(BoomBox::kShrapnelContainer), 1);
  for (BoomBox* b : e.findComponents<BoomBox>()) {
    // Switched on only after the boxes have started: the containers are made whether or not a
    // stage is going to use them.
    b->shrapnel.generateShrapnel = true;
    b->pointerPressed();
  }
  e.frame();
  // Three boxes throw four pieces each into the one container.
  EXPECT_EQ(childrenOf(BoomBox::kShrapnelContainer), 12u);
}

TEST_F(BoomBoxTest, ShrapnelCountIsDrawnFromMinUpToButNotIncludingMax) {
  struct Case {
    // lo and hi are both inclusive: 2 and 6 allow 2 to 5 pieces. Equal bounds give that very
    // number, and a negative draw from -3 to -1 must throw nothing.
    int min, max, lo, hi;
  } cases[] = {{3, 4, 3, 3}, {0, 1, 0, 0}, {5, 5, 5, 5}, {2, 6, 2, 5}, {-3, 0, 0, 0}};
  for (const Case& c : cases) {
    BoomBox& b = box();
    b.shrapnel.generateShrapnel = true;
    b.shrapnel.shrapnelMin = c.min;
    b.shrapnel.shrapnelMax = c.max;
    e.frame();
    for (int round = 0; round < 8; ++round) {
      // No frame runs between the rounds, so earlier pieces are still there and the difference
      // gives this round's throw alone.
      size_t before = childrenOf(BoomBox::kShrapnelContainer);
      b.pointerPressed();
      size_t thrown = childrenOf(BoomBox::kShrapnelContainer) - before;
      EXPECT_GE(thrown, static_cast<size_t>(c.lo)) << c.min << ".." << c.max;
      EXPECT_LE(thrown, static_cast<size_t>(c.hi)) << c.min << ".." << c.max;
    }
    e.clearWorld();
  }
}

TEST_F(BoomBoxTest, ScaleVariationSetsScaleAndMassTogether) {
  for (float variation : {0.0f, 0.25f}) {
    BoomBox& b = box();
    b.shrapnel.generateShrapnel = b.shrapnel.randomizeScale = true;
    b.shrapnel.scaleVariation = variation;
    // With twenty pieces it is practically impossible that all of them draw the same scale at a
    // variation of 0.25.
    b.shrapnel.shrapnelMin = b.shrapnel.shrapnelMax = 20;
    e.frame();
    b.pointerPressed();
    // Both start outside the widest range of 0.75 to 1.25, so the first piece replaces them.
    float smallest = 2, largest = 0;
    for (eng::SceneObject* p : container(BoomBox::kShrapnelContainer)->children()) {
      const float s = p->localScale().x;
      EXPECT_EQ(p->localScale(), eng::Vec3(s, s, s));
      EXPECT_EQ(p->getComponent<eng::Rigidbody>()->mass, s);  // the template's 3 is replaced
      smallest = std::min(smallest, s);
      largest = std::max(largest, s);
    }
    // At variation 0 both bounds are 1, so every piece must have a scale of exactly 1.
    EXPECT_GE(smallest, 1 - variation);
    EXPECT_LE(largest, 1 + variation);
    if (variation > 0) {
      EXPECT_LT(smallest, largest);
    }
    e.clearWorld();
  }
}

TEST_F(BoomBoxTest, PiecesLiveForTheirLifeSpanOrForGoodAtZero) {
  for (float life : {0.5f, 0.0f}) {
    BoomBox& b = box();
    b.shrapnel.generateShrapnel = true;
    b.shrapnel.lifeSpan = life;
    e.frame();
    b.pointerPressed();
    e.runFrames(24);  // 0.48 s
    EXPECT_EQ(childrenOf(BoomBox::kShrapnelContainer), 4u) << life;
    // Two more steps reach 0.52 s, past the life span of 0.5 s. Pieces with a life span of 0 must
    // still be there.
    e.runFrames(2);
    EXPECT_EQ(childrenOf(BoomBox::kShrapnelContainer), life > 0 ? 0u : 4u) << life;
    e.clearWorld();
  }
}

// The wreck gets the force last drawn for a shrapnel piece (none before the
// first explosion) plus the direction push; the pieces fly with their own.
TEST_F(BoomBoxTest, TheWreckInheritsTheLastShrapnelForceOfTheEarlierExplosion) {
  BoomBox& b = box();
  // Nothing for the wreck to touch: the pieces fly from far off, the box
  // has no collider.
  b.object().getComponent<eng::BoxCollider>()->setEnabled(false);
  eng::SceneObject& far = e.createObject("Far");
  far.setPosition({50, 0, 0});
  b.shrapnel.shrapnelOrigin = &far;
  // Left unrotated, so the direction push points along positive y, as the expected forces assume.
  eng::SceneObject& dir = e.createObject("Up");
  b.wreckage.generateWreckage = b.shrapnel.generateShrapnel = true;
  b.forceDirection.useForceDirection = true;
  b.forceDirection.directionTransform = &dir;
  b.forceDirection.directionStrength = 100;
  e.frame();
  // Explodes the box, runs one physics step and returns the velocity of the new wreck. It then
  // removes that wreck and runs a frame, so that the next call cannot find the old one by name.
  auto wreckVelocity = [&] {
    b.pointerPressed();
    eng::SceneObject* w = e.find("Wreck");
    e.frame();  // one step of the continuous force
    eng::Vec3 v = w->getComponent<eng::Rigidbody>()->velocity();
    eng::remove(*w);
    e.frame();
    return v;
  };
  // F over one 0.02 s step on 2 kg.
  auto expectVelocity = [](eng::Vec3 got, eng::Vec3 force) {
    eng::Vec3 want = force * (0.02f / 2);
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
    EXPECT_NEAR(got.z, want.z, 1e-3f);
  };
  // No piece force has been drawn yet, so only the push of 100 counts: 100 x 0.01 gives 1 unit per
  // second upwards.
  expectVelocity(wreckVelocity(), {0, 100, 0});
  auto stored = [&](const char* f) {
    float v = 0;
    // Looks the field up by name in the class info, so renaming one of these fields breaks the
    // test when it runs, not when it compiles.
    b.classInfo().field(f)->read(&b).toFloat(v);
    return v;
  };
  // Must be read between the two explosions. The first one drew these values for its last piece,
  // and the second draws new ones.
  const eng::Vec3 last{stored("randomForceX"), stored("randomForceY"), stored("randomForceZ")};
  EXPECT_GE(last.y, 200);
  EXPECT_LE(last.y, 400);
  // If the stored y were 300, the force would be 400 and the wreck would rise at 4 units per
  // second.
  expectVelocity(wreckVelocity(), last + eng::Vec3(0, 100, 0));
}

TEST_F(BoomBoxTest, TheExplosionForcePushesBodiesInItsRadiusOnly) {
  BoomBox& b = box();
  b.explosiveForce.addExplosiveForce = true;
  auto crate = [&](const char* name, eng::Vec3 at) -> eng::Rigidbody& {
    eng::SceneObject& o = e.createObject(name);
    o.setPosition(at);
    o.addComponent<eng::BoxCollider>();
    auto& rb = o.addComponent<eng::Rigidbody>();
    rb.useGravity = false;
    return rb;
  };
  // Two units away lies within the box's default radius and nine lies beyond it. Both crates are
  // level with the box, so the push on the near one has to show along x.
  eng::Rigidbody& nearBody = crate("near", {2, 1, 0});
  eng::Rigidbody& farBody = crate("far", {9, 1, 0});
  e.frame();
  b.pointerPressed();
  e.frame();
  EXPECT_GT(nearBody.velocity().x, 0);
  EXPECT_EQ(farBody.velocity(), eng::Vec3());
}

TEST_F(BoomBoxTest, TheLaterExplosionOfAFrameSetsTheShake) {
  BoomBox& a = box("A");
  BoomBox& b = box("B", {5, 1, 0});
  for (auto [x, power] : {std::pair{&a, 30.0f}, std::pair{&b, 12.0f}}) {
    x->explosiveForce.shakeTheCamera = true;
    x->explosiveForce.shakePower = power;
  }
  e.frame();
  // Leaves an older shake in place. The expected 12 is neither a sum with it nor the largest
  // value, so the last explosion simply overwrites.
  CameraShaker::shake = 3;
  a.pointerPressed();
  b.pointerPressed();
  EXPECT_EQ(CameraShaker::shake, 12);
}

class CameraShakerTest : public ExplosionTest {
 protected:
  CameraShaker& shaker(bool keep) {
    eng::SceneObject& cam = e.createObject("Main Camera");
    cam.setPosition({1, 2, 3});
    auto& s = cam.addComponent<CameraShaker>();
    // Set before the frame in which the component starts, so the choice already holds when it
    // first runs.
    s.keepInitialPosition = keep;
    e.frame();
    return s;
  }
};

TEST_F(CameraShakerTest, DecaysPerFrameAndStopsOnItsLastOffset) {
  CameraShaker& s = shaker(false);
  CameraShaker::shake = 5;
  std::vector<float> factors;
  std::vector<eng::Vec3> positions;
  for (int i = 0; i < 5; ++i) {
    e.frame();
    factors.push_back(CameraShaker::shake);
    positions.push_back(s.object().position());
  }
  // Each frame takes off 2, so 5 becomes 3, 1 and -1. From there the factor is no longer above
  // zero and stays as it is.
  EXPECT_EQ(factors, (std::vector<float>{3, 1, -1, -1, -1}));
  EXPECT_NE(positions[0], eng::Vec3(1, 2, 3));
  // The third frame, which brought the factor to -1, moved the camera for the last time.
  EXPECT_EQ(positions[2], positions[3]);  // not put back
  EXPECT_EQ(positions[3], positions[4]);
}

TEST_F(CameraShakerTest, AKeptPositionBoundsEveryOffsetAndTheLastFrameLandsOnIt) {
  CameraShaker& s = shaker(true);
  CameraShaker::shake = 100;
  int frames = 0;
  // The limit of 100 frames ends the loop if the shake does not fall.
  while (CameraShaker::shake > 0 && frames < 100) {
    // The frame takes off 2 before it shakes, so the bound uses the lowered factor: at first 98 x
    // 0.4 x 0.002, about 0.078 along x and half of that along y and z.
    const float factor = CameraShaker::shake - 2;
    e.frame();
    ++frames;
    const eng::Vec3 off = s.object().position() - eng::Vec3(1, 2, 3);
    EXPECT_LE(std::abs(off.x), 0.4f * factor * 0.002f + 1e-6f);
    EXPECT_LE(std::abs(off.y), 0.2f * factor * 0.002f + 1e-6f);
    EXPECT_LE(std::abs(off.z), 0.2f * factor * 0.002f + 1e-6f);
  }
  // 100 falls by 2 a frame, so the fiftieth frame shakes with factor 0. Its offset is zero, which
  // puts the camera exactly on the kept position.
  EXPECT_EQ(frames, 50);
  EXPECT_EQ(s.object().position(), eng::Vec3(1, 2, 3));
}

}  // namespace
