#pragma once
// The world of a run: the groups in index order.
#include <span>
#include <vector>

#include "Group.h"

namespace vantorel {

using World = std::vector<Group>;
using WorldView = std::span<Group>;

}  // namespace vantorel
