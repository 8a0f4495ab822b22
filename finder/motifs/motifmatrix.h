// A motif as the motif files hold it: an id, a name and one row of four
// probabilities (A, C, G, T) per position. What the comparison and the
// scanner take, whatever format it came from.
#pragma once
#include <array>
#include <string>
#include <vector>

using ProbColumn = std::array<double, 4>;

struct MotifMatrix {
  std::string id;           // the record's identifier (MOTIF id, JASPAR ID, TRANSFAC ID or AC)
  std::string name;         // its other name (alternative name, factor); may be empty
  std::vector<ProbColumn> cols; // position by position, each summing to 1
};

// The same columns for the other strand: order reversed, each base swapped
// for its complement.
std::vector<ProbColumn> reverseColumns(const std::vector<ProbColumn> &p);
