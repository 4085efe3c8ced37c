// The palette's colour tree: octant boxes of the RGB cube down to single colours.
#include "corvex/core/error.h"
#include "corvex/gfx/palette.h"

namespace {

// A new box starts with no colours and is not yet in its parent's child list; the caller inserts
// it.
TColorNode* NewNode(TColorNode* parent, const XLONG lo[3], const XLONG hi[3]) {
  TColorNode* node = new TColorNode;
  if (!node) return nullptr;
  node->minRed = lo[0];
  node->minGreen = lo[1];
  node->minBlue = lo[2];
  node->maxRed = hi[0];
  node->maxGreen = hi[1];
  node->maxBlue = hi[2];
  node->count = 0;
  node->parent = parent;
  return node;
}

// Children are freed before their parent, depth first.
void DeleteNode(TColorNode* node) {
  for (node->children.First(); node->children.Exists(); node->children.Next())
    DeleteNode(static_cast<TColorNode*>(node->children.Get()));
  node->children.KillAll();
  delete node;
}

// A box that holds one colour only is not divided further, so repeated colours end the walk.
bool Divide(TColorNode* node, const CPalette& pal) {
  const XLONG lo[3] = {node->minRed, node->minGreen, node->minBlue};
  const XLONG hi[3] = {node->maxRed, node->maxGreen, node->maxBlue};
  if (node->count <= 1 || (lo[0] == hi[0] && lo[1] == hi[1] && lo[2] == hi[2])) return true;
  for (int octant = 0; octant < 8; octant++) {
    XLONG clo[3], chi[3];
    bool empty = false;
    for (int c = 0; c < 3; c++) {
      const XLONG mid = (lo[c] + hi[c]) / 2;
      // Octant bit 4 picks the red half, 2 the green half and 1 the blue half. For 0..255 the
      // midpoint is 127, giving 0..127 and 128..255. For a one-value side such as 5..5 the upper
      // half is 6..5, so that octant is skipped.
      const bool upper = octant & (4 >> c);
      clo[c] = upper ? mid + 1 : lo[c];
      chi[c] = upper ? hi[c] : mid;
      if (clo[c] > chi[c]) empty = true;
    }
    if (empty) continue;
    TColorNode* child = nullptr;
    for (XLONG k = 0; k < node->count; k++) {
      const XUBYTE i = node->indexes[k];
      // Indexes outside the palette's first..last range are passed to no child.
      if (i < pal.first || i > pal.last) continue;
      const TRGBA& e = pal.entries[i];
      const XLONG v[3] = {e.red, e.green, e.blue};
      bool inside = true;
      for (int c = 0; c < 3; c++) inside = inside && v[c] >= clo[c] && v[c] <= chi[c];
      if (!inside) continue;
      // A child is made only when a colour falls inside it, so octants without colours get no
      // node.
      if (!child) {
        child = NewNode(node, clo, chi);
        if (!child || !node->children.InsertLast(child)) {
          delete child;
          return false;
        }
      }
      child->indexes[child->count++] = i;
    }
    // Each child is fully divided before the next octant. A failure anywhere unwinds to BuildTree,
    // which frees the whole tree, including the children already linked.
    if (child && !Divide(child, pal)) return false;
  }
  return true;
}

}  // namespace

void CPalette::FreeTree() {
  if (tree) DeleteNode(tree);
  tree = nullptr;
}

XLONG CPalette::BuildTree() {
  FreeTree();
  const XLONG lo[3] = {0, 0, 0}, hi[3] = {255, 255, 255};
  tree = NewNode(nullptr, lo, hi);
  if (!tree) return xError(XERR_NOMEM);
  // The root box spans the whole cube and starts with all 256 indexes.
  for (int i = 0; i < 256; i++) tree->indexes[tree->count++] = static_cast<XUBYTE>(i);
  if (!Divide(tree, *this)) {
    FreeTree();
    return xError(XERR_NOMEM);
  }
  return 1;
}
