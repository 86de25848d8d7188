#pragma once
// Per-build settings (store page, privacy page, ad identifiers): "key = value"
// lines in the build's settings file, "#" lines are comments. A value can be
// overridden by an environment variable, so one build can point elsewhere
// without a new file.

#include <string>

namespace eng {

// data/settings.cfg of this build.
std::string defaultSettingsFile();

// The override variable's value when it is set and not empty, else the value
// of `key` in `file` (the last one wins). Empty, with one log line naming the
// module and the file and its line or the key, when neither gives one.
std::string readBuildSetting(const std::string& file, const std::string& key, const std::string& overrideVariable,
                             const std::string& module);

}  // namespace eng
