// Where the settings file lives: beside the executable where that works, else in the user's XDG config folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The environment the rule reads; a variable that is not set is empty.
struct TSettingsEnvironment {
    std::optional<std::string> XdgConfigHome;
    std::optional<std::string> Home;
};

// The settings file for the program at ExecutablePath. Beside the executable (IniFileName) when that file
// already exists or its folder is writable, so that a copy run from its own folder keeps its file there.
// Otherwise $XDG_CONFIG_HOME/varnel/varnel.ini, where an unset, empty or relative XDG_CONFIG_HOME stands
// for $HOME/.config. Reads the file system but changes nothing.
std::string SettingsFilePath(std::string_view ExecutablePath, const TSettingsEnvironment& Environment);

// The process's own environment; HOME falls back to the password database.
TSettingsEnvironment ProcessSettingsEnvironment();

// The same for the process's own environment (HOME falls back to the password database). When the rule
// picks the config folder, that folder is made (mode 0700, as the XDG rules ask) so that a save can land.
std::string SettingsFilePath(std::string_view ExecutablePath);

// Makes the folder of SettingsPath and any missing parents with mode 0700; true when it exists afterwards.
bool MakeSettingsFolder(std::string_view SettingsPath);
