/*
 * Turns a component type into its registry record and ties reflected component references to that
 * record. Registering a class works out its hook mask, base and factory, stores the record, then
 * lets the class bind its own members into it. References look the record up through a per-type
 * cache, so a class must be registered before a reference type that targets it is first described.
 */
#pragma once
// Template definitions of class_info.h that need the complete Component.

#include <cxxabi.h>

#include "engine/core/report.h"
#include "engine/scene/component.h"

namespace eng {

namespace detail {
// Finds overrides at compile time: &T::tick has the type void (Component::*)() only while no class
// below Component declares tick. Once T or a class between them does, the pointer type names that
// class and the bit is set, so inherited overrides count too. If a signature changes in Component,
// change it here as well, or every class gets the bit.
template <class T>
uint32_t hookMaskOf() {
  uint32_t m = 0;
  if constexpr (!std::is_same_v<decltype(&T::tick), void (Component::*)()>) m |= kHookTick;
  if constexpr (!std::is_same_v<decltype(&T::lateTick), void (Component::*)()>) m |= kHookLateTick;
  if constexpr (!std::is_same_v<decltype(&T::physicsTick), void (Component::*)()>) m |= kHookPhysicsTick;
  if constexpr (!std::is_same_v<decltype(&T::started), void (Component::*)()>) m |= kHookStarted;
  if constexpr (!std::is_same_v<decltype(&T::sceneLoaded), void (Component::*)(int)>) m |= kHookSceneLoaded;
  if constexpr (!std::is_same_v<decltype(&T::becameVisible), void (Component::*)()> ||
                !std::is_same_v<decltype(&T::becameInvisible), void (Component::*)()>)
    m |= kHookVisibility;
  if constexpr (!std::is_same_v<decltype(&T::postProcess), void (Component::*)(RenderTexture&, RenderTexture&)>)
    m |= kHookPostProcess;
  if constexpr (requires { T::kLiveReported; }) m |= kHookLiveReported;
  if constexpr (!std::is_same_v<decltype(&T::contactBegan), void (Component::*)(SceneObject&)> ||
                !std::is_same_v<decltype(&T::zoneEntered), void (Component::*)(Collider&)> ||
                !std::is_same_v<decltype(&T::zoneStayed), void (Component::*)(Collider&)> ||
                !std::is_same_v<decltype(&T::zoneExited), void (Component::*)(Collider&)>)
    m |= kHookPhysicsEvents;
  return m;
}

template <class T>
concept HasBase = requires {
  typename T::Base;
};
}  // namespace detail

template <class T>
ClassInfo& ClassRegistry::add(const std::string& name) {
  static_assert(std::is_base_of_v<Component, T>, "only components register as classes");
  static_assert(BindableClass<T>, "a registered class declares its own static void bind(eng::ClassBinder<T>&)");
  // Adding the same type again returns the first record unchanged, and the new name is ignored.
  if (auto it = byType_.find(typeid(T)); it != byType_.end()) return *it->second;
  const ClassInfo* base = nullptr;
  if constexpr (detail::HasBase<T>) {
    base = find(typeid(typename T::Base));
    if (!base)
      contractReport({.module = "reflect",
                      .place = "class \"" + name + "\"",
                      .message = "its base " + detail::registeredName<typename T::Base>() +
                                 " is not registered; register the base first"});
  }
  auto info = std::make_unique<ClassInfo>();
  info->name = name;
  info->type = typeid(T);
  info->hooks = detail::hookMaskOf<T>();
  // Abstract classes and those without a public default constructor get no factory.
  if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>)
    info->create = [] { return std::unique_ptr<Component>(new T()); };
  info->isInstance = [](const Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
  ClassInfo& ref = insert(std::move(info));
  ref.base = base;
  // The record is already in the registry with its base set when bind runs, so a lookup of T from
  // inside bind succeeds.
  ClassBinder<T> b(ref);
  T::bind(b);
  return ref;
}

template <class T>
const ClassInfo& classInfoOf() {
  // One pointer per T, set only after a successful lookup, so later calls skip the map.
  static const ClassInfo* cached = nullptr;
  if (cached) return *cached;
  if (const ClassInfo* c = classes().find(typeid(T))) return *(cached = c);
  contractReport({.module = "reflect",
                  .place = "class \"" + detail::registeredName<T>() + "\"",
                  .message = "is used but not registered; add it to its module's r.add<...>()"});
}

template <class C>
requires std::is_base_of_v<Component, C> TypeInfo Reflect<Ref<C>>::make() {
  TypeInfo t = detail::leaf<Ref<C>>(Kind::Component, "component");
  t.targetClass = [] { return &classInfoOf<C>(); };
  t.name = "Ref<" + classInfoOf<C>().name + ">";
  return t;
}

template <class C>
requires std::is_base_of_v<Component, C>
bool Reflect<Ref<C>>::fromValue(Ref<C>& d, const Value& v, std::string& e) {
  Ref<Component> any;
  if (!detail::setFromValueComponent(any, v, &classInfoOf<C>(), e)) return false;
  // An empty result casts to null and clears d; on failure above, d keeps its old value.
  d = Ref<C>(dynamic_cast<C*>(any.get()));
  return true;
}

}  // namespace eng
