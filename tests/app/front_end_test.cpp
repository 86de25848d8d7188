// The terminal front end, the demo, the start menu and the command line.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>

#include "app/app_test_support.h"
#include "app/command_line.h"
#include "app/start_menu.h"
#include "engine/platform/url_opener.h"

using app_test::FixtureScenes;
using app_test::runGame;
using app_test::TempDir;

namespace {

// The build's own scene folder, with the real start scene.
app::SessionOptions realScenes() {
  // Registers the fixture classes before the options are handed out, since the test relies on them
  // as soon as a scene loads. The returned options are plain defaults, so a test that needs a
  // store file or another folder changes its own copy afterwards.
  app_test::registerFixtureClasses();
  return app::SessionOptions{};
}

// Feeds one session a run of failing lines and checks that it carries on after each. This is the
// opposite of a script file, where the first failing line ends the run.
TEST(TerminalTest, EveryBadLineGetsOneErrorAndThePromptAgain) {
  // The order matters near the end. `log on` has to come before the button press, or the log line
  // would stay hidden. The menu's target is set to a scene that does not exist, so the press logs
  // instead of loading, and `show` still finds Start.
  std::istringstream in(
      "frobnicate\n"
      "expect scene.name == \"Nowhere\"\n"
      "set Nope.x 1\n"
      "print \"open\n"
      "call StartMenu.OpenDriving 1 2\n"
      "frames -1\n"
      "load Nowhere\n"
      "\n"
      "# a comment\n"
      "log on\n"
      "set StartMenu.explosionDemoScene \"Nowhere\"\n"
      "press object:Canvas/ExplosionDemoButton\n"
      "show\n"
      "quit\n"
      "show\n");
  std::ostringstream out;
  // The result is 0 although many lines failed: errors typed at the prompt do not count against
  // the exit code.
  EXPECT_EQ(app::runInteractive(in, out, realScenes(), "Start"), 0);
  std::string s = out.str();
  // Each expected answer starts with the prompt, because the input is not echoed and the answer
  // lands on the same output line as the "> " before it. Strings that end in a newline also pin
  // down that nothing follows the message on its line.
  for (const char* line :
       {"> error: unknown command 'frobnicate' (help lists the commands)\n",
        "> error: expected scene.name == \"Nowhere\", found \"Start\"\n", "> error: Nope.x: unknown class 'Nope'\n",
        "> error: bad syntax: unterminated string\n",
        "> error: call StartMenu.OpenDriving: StartMenu.OpenDriving takes 0 argument(s), given 2\n",
        "> error: the number of frames cannot be negative\n", "> error: Scene 'Nowhere' couldn't be loaded",
        "> log: Scene \"Nowhere\" is not in this build yet\n", "> scene \"Start\" (build index 0), time scale 1\n",
        "  button Canvas/FightingButton  \"Fighting\"  enabled, interactable\n"})
    EXPECT_NE(s.find(line), std::string::npos) << line << "\n--- output:\n" << s;
  // quit ends the loop: the second show never runs.
  EXPECT_EQ(s.find("time scale"), s.rfind("time scale")) << s;
}

// What a newcomer meets: numbered buttons that `press N` and the printed
// path both reach, a line for every press, Enter stepping the game, the
// diagnostic log hidden until asked for, and the address to open by hand
// when no browser opener works.
TEST(TerminalTest, ANewcomerIsToldWhatEachPressDid) {
  // Needed here because this test builds its own options instead of calling realScenes(), and its
  // scenes use the Probe class.
  app_test::registerFixtureClasses();
  TempDir dir;
  // The position in this list is the build index: Menu is 0 and Next is 1, which is the index the
  // last expected `show` line prints.
  dir.write("build.json", R"({"scenes": ["Menu", "Next"]})");
  // Dialog starts inactive, so the first `show` numbers just two buttons, Play and Ask, and leaves
  // out Web inside the dialog. Ask has no Text child, so its caption prints as "". Once Dialog is
  // active, its tap-blocking image covers Ask.
  dir.write("Menu.json", R"({"objects": [
    {"name": "Probe", "components": [{"class": "Probe", "label": "menu"}]},
    {"name": "Canvas", "children": [
      {"name": "Play", "components": [{"class": "Button", "bindings": ["Probe Load \"Next\""]}],
       "children": [{"name": "Label", "components": [{"class": "Text", "text": "Play"}]}]},
      {"name": "Ask", "components": [{"class": "Button", "bindings": ["Probe Ping"]}]},
      {"name": "Bar", "components": [{"class": "Image", "fill": 0.25}]},
      {"name": "Dialog", "active": false, "components": [{"class": "Image", "blocksTaps": true}],
       "children": [{"name": "Web", "components": [{"class": "Button", "bindings": ["Probe Open \"https://example.org/x\""]}]}]}]}]})");
  dir.write("Next.json", R"({"objects": [{"name": "Lone", "components": [{"class": "Text", "text": "Next"}]}]})");
  app::SessionOptions o;
  o.sceneFolder = dir.path();
  // A path that does not exist makes opening an address fail, which forces the session to print
  // the address instead. The setting lives outside the session, so it has to be put back after the
  // run.
  eng::setUrlOpener(dir.path() + "/no-such-opener");
  // `press 2` uses the numbers from the last `show`, and its ping comes before `log on`, so it
  // must not appear. The later presses go by path, with and without the `object:` prefix. `press
  // 1` only asks for the scene. The blank line then steps half a second, so the final `show` sees
  // Next.
  std::istringstream in(
      "show\n"
      "press 2\n"
      "log on\n"
      "press Canvas/Ask\n"
      "set object:Canvas/Dialog.activeSelf true\n"
      "press object:Canvas/Ask\n"
      "press Canvas/Dialog/Web\n"
      "set object:Canvas/Dialog.activeSelf false\n"
      "press 9\n"
      "press 1\n"
      "\n"
      "show\n");
  std::ostringstream out;
  EXPECT_EQ(app::runInteractive(in, out, o, "Menu"), 0);
  // Restores the usual opener before anything is checked, so later tests in this process do not
  // inherit the broken path.
  eng::setUrlOpener("xdg-open");
  const std::string s = out.str();
  // Holds the expected pieces by position, because the loop below treats one index differently
  // from the rest.
  std::vector<std::string> lines;
  // The pieces are searched for one by one, so their order in the output is not checked here.
  // Where order matters it is inside a single string: "pressed Canvas/Ask" directly followed by
  // the next prompt shows that no log line came between them.
  for (const char* want : {
           "  [1]  button Canvas/Play  \"Play\"  enabled, interactable\n",
           "  [2]  button Canvas/Ask  \"\"  enabled, interactable\n",
           "  image  Canvas/Bar  shown, fill 0.25\n",
           "> pressed Canvas/Ask\n> ",  // the ping stays hidden: no log line before the next prompt
           "> log: ping menu\npressed Canvas/Ask\n",
           "> pressed Canvas/Ask: nothing happened",  // never: covered below
           "> press Canvas/Ask: nothing happened (blocked by Canvas/Dialog)\n",
           "Open https://example.org/x in your browser.\n",
           "> error: press: there is no button 9 (the last show listed 2)\n",
           "> pressed Canvas/Play: scene \"Next\" loads with the next frame\n",
           "> (half a second passed)\n",
           "> scene \"Next\" (build index 1), time scale 1\n",
       })
    lines.push_back(want);
  // Index 5 is the sixth entry, the text that must be absent; the other entries must be present.
  // Adding or removing an entry before it shifts that position, and the index here has to move
  // with it.
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i == 5) {
      EXPECT_EQ(s.find(lines[i]), std::string::npos) << s;
      continue;
    }
    EXPECT_NE(s.find(lines[i]), std::string::npos) << lines[i] << "\n--- output:\n" << s;
  }
  // First and last position being equal means the text occurs at most once. The list above already
  // demands one echoed ping, so together they prove that exactly one of the two successful presses
  // on Ask was echoed.
  EXPECT_EQ(s.find("ping menu"), s.rfind("ping menu")) << "the first ping was echoed\n" << s;
}

// Two sessions run one after the other on the same store file, and the second reads what the first
// wrote.
TEST(TerminalTest, EndOfInputEndsCleanlyAndKeepsTheStore) {
  TempDir dir;
  app::SessionOptions o = realScenes();
  // Both runs use these same options, so the second opens the file that the first left behind.
  o.savePath = dir.path() + "/save.db";
  std::istringstream first("store set Coins 12\n");  // no frame ran: only the clean end commits it
  std::ostringstream out;
  // The input has no `quit`, so the loop stops because the stream runs out, and that still counts
  // as success.
  EXPECT_EQ(app::runInteractive(first, out, o, "Start"), 0) << out.str();
  // The second line also shows that the requested start scene is already loaded when the first
  // command is read.
  std::istringstream second("expect store.Coins == 12\nexpect scene.name == \"Start\"\n");
  std::ostringstream out2;
  EXPECT_EQ(app::runInteractive(second, out2, o, "Start"), 0);
  // A failed `expect` does not change the result of an interactive run, so the 0 above proves
  // nothing about the two values. Searching the output for "error" is what checks them.
  EXPECT_EQ(out2.str().find("error"), std::string::npos) << out2.str();
}

// A file that is not a store must stop the session from starting, and it must not be overwritten
// or replaced by a new one.
TEST(TerminalTest, AStoreFileThatCannotBeUsedIsKeptAndReported) {
  TempDir dir;
  app::SessionOptions o = realScenes();
  std::string bad = dir.write("save.db", "this is not a store");
  o.savePath = bad;
  std::istringstream in("show\n");
  std::ostringstream out;
  // Code 2 means that the session could not start, unlike the 0 that a session returns after mere
  // bad lines.
  EXPECT_EQ(app::runInteractive(in, out, o, "Start"), 2);
  EXPECT_NE(out.str().find("start with --save PATH"), std::string::npos) << out.str();
  std::ifstream f(bad);
  // Reads the whole file into a string; the empty braces stand for the end-of-stream iterator. The
  // extra parentheses around the first argument keep the line from being parsed as a function
  // declaration.
  std::string kept((std::istreambuf_iterator<char>(f)), {});
  EXPECT_EQ(kept, "this is not a store");
}

// Drives the real start scene through five of its six buttons. The sixth, FightingButton, is
// pressed by the demo test further down.
TEST(StartMenuTest, EachButtonOpensItsSceneOrLogsThatItIsMissing) {
  // `load` in a script takes effect at once, while a load asked for by a button waits for the next
  // frame, hence `frames 1` after each press. The first press aims at a missing scene and must
  // leave Start loaded. The same button then gets a real target, which shows that a failed attempt
  // does not disable it.
  auto r = app_test::runScript(R"(load Start
expect scene.index == 0
expect count class Button == 6
expect object:Canvas/Title.Text.text == "Twin Mode"
set StartMenu.explosionDemoScene "Nowhere"
press object:Canvas/ExplosionDemoButton
frames 1
expect scene.name == "Start"
expect log "Scene \"Nowhere\" is not in this build yet"
set StartMenu.explosionDemoScene "ExplosionDemo"
press object:Canvas/ExplosionDemoButton
frames 1
expect scene.name == "ExplosionDemo"
load Start
press object:Canvas/CameraRigsButton
frames 1
expect scene.name == "CameraRigs"
load Start
press object:Canvas/ExplorationButton
frames 1
expect scene.name == "ExplorationBoot"
load Start
press object:Canvas/DrivingButton
frames 1
expect scene.name == "Splash"
load Start
press object:Canvas/VillageButton
frames 1
expect scene.name == "Village"
)",
                               realScenes());
  // The output is attached because it holds the line number and message of the first failing step,
  // which the flag alone would not tell.
  EXPECT_TRUE(r.ok) << r.out;
}

TEST(StartMenuTest, AButtonWhoseSceneExistsLoadsItAfterTheFrame) {
  // The menu's targets are scene data; here they point into a small folder.
  TempDir dir;
  app_test::registerFixtureClasses();
  // Absent and Nowhere are left out of this list on purpose, so that opening them takes the path
  // that logs instead of loading.
  dir.write("build.json", R"({"scenes": ["Menu", "World", "Target"]})");
  // StartMenu and its Button sit on one object, so `press object:Menu` runs the binding to
  // OpenDriving. The other two targets have no button and are reached through `call`.
  dir.write("Menu.json", R"({"objects": [{"name": "Menu", "components": [
      {"class": "StartMenu", "drivingScene": "Target", "fightingScene": "Absent",
       "explorationScene": "World"},
      {"class": "Button", "bindings": ["StartMenu OpenDriving"]}]}]})");
  dir.write("Target.json", R"({"objects": [{"name": "Arrived"}]})");
  dir.write("World.json", R"({"objects": [{"name": "Outside"}]})");
  app::SessionOptions o;
  o.sceneFolder = dir.path();
  // The scene name is checked both before and after the frame: after the press it is still Menu,
  // and one frame later it is Target. Calling OpenExploration directly follows the same path as a
  // press. The last lines change the target at run time, so the menu must read the field when it
  // opens the scene.
  auto r = app_test::runScript(R"(load Menu
call StartMenu.OpenFighting
expect log "Scene \"Absent\" is not in this build yet"
press object:Menu
expect scene.name == "Menu"
frames 1
expect scene.name == "Target"
expect count name Arrived == 1
load Menu
call StartMenu.OpenExploration
frames 1
expect scene.name == "World"
load Menu
set StartMenu.explorationScene "Nowhere"
call StartMenu.OpenExploration
expect log "Scene \"Nowhere\" is not in this build yet"
)",
                               o);
  EXPECT_TRUE(r.ok) << r.out;
}

// Runs the shipped demo to its end, then a small failing one, to cover both results of runDemo.
TEST(DemoTest, PlaysThroughTheStartSceneShowingEachScreen) {
  std::ostringstream out;
  EXPECT_EQ(app::runDemo(std::string(GAME_DATA_DIR) + "/demo.scn", out, realScenes()), 0) << out.str();
  std::string s = out.str();
  // The demo echoes each command after a prompt. The three commands must stand directly under one
  // another, followed by the scene that FightingButton opens, so neither the press nor the frame
  // may print anything in between.
  EXPECT_NE(s.find("> press object:Canvas/FightingButton\n> frames 1\n> show\nscene \"CharacterSelection\""),
            std::string::npos)
      << s;
  EXPECT_NE(s.find("The demo ran to its end."), std::string::npos) << s;

  TempDir dir;
  std::ostringstream bad;
  EXPECT_EQ(app::runDemo(dir.write("demo.scn", "load Start\nexpect scene.name == \"Else\"\n"), bad, realScenes()), 1);
  EXPECT_NE(bad.str().find("demo.scn:2: expected scene.name == \"Else\", found \"Start\""), std::string::npos)
      << bad.str();
}

TEST(CommandLineTest, OptionsAndModes) {
  using M = app::CommandLine::Mode;
  // Values are given both as a separate word (`--save s.db`) and after an equals sign
  // (`--seed=4`), and `--log` takes none. The words left over after the options become the files,
  // in the order given.
  auto cl = app::parseCommandLine(
      {"run", "--save", "s.db", "--seed=4", "--dt", "0.02", "--log", "--scenes", "d", "a.scn", "b.scn"});
  EXPECT_TRUE(cl.error.empty()) << cl.error;
  EXPECT_EQ(cl.mode, M::Run);
  EXPECT_EQ(cl.files, (std::vector<std::string>{"a.scn", "b.scn"}));
  // The save path is optional, so value_or turns a missing one into an empty string and the check
  // fails instead of throwing.
  EXPECT_EQ(cl.session.savePath.value_or(""), "s.db");
  EXPECT_EQ(cl.session.seed, 4u);
  EXPECT_DOUBLE_EQ(cl.session.frameDuration, 0.02);
  EXPECT_TRUE(cl.session.echoLog);
  EXPECT_EQ(cl.session.sceneFolder, "d");

  // With no mode word the program plays interactively, and `--scene` picks where it starts.
  auto play = app::parseCommandLine({"--scene", "MainMenu"});
  EXPECT_EQ(play.mode, M::Interactive);
  EXPECT_EQ(play.startScene, "MainMenu");
  EXPECT_EQ(app::parseCommandLine({"demo"}).mode, M::Demo);

  // Each row breaks one rule: no file to run, an unknown option, a negative seed, characters after
  // a number, a zero or non-finite frame duration, a missing value, two options that contradict
  // each other, and a word that is no mode. Errors come back in the result's text, not as an
  // exception.
  for (std::vector<std::string> bad : std::vector<std::vector<std::string>>{{"run"},
                                                                            {"run", "--frobnicate", "a.scn"},
                                                                            {"--seed", "-1"},
                                                                            {"--seed", "5x"},
                                                                            {"--dt", "0"},
                                                                            {"--dt", "nan"},
                                                                            {"--save"},
                                                                            {"--save", "a", "--memory"},
                                                                            {"stray"}})
    EXPECT_FALSE(app::parseCommandLine(bad).error.empty()) << bad[0];
}

TEST(CommandLineTest, WindowOptions) {
  using M = app::CommandLine::Mode;
  // A script, a screenshot and a number of extra frames are accepted together in window mode,
  // along with a size written as WIDTHxHEIGHT.
  auto shot = app::parseCommandLine(
      {"window", "--script", "a.scn", "--screenshot=out.png", "--frames", "30", "--size", "640x360", "--memory"});
  EXPECT_TRUE(shot.error.empty()) << shot.error;
  EXPECT_EQ(shot.mode, M::Window);
  EXPECT_EQ(shot.script, "a.scn");
  EXPECT_EQ(shot.screenshot, "out.png");
  EXPECT_EQ(shot.extraFrames, 30);
  EXPECT_EQ(shot.windowWidth, 640);
  EXPECT_EQ(shot.windowHeight, 360);
  // `--terminal` is a flag that needs no mode word, unlike the window options, which are refused
  // below without `window`.
  EXPECT_TRUE(app::parseCommandLine({"--terminal"}).terminal);

  // The rows cover window options used outside window mode, a screenshot with no script,
  // contradictory front ends, and malformed numbers. 10x10 has the right form and is still
  // refused, while 640x360 passes above. The failure text prints the second word, so a new row
  // needs at least two.
  for (std::vector<std::string> bad : std::vector<std::vector<std::string>>{{"--script", "a.scn"},
                                                                            {"run", "--screenshot", "o.png", "a.scn"},
                                                                            {"window", "--screenshot", "o.png"},
                                                                            {"window", "--terminal"},
                                                                            {"window", "--frames", "-1"},
                                                                            {"window", "--frames", "3x"},
                                                                            {"window", "--size", "640"},
                                                                            {"window", "--size", "10x10"},
                                                                            {"window", "--size", "640x360x2"}})
    EXPECT_FALSE(app::parseCommandLine(bad).error.empty()) << bad[0] << " " << bad[1];
}

// The executable's exit codes and closing line.
TEST(ExecutableTest, ExitCodesAndClosingLine) {
  TempDir dir;
  std::string pass = dir.write("pass.scn", "load Start\nexpect scene.name == \"Start\"\n");
  std::string fail = dir.write("fail.scn", "load Start\n\nexpect scene.index == 3\n");
  std::string out;
  // The same file given twice is run and counted twice.
  EXPECT_EQ(runGame("run " + pass + " " + pass, out), 0) << out;
  // Comparing the whole output, not a part of it, proves that a passing run prints its closing
  // line and nothing more.
  EXPECT_EQ(out, "2 passed, 0 failed\n");
  // The failing file comes first, so the count of one pass shows that the next file still ran.
  EXPECT_EQ(runGame("run " + fail + " " + pass, out), 1) << out;
  EXPECT_EQ(out, fail + ":3: expected scene.index == 3, found 0\n1 passed, 1 failed\n");
  // A file that cannot be read gives 2, not 1, which separates a wrong command from a failed
  // scenario.
  EXPECT_EQ(runGame("run " + pass + " " + dir.path() + "/none.scn", out), 2) << out;
  EXPECT_EQ(runGame("run " + pass + " " + dir.path(), out), 2) << out;
  // The closing line is missing although the first file would have passed: an unreadable argument
  // stops the command before it reports on any file. A folder counts as unreadable too.
  EXPECT_EQ(out, "game run: cannot read " + dir.path() + "\n");
  // A store file that cannot be used: no file can start.
  std::string foreign = dir.write("foreign.db", "not a database at all");
  // The closing line is still printed here, yet the code is 2, because the app never started and
  // so no scenario was really tested.
  EXPECT_EQ(runGame("run --save " + foreign + " " + pass, out), 2) << out;
  EXPECT_NE(out.find(pass + ": the app could not start:"), std::string::npos) << out;
  EXPECT_NE(out.find("0 passed, 1 failed\n"), std::string::npos) << out;
  EXPECT_EQ(runGame("run --bogus " + pass, out), 2) << out;
  EXPECT_NE(out.find("game: unknown option --bogus"), std::string::npos) << out;
  EXPECT_EQ(runGame("--help", out), 0);
  EXPECT_NE(out.find("game run [OPTIONS] FILE..."), std::string::npos);
  // Input from /dev/null ends immediately, so the session prints its prompt and finishes with 0.
  EXPECT_EQ(runGame("--terminal --memory < /dev/null", out), 0) << out;
  EXPECT_NE(out.find("> "), std::string::npos) << out;
  EXPECT_EQ(runGame("demo", out), 0) << out;
  // The press only writes to the log, and the script has no `expect`, so it passes whether or not
  // the log is shown.
  std::string press = dir.write("press.scn",
                                "load Start\nset StartMenu.explosionDemoScene \"Nowhere\"\n"
                                "press object:Canvas/ExplosionDemoButton\n");
  // The same file runs with and without `--log`; the single line of difference in the output comes
  // from that option.
  EXPECT_EQ(runGame("run --log " + press, out), 0) << out;
  EXPECT_EQ(out, "log: Scene \"Nowhere\" is not in this build yet\n1 passed, 0 failed\n");
  EXPECT_EQ(runGame("run " + press, out), 0) << out;
  EXPECT_EQ(out, "1 passed, 0 failed\n");
}

// A lone file runs without a child process; a run that dies by a signal is
// still reported as a crashed child's is, after what it printed.
TEST(ExecutableTest, ALoneFileThatDiesBySignalIsReportedAfterItsOutput) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's builds run every file in a child";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "AddressSanitizer's builds run every file in a child";
#endif
#endif
  TempDir dir;
  // The first command gives the shell below something to wait for, and the huge frame count keeps
  // the run busy until the signal arrives.
  std::string scn = dir.write("long.scn", "print time.frame\nframes 100000000\n");
  const std::string log = dir.path() + "/out.txt";
  // Signalled once its first line is out (ten seconds at most).
  const std::string cmd = std::string(GAME_EXE) + " run " + scn + " >" + log + " 2>&1 & pid=$!; i=0; " +
                          "while ! grep -q frame " + log + " && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done; " +
                          "kill -SEGV $pid; wait $pid; echo \"exit $?\"; cat " + log;
  std::string out;
  FILE* p = popen(("sh -c '" + cmd + "'").c_str(), "r");
  // Stops the test here on failure, because the reading below needs a valid stream.
  ASSERT_NE(p, nullptr);
  char buf[512];
  while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
  pclose(p);
  // A process simply killed by signal 11 would make the shell report 128 + 11 = 139. The expected
  // code is 1, so the program has to handle the signal itself, flush what it printed, and still
  // write its closing line.
  EXPECT_EQ(out, "exit 1\ntime.frame = 0\n" + scn + ": the run ended by signal 11 (Segmentation fault)\n" +
                     "0 passed, 1 failed\n");
}

// `game` holds no window code: it hands the window over to `game-window`
// beside it, found from where `game` itself lives (never a search path), and
// says so when that is missing; plain `game` then plays in the terminal.
TEST(ExecutableTest, TheWindowIsHandedOverToTheWindowBuildBesideIt) {
  std::string out;
  // The real build: `game-window` takes over and reports that SDL's dummy
  // driver cannot open a window.
  EXPECT_EQ(runGame("window --memory", out, "env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "), 2) << out;
  EXPECT_NE(out.find("game window: cannot open a window"), std::string::npos) << out;

  TempDir dir;
  // The copy lies in a folder with no `game-window` beside it, so the lookup next to the
  // executable has to fail.
  const std::string alone = dir.path() + "/game";
  std::filesystem::copy_file(GAME_EXE, alone);
  std::filesystem::permissions(alone, std::filesystem::perms::owner_all);
  // A `game-window` on the path or in the current folder is not taken.
  std::filesystem::create_directory(dir.path() + "/bin");
  // The decoy prints a word of its own, so its absence from the output proves that it was not
  // started.
  const std::string decoy = dir.write("bin/game-window", "#!/bin/sh\necho decoy\n");
  std::filesystem::permissions(decoy, std::filesystem::perms::owner_all);
  // Makes the decoy as tempting as possible: its folder is both the current one and the first on
  // the search path.
  const std::string env = "cd " + dir.path() + "/bin && env PATH=" + dir.path() + "/bin:$PATH DISPLAY=:0 ";
  // The text stops before the system's reason for the failure, so the check does not depend on
  // that wording.
  const std::string missing = "game: cannot start the window front end " + dir.path() + "/game-window: ";
  // Asking for the window by name makes its absence an error, with code 2.
  EXPECT_EQ(runGame("window --memory", out, env, alone), 2) << out;
  EXPECT_NE(out.find(missing), std::string::npos) << out;
  EXPECT_EQ(out.find("decoy"), std::string::npos) << out;
  // Without a mode word the same failure is only reported, and the terminal takes over and ends
  // normally with 0.
  EXPECT_EQ(runGame("--memory < /dev/null", out, env, alone), 0) << out;
  EXPECT_NE(out.find(missing), std::string::npos) << out;
  EXPECT_NE(out.find("game: playing in the terminal instead\n"), std::string::npos) << out;
  EXPECT_NE(out.find("> "), std::string::npos) << out;
  // The headless commands never need it.
  std::string pass = dir.write("pass.scn", "load Start\n");
  // The exact output shows that `run` does not even mention the missing window program.
  EXPECT_EQ(runGame("run " + pass, out, env, alone), 0) << out;
  EXPECT_EQ(out, "1 passed, 0 failed\n");
}

// `mouse over` aims through the main camera and refuses points it cannot
// show; `.material.NAME` reads colours, floats and texture offsets.
TEST(RunnerExtensionsTest, MouseOverAimsAtObjectsTheCameraSeesAndMaterialsReadByName) {
  // Pairs a change to the scene with the message it should cause.
  struct Case {
    const char* setup;
    const char* error;  // null: aims and passes
  } cases[] = {
      {"", nullptr},
      {"set object:Up.position (0, 0, -30)\n", "mouse over Up: it is behind the main camera"},
      {"set object:Up.position (200, 0, 0)\n", "mouse over Up: it is off the screen"},
      {"set object:\"Main Camera\".Camera.enabled false\n", "mouse over Up: there is no main camera"},
  };
  for (const Case& c : cases) {
    // The setup goes between the first frame and `mouse over`, so it decides whether aiming
    // succeeds. With an error the run stops there and the material lines are not reached.
    // Otherwise they read a colour channel, swap the material, and check that the texture offset
    // starts at (0, 0) and takes a new value.
    auto r = app_test::runScript(std::string("load ExplosionDemo\nframes 1\n") + c.setup +
                                     "mouse over object:Up\nexpect object:Floor.Renderer.material.color.g ~ 0.45\n"
                                     "set object:Floor.Renderer.sharedMaterial \"Water\"\n"
                                     "expect object:Floor.Renderer.material._MainTex == (0, 0)\n"
                                     "set object:Floor.Renderer.material._MainTex (0.5, 0.25)\n"
                                     "expect object:Floor.Renderer.material._MainTex ~ (0.5, 0.25)\n",
                                 realScenes());
    // Compares the two truths directly, so a case that should fail but passes is caught as well as
    // the reverse.
    EXPECT_EQ(r.ok, c.error == nullptr) << c.setup << r.out;
    if (c.error) {
      EXPECT_NE(r.out.find(c.error), std::string::npos) << r.out;
    }
  }
}

}  // namespace
