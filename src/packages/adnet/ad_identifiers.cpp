/*
 * Checks the form of ad identifiers and looks up the engine's ad clients. Both validators share
 * one range test and write the reason only when they refuse, so why means something only after a
 * false result.
 */
#include <cctype>

#include "packages/adnet/ad_clients.h"

namespace adnet {

namespace {
// Tests the characters from b up to but not including e. An empty range passes, so callers rule
// out empty parts themselves. The cast matters because the cctype functions are undefined for
// negative char values.
bool allOf(const std::string& s, size_t b, size_t e, bool (*ok)(unsigned char)) {
  for (size_t i = b; i < e; ++i)
    if (!ok(static_cast<unsigned char>(s[i]))) return false;
  return true;
}
bool digit(unsigned char c) { return std::isdigit(c) != 0; }
bool publisherChar(unsigned char c) { return std::isalnum(c) != 0 || c == '-'; }
}  // namespace

bool validAdUnitId(const std::string& id, std::string& why) {
  if (id.empty()) return why = "it is empty", false;
  if (id.size() > 64) return why = "it is longer than 64 characters", false;
  const size_t slash = id.find('/');
  // The first slash splits the text, so a second one lands in the digits part and fails: "ab-1/22"
  // passes, "ab/1/2" and "/22" do not.
  if (slash == std::string::npos || slash == 0 || slash + 1 == id.size() || !allOf(id, 0, slash, publisherChar) ||
      !allOf(id, slash + 1, id.size(), digit))
    return why = "it is not PUBLISHER/UNIT (letters, digits and '-', a slash, digits)", false;
  return true;
}

bool validGameId(const std::string& id, std::string& why) {
  if (id.empty()) return why = "it is empty", false;
  if (id.size() != 7 || !allOf(id, 0, id.size(), digit)) return why = "it is not seven decimal digits", false;
  return true;
}

AdClients* clients() { return eng::Engine::exists() ? eng::engine().service<AdClients>() : nullptr; }

}  // namespace adnet
