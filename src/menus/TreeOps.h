#pragma once
// Undoing and redoing the changes a Tree recorded in its journal.

#include "menus/Tree.h"

namespace tirvol {

[[nodiscard]] NodeData captureSubtree(const Node &node);

// Applies one recorded change again, or its inverse. False when the tree no longer fits it
// (a node missing, a key taken), in which case nothing is changed.
bool redoOp(Tree &tree, const TreeOp &op);
bool undoOp(Tree &tree, const TreeOp &op);

} // namespace tirvol
