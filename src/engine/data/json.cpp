/*
 * Parses strict JSON by recursive descent into an arena-backed tree, and converts, searches and
 * prints the values of that tree. Document::parse resets the document and runs a Parser, which
 * gathers the contents of open arrays and objects on two shared stacks and copies each closed one
 * into the arena as one block. Values are small records copied bytewise that point into the arena
 * or the source text, so both must outlive their use. The first fault stores a message and byte
 * offset, and false then travels up through the whole recursion.
 */
#include "engine/data/internal/json.h"

#include <locale.h>
#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace eng::json {

double Value::toDouble() const {
  switch (type_) {
    case Type::Int:
      return static_cast<double>(i_);
    case Type::Uint:
      return static_cast<double>(u_);
    case Type::Float:
      return d_;
    default:
      return 0;
  }
}

// Whole numbers are cast straight to float, not by way of double, so they are rounded once.
float Value::toFloat() const {
  switch (type_) {
    case Type::Int:
      return static_cast<float>(i_);
    case Type::Uint:
      return static_cast<float>(u_);
    case Type::Float:
      return static_cast<float>(d_);
    default:
      return 0;
  }
}

// Accepts by stored kind, not by value: 3.0 was read as a Float and is refused. `out` is written
// only on success.
bool Value::wholeIn(int64_t lo, int64_t hi, int64_t& out) const {
  if (type_ == Type::Int) {
    if (i_ < lo || i_ > hi) return false;
    out = i_;
    return true;
  }
  if (type_ == Type::Uint) {
    // hi < 0 must be tested first, since its cast to unsigned would become a huge limit. Once u_
    // is known to be at most hi, it fits an int64 and the last cast is exact.
    if (hi < 0 || u_ > static_cast<uint64_t>(hi) || static_cast<int64_t>(u_) < lo) return false;
    out = static_cast<int64_t>(u_);
    return true;
  }
  return false;
}

const Value* Value::find(std::string_view key) const {
  if (!isObject()) return nullptr;
  // Members are sorted: most objects are small, so a short scan beats halving.
  if (size_ <= 8) {
    for (uint32_t i = 0; i < size_; ++i)
      if (m_[i].key == key) return &m_[i].value;
    return nullptr;
  }
  const Member* end = m_ + size_;
  // Relies on the order the parser's object() left behind. string_view compares bytes as unsigned,
  // and the parser's byKey does the same; if the two orders differed, present keys would be
  // missed.
  const Member* it = std::lower_bound(m_, end, key, [](const Member& m, std::string_view k) { return m.key < k; });
  return it != end && it->key == key ? &it->value : nullptr;
}

namespace {

void dumpString(std::string_view s, std::string& out) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  for (char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += ch;
        }
    }
  }
  out += '"';
}

// The shortest text that reads back as the same double, laid out as data
// files write it: "2.5", "3.0", "0.0001", "1e+39", "1.5e-07".
void dumpDouble(double d, std::string& out) {
  // JSON has no spelling for an infinity or NaN.
  if (!std::isfinite(d)) {
    out += "null";
    return;
  }
  if (d == 0) {
    out += std::signbit(d) ? "-0.0" : "0.0";
    return;
  }
  char sci[64];
  // Without a precision, to_chars writes the fewest digits that read back as the same double, for
  // example 1.5e-07.
  const auto r = std::to_chars(sci, sci + sizeof sci, d, std::chars_format::scientific);
  std::string_view t(sci, static_cast<size_t>(r.ptr - sci));
  if (t.front() == '-') {
    out += '-';
    t.remove_prefix(1);
  }
  // Splits the text into its digits and the place of the decimal point. 2.5 arrives as 2.5e+00,
  // giving digits "25", k = 2 and n = 1; 0.0001 arrives as 1e-04, giving "1", k = 1 and n = -3.
  const size_t e = t.find('e');
  std::string digits;
  for (char c : t.substr(0, e))
    if (c != '.') digits += c;
  const int k = static_cast<int>(digits.size());
  const int n = std::atoi(std::string(t.substr(e + 1)).c_str()) + 1;  // the point's place from the first digit
  constexpr int kMinExp = -4, kMaxExp = std::numeric_limits<double>::digits10;
  // All digits stand before the point: 1500 has digits "15" and n = 4, so two zeros are filled in
  // and the text is 1500.0. The added ".0" makes it read back as a Float rather than a whole
  // number.
  if (k <= n && n <= kMaxExp) {
    out += digits;
    out.append(static_cast<size_t>(n - k), '0');
    out += ".0";
  } else if (0 < n && n <= kMaxExp) {
    out += digits.substr(0, static_cast<size_t>(n));
    out += '.';
    out += digits.substr(static_cast<size_t>(n));
  } else if (kMinExp < n && n <= 0) {
    // The point stands before the first digit: for 0.0001, n = -3 puts three zeros between the
    // point and the 1.
    out += "0.";
    out.append(static_cast<size_t>(-n), '0');
    out += digits;
  } else {
    // Too large or too small for plain notation: one digit, the rest after a point, then the
    // exponent padded to at least two digits, so 1e39 gives 1e+39.
    out += digits[0];
    if (k > 1) {
      out += '.';
      out += digits.substr(1);
    }
    const int x = n - 1;
    out += x < 0 ? "e-" : "e+";
    const int ax = x < 0 ? -x : x;
    if (ax < 10) out += '0';
    out += std::to_string(ax);
  }
}

}  // namespace

// Appends to one shared buffer, so nested values need no strings of their own. The recursion goes
// no deeper than the nesting limit the document was parsed with.
void Value::dumpTo(std::string& out) const {
  switch (type_) {
    case Type::Null:
      out += "null";
      break;
    case Type::Bool:
      out += b_ ? "true" : "false";
      break;
    case Type::Int:
      out += std::to_string(i_);
      break;
    case Type::Uint:
      out += std::to_string(u_);
      break;
    case Type::Float:
      dumpDouble(d_, out);
      break;
    case Type::String:
      dumpString(str(), out);
      break;
    case Type::Array:
      out += '[';
      for (uint32_t i = 0; i < size_; ++i) {
        if (i) out += ',';
        a_[i].dumpTo(out);
      }
      out += ']';
      break;
    case Type::Object:
      out += '{';
      for (uint32_t i = 0; i < size_; ++i) {
        if (i) out += ',';
        dumpString(m_[i].key, out);
        out += ':';
        m_[i].value.dumpTo(out);
      }
      out += '}';
      break;
  }
}

std::string Value::dump() const {
  std::string s;
  dumpTo(s);
  return s;
}

namespace {

// Looks for the target by address, not by equal content, depth first. `path` serves as a stack:
// each step is appended before going down and cut back to `keep` when that branch fails, so on
// success it holds just the steps to the target.
bool findPath(const Value& at, const Value* target, std::string& path) {
  if (&at == target) return true;
  const size_t keep = path.size();
  if (at.isArray()) {
    for (size_t i = 0; i < at.size(); ++i) {
      path += '/';
      path += std::to_string(i);
      if (findPath(at[i], target, path)) return true;
      path.resize(keep);
    }
  } else if (at.isObject()) {
    for (const Member& m : at.members()) {
      path += '/';
      path += m.key;
      if (findPath(m.value, target, path)) return true;
      path.resize(keep);
    }
  }
  return false;
}

}  // namespace

std::string Document::pathOf(const Value* v) const {
  std::string path;
  return findPath(root_, v, path) ? path : std::string();
}

// Columns count bytes, not characters, and an offset past the end stops at the end. For "ab", a
// newline and "c", offset 3 gives 2:1.
std::string lineColumn(std::string_view text, size_t offset) {
  int line = 1, col = 1;
  for (size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      col = 1;
    } else {
      ++col;
    }
  }
  return std::to_string(line) + ":" + std::to_string(col);
}

class Parser {
 public:
  Parser(Document& doc, std::string_view text, int maxDepth)
      : doc_(doc), begin_(text.data()), p_(text.data()), end_(text.data() + text.size()), maxDepth_(maxDepth) {}

  bool run() {
    // Lengths and counts are stored in 32 bits. No string has more bytes, and no container more
    // entries, than the text has bytes, so this one test covers the narrowing casts below.
    if (static_cast<uint64_t>(end_ - begin_) > std::numeric_limits<uint32_t>::max())
      return fail(begin_, "the text is larger than 4 GB");
    // The first block is sized from the text, so that small documents tend to need only one: a
    // 100-byte text gets 4096 bytes.
    nextBlock_ = std::max<size_t>(4096, static_cast<size_t>(end_ - begin_) + 1024);
    // Only p_ moves past the byte-order mark; fault offsets are still counted from begin_, the
    // true start of the text.
    if (end_ - p_ >= 3 && std::memcmp(p_, "\xEF\xBB\xBF", 3) == 0) p_ += 3;
    skipSpace();
    Value root;
    if (!value(root)) return false;
    skipSpace();
    if (p_ != end_) return fail(p_, "unexpected text after the value");
    doc_.root_ = root;
    return true;
  }

 private:
  Document& doc_;
  const char* const begin_;
  const char* p_;
  const char* const end_;
  const int maxDepth_;
  // Raised by enter() and lowered by keep(). A failed parse leaves it raised, which does no harm
  // because the parser is not used again.
  int depth_ = 0;
  // Elements and members of the open arrays and objects; a closed one moves
  // its own to the arena in one piece.
  std::vector<Value> values_;
  std::vector<Member> members_;
  // Scratch space for the string being decoded. The next string with an escape overwrites it, so a
  // finished string is copied to the arena.
  std::string unescaped_;
  char* block_ = nullptr;
  size_t blockLeft_ = 0;
  size_t nextBlock_ = 0;

  // Hands out memory by moving block_ forward; nothing is freed singly. When a request does not
  // fit, the rest of the block is given up and a larger one begins. Earlier pointers stay valid,
  // because growing blocks_ moves only the owning pointers, not the bytes.
  void* alloc(size_t bytes, size_t align) {
    // Bytes up to the next aligned address: an address 5 past a multiple of 8 needs (8 - 5) % 8 =
    // 3. The outer remainder turns 8 into 0 when the address is already aligned.
    size_t pad = (align - reinterpret_cast<uintptr_t>(block_) % align) % align;
    if (!block_ || pad + bytes > blockLeft_) {
      // The extra `align` bytes leave room for the padding worked out again for the new block.
      const size_t size = std::max(nextBlock_, bytes + align);
      doc_.blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
      block_ = doc_.blocks_.back().get();
      blockLeft_ = size;
      nextBlock_ = size * 2;
      pad = (align - reinterpret_cast<uintptr_t>(block_) % align) % align;
    }
    char* out = block_ + pad;
    block_ += pad + bytes;
    blockLeft_ -= pad + bytes;
    return out;
  }

  bool fail(const char* at, std::string msg) { return failAs(at, "bad JSON: " + std::move(msg)); }
  // Returns false so that callers can store the fault and leave in one statement. The nesting
  // limit uses this form directly, since text that is too deep need not be bad JSON.
  bool failAs(const char* at, std::string msg) {
    doc_.error = std::move(msg);
    doc_.errorOffset = static_cast<size_t>(at - begin_);
    return false;
  }
  // What stands at `at`, for a message.
  std::string found(const char* at) const {
    if (at >= end_) return "the end of the text";
    const auto c = static_cast<unsigned char>(*at);
    if (c >= 0x20 && c < 0x7f) return std::string("'") + static_cast<char>(c) + "'";
    static const char kHex[] = "0123456789ABCDEF";
    return std::string("byte 0x") + kHex[c >> 4] + kHex[c & 15];
  }
  bool expected(const char* what) { return fail(p_, std::string("expected ") + what + ", found " + found(p_)); }

  static bool space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }
  void skipSpace() {
    // Most calls in compact text end here, before any vector set-up.
    if (p_ >= end_ || !space(*p_)) return;
    ++p_;
#if defined(__SSE2__)
    // Data files are indented: skip the runs 16 bytes at a time.
    const __m128i sp = _mm_set1_epi8(' '), nl = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r'),
                  tab = _mm_set1_epi8('\t');
    // Loads 16 bytes only while that many remain, so nothing is read past the end; the plain loop
    // below finishes the tail.
    while (end_ - p_ >= 16) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p_));
      const __m128i ws = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, sp), _mm_cmpeq_epi8(x, nl)),
                                      _mm_or_si128(_mm_cmpeq_epi8(x, cr), _mm_cmpeq_epi8(x, tab)));
      // One bit for each byte that is not white space. The mask drops the upper bits set by the
      // inversion, without which `other` would never be 0. With five blanks and then a digit, bit
      // 5 is the lowest set and p_ moves by 5.
      const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(ws)) & 0xFFFFu;
      if (other) {
        p_ += __builtin_ctz(other);
        return;
      }
      p_ += 16;
    }
#endif
    while (p_ < end_ && space(*p_)) ++p_;
  }

  // The first byte alone decides the kind of value. p_ must already be past white space, and on
  // success it stands just after the value.
  bool value(Value& out) {
    if (p_ >= end_) return expected("a value");
    switch (*p_) {
      case '{':
        return object(out);
      case '[':
        return array(out);
      case '"':
        out.type_ = Type::String;
        return string(out);
      case 't':
        return literal("true", out, Type::Bool, true);
      case 'f':
        return literal("false", out, Type::Bool, false);
      case 'n':
        return literal("null", out, Type::Null, false);
      default:
        if (*p_ == '-' || (*p_ >= '0' && *p_ <= '9')) return number(out);
        return expected("a value");
    }
  }

  bool literal(std::string_view word, Value& out, Type t, bool b) {
    // The length is checked before the bytes are compared, so a word cut short by the end of the
    // text is not read past. What follows the word is left to the caller: "truex" is refused at
    // the x.
    if (static_cast<size_t>(end_ - p_) < word.size() || std::memcmp(p_, word.data(), word.size()) != 0)
      return expected("a value");
    p_ += word.size();
    out.type_ = t;
    out.b_ = b;
    return true;
  }

  bool enter() {
    // Checked while p_ is still on the bracket, so the fault points at it: with a limit of 2,
    // "[[[" fails at offset 2.
    if (++depth_ > maxDepth_) return failAs(p_, "data nested deeper than " + std::to_string(maxDepth_) + " levels");
    ++p_;
    skipSpace();
    return true;
  }

  // After an element or member: a ',' (more follow) or the closing bracket.
  bool next(char close, const char* what, bool& more) {
    skipSpace();
    if (p_ < end_ && (*p_ == ',' || *p_ == close)) {
      // Sets `more` from the byte just consumed. After a comma the caller's loop runs again and
      // demands another entry, which is how a trailing comma is refused.
      more = *p_++ == ',';
      skipSpace();
      return true;
    }
    return expected(what);
  }

  // Moves what a closed array or object left on its stack into the arena.
  template <class T>
  const T* keep(std::vector<T>& stack, size_t mark, size_t n) {
    T* items = nullptr;
    // An empty container takes no arena space and gets a null pointer, which goes with a size of
    // 0.
    if (n) {
      items = static_cast<T*>(alloc(n * sizeof(T), alignof(T)));
      std::memcpy(static_cast<void*>(items), stack.data() + mark, n * sizeof(T));
    }
    // Drops everything from `mark` on, which may exceed the n items copied, since object() leaves
    // out repeated keys.
    stack.resize(mark);
    --depth_;
    return items;
  }

  bool array(Value& out) {
    if (!enter()) return false;
    // Nested arrays share values_, and an inner one shrinks it back to its own mark before its
    // parent pushes the result. For [1,[2,3],4] the inner mark is 1: 2 and 3 are moved out, then
    // the inner array takes index 1 and 4 takes index 2, so the outer elements lie side by side.
    const size_t mark = values_.size();
    // At the end of the text this is true, so that value() reports the missing element.
    bool more = p_ >= end_ || *p_ != ']';
    if (!more) ++p_;
    while (more) {
      Value v;
      if (!value(v)) return false;
      values_.push_back(v);
      if (!next(']', "',' or ']'", more)) return false;
    }
    const size_t n = values_.size() - mark;
    out.type_ = Type::Array;
    out.size_ = static_cast<uint32_t>(n);
    out.a_ = keep(values_, mark, n);
    return true;
  }

  bool object(Value& out) {
    if (!enter()) return false;
    const size_t mark = members_.size();
    bool more = p_ >= end_ || *p_ != '}';
    if (!more) ++p_;
    while (more) {
      if (p_ >= end_ || *p_ != '"') return expected("a key in quotes");
      Member m;
      Value key;
      if (!string(key)) return false;
      m.key = key.str();
      skipSpace();
      if (p_ >= end_ || *p_ != ':') return expected("':' after the key");
      ++p_;
      skipSpace();
      if (!value(m.value)) return false;
      members_.push_back(m);
      if (!next('}', "',' or '}'", more)) return false;
    }
    // Taken only after the last push_back, nested objects included, because a growing members_
    // moves its storage.
    Member* first = members_.data() + mark;
    Member* last = members_.data() + members_.size();
    // Sorted by key; of equal keys the later one stays (the sort is stable).
    // (Most keys differ in their first byte: compare that before the rest.)
    const auto byKey = [](const Member& a, const Member& b) {
      // Compared as unsigned to agree with string_view's order, which find() depends on. An empty
      // key has no first byte and goes to the full comparison, which sorts it first.
      if (!a.key.empty() && !b.key.empty() && a.key[0] != b.key[0])
        return static_cast<unsigned char>(a.key[0]) < static_cast<unsigned char>(b.key[0]);
      return a.key < b.key;
    };
    if (last - first < 2) {
      // nothing to order (and an empty object may have no storage at all)
    } else if (last - first <= 16) {
      // Insertion sort for small objects. It swaps only when strictly less, so equal keys keep the
      // order in which they were read, as the removal of repeats below requires.
      for (Member* i = first + 1; i < last; ++i)
        for (Member* j = i; j > first && byKey(*j, j[-1]); --j) std::swap(*j, j[-1]);
    } else {
      std::stable_sort(first, last, byKey);
    }
    Member* kept = first;
    for (Member* i = first; i < last; ++i) {
      // A member followed by an equal key is skipped. With a:1, b:2, a:3 the sorted order is a:1,
      // a:3, b:2; the first is dropped and n becomes 2.
      if (i + 1 < last && i[1].key.size() == i->key.size() && i[1].key == i->key) continue;
      *kept++ = *i;
    }
    const size_t n = static_cast<size_t>(kept - first);
    out.type_ = Type::Object;
    out.size_ = static_cast<uint32_t>(n);
    out.m_ = keep(members_, mark, n);
    return true;
  }

  // The first quote, backslash, control or non-ASCII byte from q on.
  const char* scan(const char* q) const {
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"'), slash = _mm_set1_epi8('\\'), space = _mm_set1_epi8(0x20);
    while (end_ - q >= 16) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
      // As signed bytes, control characters and non-ASCII bytes are both below ' '.
      const __m128i hit =
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, quote), _mm_cmpeq_epi8(x, slash)), _mm_cmplt_epi8(x, space));
      // Bit i of the mask belongs to byte i, so the lowest set bit is the first hit.
      if (const int m = _mm_movemask_epi8(hit)) return q + __builtin_ctz(static_cast<unsigned>(m));
      q += 16;
    }
#endif
    while (q < end_) {
      const auto c = static_cast<unsigned char>(*q);
      if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) return q;
      ++q;
    }
    // Reaching end_ means no stop byte was found; callers must test for it before reading.
    return q;
  }

  // Length of the well-formed UTF-8 sequence at q, 0 if it is not one.
  size_t utf8At(const char* q) const {
    // Reads as 0 past the end, which is no continuation byte, so a sequence cut off by the end of
    // the text is rejected.
    const auto b = [&](ptrdiff_t i) { return q + i < end_ ? static_cast<unsigned char>(q[i]) : 0u; };
    const unsigned c = b(0);
    const auto cont = [&](ptrdiff_t i, unsigned lo = 0x80, unsigned hi = 0xBF) { return b(i) >= lo && b(i) <= hi; };
    if (c >= 0xC2 && c <= 0xDF) return cont(1) ? 2 : 0;
    // The narrower second byte here and for 0xF0 shuts out characters written longer than needed;
    // for 0xED it shuts out surrogates, and for 0xF4 anything above U+10FFFF.
    if (c == 0xE0) return cont(1, 0xA0) && cont(2) ? 3 : 0;
    if ((c >= 0xE1 && c <= 0xEC) || c == 0xEE || c == 0xEF) return cont(1) && cont(2) ? 3 : 0;
    if (c == 0xED) return cont(1, 0x80, 0x9F) && cont(2) ? 3 : 0;
    if (c == 0xF0) return cont(1, 0x90) && cont(2) && cont(3) ? 4 : 0;
    if (c >= 0xF1 && c <= 0xF3) return cont(1) && cont(2) && cont(3) ? 4 : 0;
    if (c == 0xF4) return cont(1, 0x80, 0x8F) && cont(2) && cont(3) ? 4 : 0;
    return 0;
  }

  // Returns -1 for a bad or missing digit, since 0 is a valid result.
  int hex4(const char* q) const {
    if (end_ - q < 4) return -1;
    int v = 0;
    for (int i = 0; i < 4; ++i) {
      const char c = q[i];
      v <<= 4;
      if (c >= '0' && c <= '9')
        v |= c - '0';
      else if (c >= 'a' && c <= 'f')
        v |= c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        v |= c - 'A' + 10;
      else
        return -1;
    }
    return v;
  }

  // Callers pass no surrogates, as escape() has refused or joined them. U+20AC takes the
  // three-byte form: E2 82 AC.
  static void putUtf8(uint32_t cp, std::string& out) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  // At the opening quote; leaves p_ after the closing one.
  bool string(Value& out) {
    const char* const start = p_ + 1;
    const char* q = start;
    bool escaped = false;
    for (;;) {
      // Once an escape has been seen, q already stands on a stop byte here, because both branches
      // below copy the plain run that follows. This scan then moves nothing, and no byte is passed
      // over uncopied.
      q = scan(q);
      if (q >= end_) return fail(q, "the text ends inside a string");
      const auto c = static_cast<unsigned char>(*q);
      if (c == '"') break;
      if (c == '\\') {
        if (!escaped) {
          // The first escape ends the use of the text in place: everything read so far is copied,
          // and from here on each piece must be appended.
          unescaped_.assign(start, q);
          escaped = true;
        }
        if (!escape(q)) return false;
        continue;
      }
      if (c < 0x20) return fail(q, "control character " + found(q) + " in a string (write it as an escape)");
      const size_t n = utf8At(q);
      if (!n) return fail(q, "invalid UTF-8 " + found(q) + " in a string");
      if (escaped) unescaped_.append(q, n);
      q += n;
      if (escaped) {
        // Copy the plain run after this sequence too.
        const char* run = scan(q);
        unescaped_.append(q, run);
        q = run;
      }
    }
    if (escaped) {
      // Plain bytes between the last escape and the quote were appended as read.
      char* s = static_cast<char*>(alloc(unescaped_.size() ? unescaped_.size() : 1, 1));
      std::memcpy(s, unescaped_.data(), unescaped_.size());
      out.s_ = s;
      out.size_ = static_cast<uint32_t>(unescaped_.size());
    } else {
      // Without escapes the value points into the source text, with no copy and no terminating
      // zero.
      out.s_ = start;
      out.size_ = static_cast<uint32_t>(q - start);
    }
    out.type_ = Type::String;
    p_ = q + 1;
    return true;
  }

  // At a backslash: appends what it stands for and the plain run after it.
  bool escape(const char*& q) {
    if (q + 1 >= end_) return fail(q + 1, "the text ends inside a string");
    const char e = q[1];
    // From here q is past the escape letter, so q - 2 is the backslash that the messages below
    // point at.
    q += 2;
    switch (e) {
      case '"':
        unescaped_ += '"';
        break;
      case '\\':
        unescaped_ += '\\';
        break;
      case '/':
        unescaped_ += '/';
        break;
      case 'b':
        unescaped_ += '\b';
        break;
      case 'f':
        unescaped_ += '\f';
        break;
      case 'n':
        unescaped_ += '\n';
        break;
      case 'r':
        unescaped_ += '\r';
        break;
      case 't':
        unescaped_ += '\t';
        break;
      case 'u': {
        const int hi = hex4(q);
        if (hi < 0) return fail(q - 2, "\\u must be followed by four hex digits");
        q += 4;
        uint32_t cp = static_cast<uint32_t>(hi);
        // A low half is legal only straight after a high one, and the branch below consumes it
        // there.
        if (hi >= 0xDC00 && hi <= 0xDFFF) return fail(q - 6, "\\u escape of a lone low surrogate");
        if (hi >= 0xD800 && hi <= 0xDBFF) {
          const int lo = end_ - q >= 2 && q[0] == '\\' && q[1] == 'u' ? hex4(q + 2) : -1;
          if (lo < 0xDC00 || lo > 0xDFFF) return fail(q - 6, "\\u escape of a high surrogate without its low half");
          q += 6;
          // Joins the halves, ten bits from each: d83d and de00 give 0x10000 + 0xF400 + 0x200 =
          // 0x1F600.
          cp = 0x10000 + ((static_cast<uint32_t>(hi) - 0xD800) << 10) + (static_cast<uint32_t>(lo) - 0xDC00);
        }
        putUtf8(cp, unescaped_);
        break;
      }
      default:
        return fail(q - 2, "unknown escape " + found(q - 1) + " in a string");
    }
    const char* run = scan(q);
    unescaped_.append(q, run);
    q = run;
    return true;
  }

  // A decimal of at most 15 significant digits and a power of ten up to 22
  // (both exact doubles): one multiplication or division, rounded once, is
  // the correctly rounded value, the one a full conversion finds. `s` is past
  // the sign, the grammar checked.
  static bool fastDouble(const char* s, const char* end, double& out) {
    static constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // `m` collects the digits as if there were no point, and exp10 records where it belongs: 2.5
    // gives m = 25 and exp10 = -1, so 25 / 10. Leading zeros do not count as digits, so 0.001 is m
    // = 1 and exp10 = -3.
    uint64_t m = 0;
    int digits = 0, exp10 = 0;
    const char* q = s;
    for (; q < end && *q >= '0' && *q <= '9'; ++q) {
      if (m || *q != '0') ++digits;
      m = m * 10 + static_cast<uint64_t>(*q - '0');
      // Fifteen digits stay below 2^53, so `m` converts to double exactly; stopping here also
      // keeps it from overflowing.
      if (digits > 15) return false;
    }
    if (q < end && *q == '.')
      for (++q; q < end && *q >= '0' && *q <= '9'; ++q) {
        if (m || *q != '0') ++digits;
        m = m * 10 + static_cast<uint64_t>(*q - '0');
        --exp10;
        if (digits > 15) return false;
      }
    if (q < end && (*q == 'e' || *q == 'E')) {
      ++q;
      const bool minus = *q == '-';
      if (*q == '-' || *q == '+') ++q;
      int e = 0;
      for (; q < end && *q >= '0' && *q <= '9'; ++q) {
        e = e * 10 + (*q - '0');
        // Stops long before `e` could overflow an int; the full conversion then deals with such
        // exponents.
        if (e > 1000) return false;
      }
      exp10 += minus ? -e : e;
    }
    if (exp10 < -22 || exp10 > 22) return false;
    const double v = static_cast<double>(m);
    // Divides for negative powers because 0.1 and its like are not exact doubles, while 10 is.
    out = exp10 < 0 ? v / kPow10[-exp10] : v * kPow10[exp10];
    return true;
  }

  static bool digit(const char* q, const char* end) { return q < end && *q >= '0' && *q <= '9'; }

  bool number(Value& out) {
    const char* const s = p_;
    const char* q = p_;
    const bool negative = *q == '-';
    if (negative) ++q;
    if (!digit(q, end_)) {
      p_ = q;
      return expected("a digit");
    }
    // Nothing may follow a leading zero but a point or an exponent. For 012 the number ends after
    // the 0, and the caller refuses the 1.
    if (*q == '0') {
      ++q;
    } else {
      while (digit(q, end_)) ++q;
    }
    bool whole = true;
    if (q < end_ && *q == '.') {
      whole = false;
      ++q;
      if (!digit(q, end_)) {
        p_ = q;
        return expected("a digit after the decimal point");
      }
      while (digit(q, end_)) ++q;
    }
    if (q < end_ && (*q == 'e' || *q == 'E')) {
      whole = false;
      ++q;
      if (q < end_ && (*q == '+' || *q == '-')) ++q;
      if (!digit(q, end_)) {
        p_ = q;
        return expected("a digit in the exponent");
      }
      while (digit(q, end_)) ++q;
    }
    p_ = q;
    if (whole) {
      uint64_t v = 0;
      bool over = false;
      for (const char* d = s + (negative ? 1 : 0); d < q; ++d) {
        const auto dig = static_cast<uint64_t>(*d - '0');
        // Asks whether v * 10 + dig would pass the uint64 maximum without computing it. At v =
        // 1844674407370955161 a final 5 still fits and a 6 does not.
        if (v > (std::numeric_limits<uint64_t>::max() - dig) / 10) {
          over = true;
          break;
        }
        v = v * 10 + dig;
      }
      // Whole numbers beyond int64/uint64 are read as doubles below.
      if (!over && !negative) {
        out.type_ = Type::Uint;
        out.u_ = v;
        return true;
      }
      // The negative side reaches one further than the positive: -9223372036854775808 is an Int.
      // Its magnitude does not fit an int64, so the minimum is given directly instead of by
      // negation.
      if (!over && v <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1) {
        out.type_ = Type::Int;
        out.i_ = v == static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + 1
                     ? std::numeric_limits<int64_t>::min()
                     : -static_cast<int64_t>(v);
        return true;
      }
    }
    double d = 0;
    // Takes the digits without the sign, which is put back afterwards; -0.0 therefore keeps its
    // sign.
    if (fastDouble(s + (negative ? 1 : 0), q, d)) {
      out.type_ = Type::Float;
      out.d_ = negative ? -d : d;
      return true;
    }
    // Starts at the minus sign, which from_chars reads itself. When the result is out of range it
    // leaves `d` unchanged, hence the second conversion below.
    const auto r = std::from_chars(s, q, d);
    if (r.ec == std::errc::result_out_of_range) {
      // Beyond a double either way: strtod says which (an infinity, or the
      // nearest subnormal or zero), in the C locale whatever the process's is.
      static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
      const std::string copy(s, q);
      d = strtod_l(copy.c_str(), nullptr, c);
    } else if (r.ec != std::errc() || r.ptr != q) {
      return fail(s, "unreadable number " + std::string(s, q));
    }
    // 1e400 became an infinity and is refused here, while 1e-400 became zero and is accepted. The
    // quoted number is cut to 40 characters to keep the message short.
    if (!std::isfinite(d)) return fail(s, "number out of range " + std::string(s, std::min<size_t>(q - s, 40)));
    out.type_ = Type::Float;
    out.d_ = d;
    return true;
  }
};

// A document can be parsed into again, but this frees its arena, so values taken from the earlier
// parse must no longer be used.
bool Document::parse(std::string_view text, int maxDepth) {
  blocks_.clear();
  root_ = Value();
  error.clear();
  errorOffset = 0;
  Parser p(*this, text, maxDepth);
  if (p.run()) return true;
  // Frees what the failed attempt had built; the error and its offset remain for the caller.
  blocks_.clear();
  root_ = Value();
  return false;
}

}  // namespace eng::json
