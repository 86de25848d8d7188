/*
 * Fires the temple traps from their trigger volumes. SpikesCeiling and SarcophagusTrigger work
 * once, each clearing its flag before the effects start, while SpikesDeath keeps no state and
 * repeats. The two spike traps answer only to the "Player" tag; the sarcophagus accepts any
 * collider.
 */
#include "exploration/traps.h"

#include "engine/audio/audio_source.h"

namespace {
// How long a fired trap's parts linger before they are removed.
constexpr float kRemoveAfter = 10.0f;

void playOwnSound(eng::SceneObject& o) {
  if (auto* s = o.getComponent<eng::AudioSource>()) s->play();
}
}  // namespace

void SpikesCeiling::zoneEntered(eng::Collider& col) {
  if (!col.object().compareTag("Player") || !On) return;
  On = false;
  playOwnSound(object());
  if (eng::Animator* a = SpikesCeilingAnimator.get()) a->setTrigger("Enable");
  // Until the delayed removal happens the component still gets zone calls; On is already false, so
  // they do nothing.
  object().removeComponent(*this, kRemoveAfter);
}

void SpikesCeiling::bind(eng::ClassBinder<SpikesCeiling>& b) {
  b.field("SpikesCeilingAnimator", &SpikesCeiling::SpikesCeilingAnimator).privateField("On", &SpikesCeiling::On);
}

void SpikesDeath::zoneEntered(eng::Collider& Col) {
  if (!Col.object().compareTag("Player")) return;
  startRoutine(PlayOneShot("Fade"));
  if (eng::SceneObject* s = Spawn.get()) Col.object().setPosition(s->position());
}

// paramName is taken by value because a coroutine keeps its own copy of such a parameter, whereas
// a reference to the caller's temporary would not outlive the call.
eng::TimedRoutine SpikesDeath::PlayOneShot(std::string paramName) {
  if (eng::Animator* a = FadeRed.get()) a->setTrigger(paramName);
  co_await eng::waitFrame();
}

void SpikesDeath::bind(eng::ClassBinder<SpikesDeath>& b) {
  b.field("FadeRed", &SpikesDeath::FadeRed).field("Spawn", &SpikesDeath::Spawn);
}

void SarcophagusTrigger::zoneEntered(eng::Collider&) {
  if (!canOpen) return;
  canOpen = false;
  playOwnSound(object());
  if (eng::Animator* a = Sarcophagus.get()) a->setBool("Open", true);
  // The audio source sits on this same object, so removing it at once would take away the sound
  // just started.
  eng::remove(object(), kRemoveAfter);
}

void SarcophagusTrigger::bind(eng::ClassBinder<SarcophagusTrigger>& b) {
  b.field("Sarcophagus", &SarcophagusTrigger::Sarcophagus).field("canOpen", &SarcophagusTrigger::canOpen);
}
