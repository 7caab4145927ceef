// The environment variables a program run was given, by name.
#pragma once
#include <map>
#include <string>

using environment = std::map<std::string, std::string>;
