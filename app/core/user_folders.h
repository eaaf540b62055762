// The user's own folders: the home folder, the data and configuration folders
// that XDG names, and making a folder with the ones above it.
#pragma once

#include <string>

// $HOME, else the password database's home; empty when neither names one.
std::string homeFolder();

// $<variable> when it holds an absolute path, else `underHome` below the home
// folder ("~/.config" for XDG_CONFIG_HOME); empty when there is no home.
std::string xdgFolder(const char *variable, const char *underHome);

// Makes the folder and the missing ones above it, private to the user as
// data and configuration folders are. False, with the reason in `why`, when
// it is not a folder afterwards.
bool makeFolders(const std::string &folder, std::string &why);
