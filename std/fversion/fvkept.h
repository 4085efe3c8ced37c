#pragma once
// The files of the installation an update never writes, nor anything below a folder of their
// name: the update's own journal, record and lists, the player's data (the file database with its
// journals, the options, the logs) and the operator's key. The launcher checks each file of a
// list against them before downloading it, and every program replaying an install journal
// checks each of its targets.
#include <string>
#include <unordered_set>

#include "corvex/core/types.h"

// The highest release a whole update run accepted.
constexpr char FV_RELEASE_RECORD[] = "release-installed.txt";

// The name as the file system resolves it within the installation: "\" read as "/", empty and
// "." parts dropped ("./a//b" and "a/./b" name "a/b").
std::string FVPlainName(const char* name);
// Whether writing `name` would change the key file `keyFile` (null: none), by spelling or by
// file identity.
bool FVIsKeyFile(const char* name, const char* keyFile);
// Why the update may not write `name`, or "" when it may: the name, or a folder on its way, is
// the key file `keyFile` (null: none) or a kept file, by spelling or by file identity.
// `passed`, when given, holds the folders on the way already found free for the same key over a
// stretch that changes nothing on the disk (a list's files checked one after another): each is
// checked once.
using TFVKeptPassed = std::unordered_set<std::string>;
std::string FVKeptFileRefusal(const char* name, const char* keyFile,
                              TFVKeptPassed* passed = nullptr);
