#pragma once

#include "model/VantorelDoc.h"

#include <memory>
#include <optional>
#include <string_view>

// The outlines the benchmarks run on: flat (every item at the top), deep (a
// chain, each item the only child of the one before), bushy (ten children an
// item) and random (a fixed seed), a Japanese title and content on every
// third item. Every item is expanded and none is selected.
enum class OutlineShape { Flat, Deep, Bushy, Random };

const char* OutlineShapeName(OutlineShape shape);
std::optional<OutlineShape> OutlineShapeFromName(std::string_view name);

std::unique_ptr<CVantorelDoc> GenerateOutline(OutlineShape shape, int nItems);

// The last item of the outline that has no children: changing its folding
// changes its marker only, so a benchmark can mark the outline changed
// without changing its shape.
CEntity* LastLeaf(CVantorelDoc& doc);
