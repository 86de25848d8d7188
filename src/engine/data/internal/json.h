#pragma once
// The one JSON reader of the data loaders (scenes, templates, the build list,
// the resource manifest). Engine-internal.
#ifndef GAME_ENGINE_INTERNAL
#error "engine-internal header: game code includes the public headers of this folder"
#endif
//
// A document is parsed once into a compact read-only tree held in its own
// arena. The grammar is strict JSON: UTF-8 checked, no comments, no trailing
// commas, nothing after the value (a leading byte-order mark is skipped).
// Numbers keep the kind they were written in: a negative whole number is an
// int64, a non-negative one a uint64, anything else (or a whole number too
// large for those) a double, so a value converts to float or int exactly as
// a cast from that kind would. An object's members are sorted by key, and of
// a key given twice the last one counts.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng::json {

enum class Type : uint8_t { Null, Bool, Int, Uint, Float, String, Array, Object };

struct Member;

class Value {
 public:
  Type type() const { return type_; }
  bool isNull() const { return type_ == Type::Null; }
  bool isBool() const { return type_ == Type::Bool; }
  bool isNumber() const { return type_ == Type::Int || type_ == Type::Uint || type_ == Type::Float; }
  bool isInteger() const { return type_ == Type::Int || type_ == Type::Uint; }
  bool isString() const { return type_ == Type::String; }
  bool isArray() const { return type_ == Type::Array; }
  bool isObject() const { return type_ == Type::Object; }

  // Valid for the type named.
  bool boolean() const { return b_; }
  std::string_view str() const { return {s_, size_}; }
  // A number as a cast from its stored kind; 0 for anything else.
  double toDouble() const;
  float toFloat() const;
  // A whole number within [lo, hi] (a fraction or an out-of-range number is not).
  bool wholeIn(int64_t lo, int64_t hi, int64_t& out) const;

  // Elements of an array or members of an object; 0 for the rest.
  size_t size() const { return isArray() || isObject() ? size_ : 0; }
  // Element i of an array; i < size().
  const Value& operator[](size_t i) const { return a_[i]; }
  std::span<const Value> elements() const {
    return isArray() ? std::span<const Value>(a_, size_) : std::span<const Value>();
  }
  std::span<const Member> members() const;
  // The member of that key of an object; null when absent or not an object.
  const Value* find(std::string_view key) const;

  // Compact JSON text, as a data error quotes it.
  std::string dump() const;
  void dumpTo(std::string& out) const;

 private:
  friend class Parser;
  Type type_ = Type::Null;
  uint32_t size_ = 0;  // string length, element or member count
  union {
    int64_t i_ = 0;
    bool b_;
    uint64_t u_;
    double d_;
    const char* s_;
    const Value* a_;
    const Member* m_;
  };
};

struct Member {
  std::string_view key;
  Value value;
};

inline std::span<const Member> Value::members() const {
  return isObject() ? std::span<const Member>(m_, size_) : std::span<const Member>();
}

// A parsed text. Strings without escapes point into the text, which must
// outlive the document; the document does not move once parsed.
class Document {
 public:
  Document() = default;
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;

  // Parses `text`, nesting arrays and objects at most `maxDepth` deep. On
  // failure returns false and sets `error` to the message and `errorOffset`
  // to the byte where the fault was found; the root is then null.
  bool parse(std::string_view text, int maxDepth);
  const Value& root() const { return root_; }
  std::string error;
  size_t errorOffset = 0;

  // The JSON pointer of a value of this document ("/objects/3/name"), "" for
  // the root or a value not in it. Walks the tree: for error messages only.
  std::string pathOf(const Value* v) const;

 private:
  friend class Parser;
  std::vector<std::unique_ptr<char[]>> blocks_;
  Value root_;
};

// "LINE:COL" (from 1) of a byte offset of `text`.
std::string lineColumn(std::string_view text, size_t offset);

}  // namespace eng::json
