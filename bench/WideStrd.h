#pragma once
// The 26 NIST StRD problems of tests/data/strd for the wide form: each
// NAME.txt (start values, certified values, points; the certified standard
// deviation column may be '-') and its formula with NIST's names b1..b9
// from wide-formulas.txt.

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace korvelan::widestrd {

struct Parameter {
  std::string name;  // b1..b9
  double start1 = 0, start2 = 0, certified = 0;
};

struct Problem {
  std::string name, formula;
  std::vector<Parameter> parameters;
  std::vector<double> x, y;
};

inline std::string DataDir() {
  return std::string(KORVELAN_TEST_DATA_DIR) + "/strd/";
}

// NAME formula, one line each, in the file's order.
inline std::vector<std::pair<std::string, std::string>> WideFormulas() {
  std::vector<std::pair<std::string, std::string>> out;
  std::ifstream in(DataDir() + "wide-formulas.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string name, formula;
    if (words >> name >> formula) out.emplace_back(name, formula);
  }
  return out;
}

// Reads NAME.txt; false when it is missing or malformed.
inline bool Load(const std::string& name, const std::string& formula, Problem& p) {
  std::ifstream in(DataDir() + name + ".txt");
  if (!in) return false;
  p.name = name;
  p.formula = formula;
  std::string line;
  bool in_data = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    if (in_data) {
      if (line.rfind("END", 0) == 0) return !p.x.empty() && p.x.size() == p.y.size();
      double x = 0, y = 0;
      if (!(words >> x >> y)) return false;
      p.x.push_back(x);
      p.y.push_back(y);
      continue;
    }
    std::string key, letter;
    words >> key;
    if (key == "PARAM") {
      Parameter q;
      if (!(words >> letter >> q.name >> q.start1 >> q.start2 >> q.certified)) return false;
      p.parameters.push_back(q);
    } else if (key == "DATA:") {
      in_data = true;
    }
  }
  return false;
}

// Certified digits of one estimate, from 0 to 11.
inline double LogRelativeError(double estimate, double certified) {
  const double diff = std::abs(estimate - certified);
  if (!std::isfinite(diff)) return 0;
  if (diff == 0) return 11;
  return std::clamp(-std::log10(diff / std::abs(certified)), 0.0, 11.0);
}

}  // namespace korvelan::widestrd
