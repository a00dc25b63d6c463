#pragma once

// The keys of a group's ordering channel are lists of fields, each followed by "|".

#include <functional>
#include <string_view>
#include <vector>

class AnimString;

using OrderingFields = std::vector<std::string_view>;

/// Up to the first empty field. They point into `text`.
OrderingFields SplitOrdering(std::string_view text);

/// Lets `edit` change the fields of each key, in the main timeline and in all actions.
void EditOrdering(AnimString& channel, const std::function<void(OrderingFields&)>& edit);
