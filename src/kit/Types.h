#pragma once
// The text type of the program's vocabulary.
#include <string>

using bString = std::string;
