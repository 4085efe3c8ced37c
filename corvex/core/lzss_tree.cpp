// The compressor's search tree: every window position of the last 4096 bytes, ordered by the
// 17 bytes that start there. Node 0 stands for "none"; writes to it are harmless.
#include "corvex/core/lzss.h"

namespace {
constexpr XULONG kMask = CLzss::WINDOW_SIZE - 1;
}

void CLzss::InitTree(XULONG root) {
  tree[TREE_ROOT].larger = static_cast<XUWORD>(root);
  tree[root].parent = TREE_ROOT;
  tree[root].larger = 0;
  tree[root].smaller = 0;
}

// newNode, a child of oldNode, takes oldNode's place under oldNode's parent.
void CLzss::ContractNode(XULONG oldNode, XULONG newNode) {
  const XUWORD parent = tree[oldNode].parent;
  tree[newNode].parent = parent;
  if (tree[parent].larger == oldNode)
    tree[parent].larger = static_cast<XUWORD>(newNode);
  else
    tree[parent].smaller = static_cast<XUWORD>(newNode);
  tree[oldNode].parent = 0;
}

// newNode, not in the tree, takes oldNode's place with its parent and both children.
void CLzss::ReplaceNode(XULONG oldNode, XULONG newNode) {
  const XUWORD parent = tree[oldNode].parent;
  if (tree[parent].smaller == oldNode)
    tree[parent].smaller = static_cast<XUWORD>(newNode);
  else
    tree[parent].larger = static_cast<XUWORD>(newNode);
  tree[newNode] = tree[oldNode];
  tree[tree[newNode].smaller].parent = static_cast<XUWORD>(newNode);
  tree[tree[newNode].larger].parent = static_cast<XUWORD>(newNode);
  tree[oldNode].parent = 0;
}

void CLzss::DeleteString(XULONG p) {
  if (tree[p].parent == 0) return;
  if (tree[p].larger == 0) {
    ContractNode(p, tree[p].smaller);
  } else if (tree[p].smaller == 0) {
    ContractNode(p, tree[p].larger);
  } else {
    XULONG next = tree[p].smaller;
    while (tree[next].larger != 0) next = tree[next].larger;
    DeleteString(next);
    ReplaceNode(p, next);
  }
}

XULONG CLzss::AddString(XULONG n, XULONG* matchPosition) {
  if (n == 0) return 0;
  XULONG test = tree[TREE_ROOT].larger;
  XULONG best = 0;
  for (;;) {
    XULONG i = 0;
    int delta = 0;
    for (; i < LOOK_AHEAD; i++) {
      delta = window[(n + i) & kMask] - window[(test + i) & kMask];
      if (delta != 0) break;
    }
    // Ties go to the node met later, the most recent string.
    if (i >= best) {
      best = i;
      *matchPosition = test;
      if (best >= LOOK_AHEAD) {
        ReplaceNode(test, n);
        return best;
      }
    }
    XUWORD* child = delta >= 0 ? &tree[test].larger : &tree[test].smaller;
    if (*child == 0) {
      *child = static_cast<XUWORD>(n);
      tree[n].parent = static_cast<XUWORD>(test);
      tree[n].larger = 0;
      tree[n].smaller = 0;
      return best;
    }
    test = *child;
  }
}
