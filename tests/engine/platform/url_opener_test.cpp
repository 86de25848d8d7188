/*
 * Checks which addresses the opener accepts, what it records and logs, and how it starts and reaps
 * the external program. Opening only starts the program; its end is noticed by reaping, so tests
 * wait for openers before they read output or exit messages. Record-only mode keeps the accepted
 * addresses without starting anything. The log is shared by the whole process and is cleared
 * before each test, which lets tests compare it in full.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/core/log.h"
#include "engine/platform/url_opener.h"

using namespace eng;
namespace fs = std::filesystem;
using V = std::vector<std::string>;

namespace {

class UrlOpenerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::log().clear();
    // A writable array, because mkdtemp replaces the X characters in place.
    char tmpl[] = "/tmp/url_opener_test.XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
  }
  void TearDown() override {
    // Openers may still be writing into the directory, so they must end before it is deleted.
    waitForOpeners();
    fs::remove_all(dir);
  }
  // Reaps until no opener runs (at most 10 s).
  void waitForOpeners() {
    for (int i = 0; i < 1000 && op.reap() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(op.reap(), 0u) << "an opener was left unreaped";
  }
  // An opener that writes its argument count and first argument to `out`.
  std::string writeEchoOpener(const fs::path& out) {
    fs::path p = dir / "opener";
    // The stream is a temporary and closes at the end of this statement, so the script is complete
    // before anyone runs it.
    std::ofstream(p) << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << out.string() << "'\n";
    chmod(p.c_str(), 0755);
    return p.string();
  }
  V logLines() const {
    V out;
    for (auto& l : eng::log().lines()) out.push_back(l.text);
    return out;
  }

  fs::path dir;
  UrlOpener op;
};

TEST_F(UrlOpenerTest, RefusesAnythingButAWebAddressAndLogsIt) {
  op.setRecordOnly(true);
  // Pairs an address with the text the log shows for it. Control bytes are escaped, so a newline
  // cannot begin a log line of its own. The address with a zero byte needs its length of 16 given,
  // or the string would end at that byte.
  const std::pair<std::string, std::string> refused[] = {
      {"file:///etc/passwd", "file:///etc/passwd"},
      {"javascript:alert(1)", "javascript:alert(1)"},
      {"https://example.com/\nrm -rf", "https://example.com/\\nrm -rf"},
      {"https://example.com/a b", "https://example.com/a b"},
      {std::string("https://x.org/\0y", 16), "https://x.org/\\x00y"},
      {"https://x.org/\x7f", "https://x.org/\\x7f"},
      {" https://x.org", " https://x.org"},
      {"http://", "http://"},
      {"https:///etc/passwd", "https:///etc/passwd"},
      {"ftp://x.org", "ftp://x.org"},
      {"httpsx://x.org", "httpsx://x.org"},
      {"", ""},
  };
  V want;
  for (const auto& [address, shown] : refused) {
    EXPECT_FALSE(op.open(address)) << shown;
    want.push_back("Refused to open address: " + shown);
  }
  EXPECT_TRUE(op.opened().empty());
  EXPECT_EQ(logLines(), want);
}

TEST_F(UrlOpenerTest, RecordOnlyKeepsAcceptedAddressesInOrderAndStartsNothing) {
  op.setRecordOnly(true);
  op.setProgram((dir / "missing-opener").string());  // would fail if started
  EXPECT_TRUE(op.open("https://example.com/page?x=1&y=2#top"));
  // The scheme matches in any letter case, and the address is recorded as it was given.
  EXPECT_TRUE(op.open("HTTP://Example.com"));
  EXPECT_TRUE(op.open("hTtPs://a.b/c"));
  EXPECT_EQ(op.opened(), (V{"https://example.com/page?x=1&y=2#top", "HTTP://Example.com", "hTtPs://a.b/c"}));
  EXPECT_EQ(op.reap(), 0u);
  EXPECT_TRUE(logLines().empty());
  op.clearOpened();
  EXPECT_TRUE(op.opened().empty());
}

TEST_F(UrlOpenerTest, OpenerGetsTheAddressAsOneArgumentWithoutAShell) {
  fs::path out = dir / "argv";
  fs::path marker = dir / "injected";
  op.setProgram(writeEchoOpener(out));
  // In a shell, the semicolon, the $( ) and the backticks would each create the marker file.
  // ${IFS} takes the place of spaces, because an address with a space is refused before anything
  // starts.
  const std::string address = "https://example.com/;touch${IFS}" + marker.string() + "&q=$(touch${IFS}" +
                              marker.string() + ")`touch${IFS}" + marker.string() + "`|true";
  ASSERT_TRUE(op.open(address));
  waitForOpeners();
  std::stringstream got;
  got << std::ifstream(out).rdbuf();
  // The 1 is the argument count: the whole address arrived as a single argument, unchanged.
  EXPECT_EQ(got.str(), "1|" + address);
  EXPECT_FALSE(fs::exists(marker)) << "something interpreted the address";
  EXPECT_EQ(op.opened(), (V{address}));
}

TEST_F(UrlOpenerTest, RealOpenerIsStartedAndReaped) {
  op.setProgram("/bin/true");
  EXPECT_TRUE(op.open("https://example.com"));
  waitForOpeners();
  // Starting succeeds, so open returns true and the address is recorded; the failure shows only in
  // the exit status, logged by the time the opener is reaped.
  op.setProgram("false");  // looked up in PATH; fails
  EXPECT_TRUE(op.open("https://example.org"));
  waitForOpeners();
  EXPECT_EQ(op.opened(), (V{"https://example.com", "https://example.org"}));
  EXPECT_EQ(logLines(), (V{"The address opener \"false\" exited with status 1 for https://example.org"}));
}

TEST_F(UrlOpenerTest, MissingOpenerIsAnErrorAndNothingIsRecorded) {
  op.setProgram((dir / "no-such-opener").string());
  // Here the start itself fails, so open already knows and returns false, unlike a program that
  // runs and then fails.
  EXPECT_FALSE(op.open("https://example.com"));
  EXPECT_TRUE(op.opened().empty());
  EXPECT_EQ(logLines(), (V{"Could not start the address opener \"" + (dir / "no-such-opener").string() +
                           "\": No such file or directory"}));
}

TEST_F(UrlOpenerTest, ProcessOpenerDefaultsToXdgOpenAndHasARecordOnlyMode) {
  EXPECT_EQ(urlOpener().program(), "xdg-open");
  EXPECT_FALSE(urlOpener().recordOnly());
  // Set before the first openUrl, which would otherwise start the desktop's real opener.
  setUrlRecordOnly(true);
  EXPECT_TRUE(openUrl("https://example.com/shop"));
  EXPECT_FALSE(openUrl("file:///tmp"));
  EXPECT_EQ(openedUrls(), (V{"https://example.com/shop"}));
  // This opener belongs to the process and outlives the test, so its list and mode are put back
  // for whoever uses it next.
  clearOpenedUrls();
  setUrlRecordOnly(false);
}

}  // namespace
