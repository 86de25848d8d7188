#pragma once
// References of the scenario language: what a script reads, sets and calls.
//
//   Class | Class@Name | Class#K          a component (or, with .field, a static)
//   object:Name | object:A/B/C           a scene object (quoted names allowed)
//   tagged:Tag                           the first active object with the tag
//   store.Key | store.Key:string         a stored value
//   scene.name|index  time.scale|now|frame  audio.volume
//   count tag|name|class X               (three tokens)
// followed by `.name` and `[i]` steps: fields (private ones too), records,
// lists, object members (.active .activeSelf .name .tag .layer .position
// .localPosition .rotation .euler .scale .parent .childCount), a component
// class name (that component on the object), a component's `.enabled`, the
// members of engine kinds, and `.x .y .z .w .r .g .b .a` of vectors and
// colours. Extensions: lists answer `.count`; a component also goes on with
// its object's members and other components; `Renderer.material.NAME` reads
// a named colour or float of the renderer's own material ("color" is the
// main one); comparing an object with a component compares their objects.
//
// Parsing only: what `reference.h` resolves.

#include <string>
#include <vector>

#include "app/script_syntax.h"

namespace app {

struct Step {
  bool isIndex = false;
  std::string name;  // a `.name` step
  long long index = 0;
};

struct Reference {
  enum class Head { Class, Object, Tagged, Store, Scene, Time, Audio, Count };
  enum class Pick { First, ByName, ByIndex };
  Head head = Head::Class;
  std::string name;               // class name, tag, store key, scene/time/audio member, count kind
  std::vector<std::string> path;  // object:A/B/C
  Pick pick = Pick::First;
  std::string pickName;      // Class@Name
  long long pickIndex = 0;   // Class#K
  bool storeString = false;  // store.Key:string
  std::string countWhat;     // count tag|name|class WHAT
  std::vector<Step> steps;
  std::string text;  // as written, for messages
};

// Parses the reference starting at tokens[pos]; advances `pos` past it
// (`count` takes three tokens). False with `err` on bad syntax.
bool parseReference(const std::vector<Token>& tokens, size_t& pos, Reference& out, std::string& err);
bool parseReferenceText(const std::string& text, Reference& out, std::string& err);

}  // namespace app
