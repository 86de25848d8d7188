// The data files' JSON reader: what it accepts and refuses (with the place of
// the fault), how numbers keep their kind, and how objects order their keys.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/data/internal/json.h"

using namespace eng;

namespace {

// Each row is parsed into a new Document with a limit of 4 levels, so no row sees what an earlier
// one left behind.
TEST(JsonReader, RefusesBrokenTextNamingThePlace) {
  const struct {
    const char* what;
    std::string text;
    // Both numbers count from 1, and a fault at the end of the text lies one past the last
    // character: the truncated object has 11 characters, so its place is 1:12.
    const char* place;  // line:column of the fault
    // A fragment is enough; it may stand anywhere in the message.
    const char* error;
  } cases[] = {
      {"empty", "", "1:1", "expected a value, found the end of the text"},
      {"truncated object", "{\"a\": [1, 2", "1:12", "expected ',' or ']', found the end of the text"},
      {"truncated string", "{\"a\": \"abc", "1:11", "the text ends inside a string"},
      {"trailing comma", "[1, 2,\n]", "2:1", "expected a value, found ']'"},
      {"missing colon", "{\"a\" 1}", "1:6", "expected ':' after the key"},
      {"key not a string", "{a: 1}", "1:2", "expected a key in quotes"},
      {"text after the value", "{} {}", "1:4", "unexpected text after the value"},
      {"leading zero", "[01]", "1:3", "expected ',' or ']', found '1'"},
      {"bare fraction", "[1.]", "1:4", "expected a digit after the decimal point"},
      {"comment", "[1] // no", "1:5", "unexpected text after the value"},
      {"literal", "[tru]", "1:2", "expected a value"},
      {"invalid UTF-8", "[\"a\xC3(\"]", "1:4", "invalid UTF-8 byte 0xC3"},
      {"overlong UTF-8", "[\"\xE0\x80\x80\"]", "1:3", "invalid UTF-8"},
      {"encoded surrogate", "[\"\xED\xA0\x80\"]", "1:3", "invalid UTF-8"},
      {"control character", "[\"a\tb\"]", "1:4", "control character byte 0x09"},
      {"lone low surrogate", "[\"\\uDC00\"]", "1:3", "lone low surrogate"},
      {"high surrogate alone", "[\"\\uD800x\"]", "1:3", "without its low half"},
      {"short \\u", "[\"\\u12\"]", "1:3", "four hex digits"},
      {"unknown escape", "[\"\\q\"]", "1:3", "unknown escape 'q'"},
      {"number too large", "[1,\n 3e455]", "2:2", "number out of range 3e455"},
      {"too deep", std::string(5, '[') + std::string(5, ']'), "1:5", "data nested deeper than 4 levels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    json::Document d;
    // ASSERT leaves the whole test, so the first row wrongly accepted keeps the later rows from
    // running.
    ASSERT_FALSE(d.parse(c.text, 4));
    EXPECT_EQ(json::lineColumn(c.text, d.errorOffset), c.place);
    EXPECT_NE(d.error.find(c.error), std::string::npos) << d.error;
    // A failed parse leaves a null root, not the part read before the fault.
    EXPECT_TRUE(d.root().isNull());
  }
}

// The kind follows from how the number is written: a whole number without a sign is Uint, one with
// a minus is Int (even -0), and a fraction, an exponent or a whole number beyond 64 bits is Float.
// 18446744073709551615 is 2^64-1 and still Uint; one more makes it Float.
TEST(JsonReader, NumbersKeepTheirKindAndConvertAsACastFromIt) {
  json::Document d;
  ASSERT_TRUE(d.parse(R"([0, -0, 7, -7, 18446744073709551615, 18446744073709551616, -9223372036854775808,
                          -9223372036854775809, 2.5, 1e-400, 4.9e-324, 16777217, 0.1])",
                      8))
      << d.error;
  const json::Value& a = d.root();
  // Must hold before the loop, which indexes kinds[] by the size of the parsed array.
  ASSERT_EQ(a.size(), 13u);
  const json::Type kinds[] = {json::Type::Uint,  json::Type::Int,   json::Type::Uint,  json::Type::Int,
                              json::Type::Uint,  json::Type::Float, json::Type::Int,   json::Type::Float,
                              json::Type::Float, json::Type::Float, json::Type::Float, json::Type::Uint,
                              json::Type::Float};
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].type(), kinds[i]) << i;
  int64_t n = 0;
  EXPECT_TRUE(a[3].wholeIn(-10, 10, n));
  EXPECT_EQ(n, -7);
  // Cast to int64_t, 2^64-1 would be -1 and pass this range, so the check has to respect the
  // unsigned kind.
  EXPECT_FALSE(a[4].wholeIn(INT32_MIN, INT32_MAX, n)) << "a large unsigned does not wrap to -1";
  EXPECT_FALSE(a[8].wholeIn(0, 10, n)) << "a fraction is no whole number";
  // The bounds are inclusive: -2^63 is both the value and the lower limit.
  EXPECT_TRUE(a[6].wholeIn(std::numeric_limits<int64_t>::min(), 0, n));
  EXPECT_EQ(a[5].toDouble(), 18446744073709551616.0);
  EXPECT_EQ(a[9].toDouble(), 0.0) << "underflow reads as zero";
  EXPECT_EQ(a[10].toDouble(), std::numeric_limits<double>::denorm_min());
  // 16777217 is 2^24+1, which a float cannot hold; the result must round as a direct cast from the
  // integer does.
  EXPECT_EQ(a[11].toFloat(), static_cast<float>(uint64_t{16777217}));
  EXPECT_EQ(a[12].toFloat(), static_cast<float>(0.1));
  // Written back, -0 loses its sign, the underflowed 1e-400 becomes 0.0 and stays visibly a Float,
  // and 4.9e-324 takes its shortest form, 5e-324.
  EXPECT_EQ(a.dump(),
            "[0,0,7,-7,18446744073709551615,1.8446744073709552e+19,-9223372036854775808,-9.223372036854776e+18,2.5,"
            "0.0,5e-324,16777217,0.1]");
}

TEST(JsonReader, StringsObjectsAndPaths) {
  json::Document d;
  // The text opens with a UTF-8 byte order mark, which the reader has to skip.
  const std::string text =
      "\xEF\xBB\xBF"
      R"({"b": 1, "a": {"x": ["\u00e9\ud83d\ude00", "t\"ab\\\n\u0001"]}, "b": 2, "B": null})";
  ASSERT_TRUE(d.parse(text, 8)) << d.error;
  const json::Value& r = d.root();
  ASSERT_EQ(r.size(), 3u) << "a key given twice counts once";
  // Members are sorted by the bytes of their keys, not kept as written: 'B' (0x42) comes before
  // 'a' (0x61).
  EXPECT_EQ(r.members()[0].key, "B");
  EXPECT_EQ(r.members()[1].key, "a");
  EXPECT_EQ(r.members()[2].key, "b");
  ASSERT_NE(r.find("b"), nullptr);
  EXPECT_EQ(r.find("b")->toDouble(), 2) << "the last one written";
  EXPECT_EQ(r.find("c"), nullptr);
  const json::Value& x = *r.find("a")->find("x");
  EXPECT_EQ(x[0].str(), "\xC3\xA9\xF0\x9F\x98\x80");
  EXPECT_EQ(x[1].str(), std::string("t\"ab\\\n\x01"));
  EXPECT_EQ(r.dump(), R"({"B":null,"a":{"x":["é😀","t\"ab\\\n\u0001"]},"b":2})");
  // The path is found from the address of the value inside the tree, so x has to be a reference
  // and not a copy. Array steps are written as indexes, and the root has the empty path.
  EXPECT_EQ(d.pathOf(&x[1]), "/a/x/1");
  EXPECT_EQ(d.pathOf(&r), "");

  // Empty containers first of all (no storage yet for their members).
  ASSERT_TRUE(d.parse(R"({"e": {}, "f": [], "g": [{}, []]})", 8)) << d.error;
  // The same Document is parsed a second time, so the root is fetched anew instead of through r.
  EXPECT_EQ(d.root().dump(), R"({"e":{},"f":[],"g":[{},[]]})");
  EXPECT_EQ(d.root().find("e")->size(), 0u);
  EXPECT_TRUE(d.root().find("e")->members().empty());
}

}  // namespace
