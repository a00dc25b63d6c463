#pragma once

#include <string>
#include <vector>

/// Copies of a file's contents, some cut short and some with a few bits flipped, mostly near the ends, where the
/// headers are. Every run gives the same ones. PANELVIA_DAMAGE_FACTOR in the environment multiplies their number.
std::vector<std::string> DamagedCopies(const std::string& contents, int count);
