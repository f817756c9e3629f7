#include "batch/BatchCoefficients.h"

#include <algorithm>
#include <cctype>
#include <optional>

#include "formula/FormulaNames.h"

namespace korvelan::batch {

namespace {

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) ==
                  std::toupper(static_cast<unsigned char>(y));
         });
}

// A function name, X or PI: what the language reads as itself, never as a
// coefficient.
bool IsReservedWord(const std::string& name) {
  std::string upper = name;
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return upper == "X" || upper == "PI" || FunctionCodeOfName(upper) != 0;
}

std::string NameList(const std::vector<std::string>& names) {
  std::string list;
  for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
  return list.empty() ? "aucun" : list;
}

std::optional<size_t> CoefficientIndex(const ParameterLayout& layout, std::string_view name) {
  for (size_t c = 0; c < layout.coefficient_names.size(); ++c)
    if (SameName(layout.coefficient_names[c], name)) return c;
  return std::nullopt;
}

bool IsShared(const ParameterLayout& layout, size_t coefficient) {
  return layout.sets == 1 || layout.maps[0][coefficient] == layout.maps[1][coefficient];
}

// The parameters an option names, or the reason it names none.
BatchError ParametersOf(const ParameterLayout& layout, const CoefficientRef& ref,
                        std::string_view option, std::vector<size_t>& parameters) {
  parameters.clear();
  const std::optional<size_t> c = CoefficientIndex(layout, ref.name);
  if (!c && IsReservedWord(ref.name))
    return Fail(kExitCompileError, std::string(option) + " : « " + ref.name +
                                       " » est un mot du langage (une fonction, X ou PI), pas "
                                       "un coefficient : choisir un autre nom.");
  if (!c)
    return Fail(kExitBadOption, std::string(option) + " : " + CoefficientWord(ref.name) +
                                    " n'est pas dans la formule, qui a " +
                                    std::to_string(layout.coefficient_names.size()) +
                                    " coefficient(s) : " + NameList(layout.coefficient_names) +
                                    ".");
  if (ref.set > layout.sets)
    return Fail(kExitBadOption, std::string(option) + " : " + ref.Text() + " : il n'y a que " +
                                    std::to_string(layout.sets) + " jeu(x) de données.");
  if (ref.set != 0 && layout.sets > 1 && IsShared(layout, *c))
    return Fail(kExitBadOption, std::string(option) + " : " + ref.Text() + " : " +
                                    layout.coefficient_names[*c] +
                                    " est partagé par tous les jeux (sans @N).");
  if (ref.set != 0) {
    parameters.push_back(layout.maps[ref.set - 1][*c]);
    return {};
  }
  for (size_t p = 0; p < layout.names.size(); ++p)
    if (layout.coefficient[p] == *c) parameters.push_back(p);
  return {};
}

// Applies `each` to the parameters of every entry, those for every set
// first, so that a set's own entry has the last word.
template <class Entry, class Ref, class Each>
BatchError ForEachNamed(const std::vector<Entry>& entries, Ref&& ref_of,
                        const ParameterLayout& layout, std::string_view option, Each&& each) {
  std::vector<size_t> parameters;
  for (int pass = 0; pass < 2; ++pass) {
    for (const Entry& entry : entries) {
      const CoefficientRef& ref = ref_of(entry);
      if ((ref.set != 0) != (pass == 1)) continue;
      if (BatchError e = ParametersOf(layout, ref, option, parameters); e.failed()) return e;
      for (size_t p : parameters) each(entry, p);
    }
  }
  return {};
}

BatchError MissingStart(const ParameterLayout& layout, size_t p, const FileCoefficients* file) {
  const std::string& name = layout.names[p];
  const std::string hint = " (--start " + name + "=...)";
  if (file != nullptr) {
    if (file->value.empty())
      return Fail(kExitMissingStart, file->file +
                                         " ne contient aucune valeur de coefficient : donner "
                                         "la valeur de départ de " +
                                         name + hint + ".");
    return Fail(kExitMissingStart, file->file + " contient " + std::to_string(file->value.size()) +
                                       " coefficient(s) mais sa formule en a " +
                                       std::to_string(layout.coefficient_names.size()) +
                                       " : donner la valeur de départ de " + name + hint + ".");
  }
  return Fail(kExitMissingStart,
              CoefficientWord(name) + " n'a pas de valeur de départ" + hint + ".");
}

}  // namespace

std::string CoefficientWord(const std::string& name) {
  const bool letter = name.size() == 1 &&
                      std::toupper(static_cast<unsigned char>(name[0])) >= 'A' &&
                      std::toupper(static_cast<unsigned char>(name[0])) <= 'F';
  return (letter ? "la lettre " : "le coefficient ") + name;
}

BatchError LayoutParameters(const std::vector<std::string>& coefficient_names, size_t sets,
                            const std::vector<std::string>& shared, ParameterLayout& layout) {
  layout = ParameterLayout{};
  layout.coefficient_names = coefficient_names;
  layout.sets = std::max<size_t>(sets, 1);
  std::vector<bool> is_shared(coefficient_names.size(), layout.sets == 1);
  for (const std::string& name : shared) {
    const std::optional<size_t> c = CoefficientIndex(layout, name);
    if (!c)
      return Fail(kExitBadOption, "--shared : « " + name +
                                      " » n'est pas un coefficient de la formule (" +
                                      NameList(coefficient_names) + ").");
    is_shared[*c] = true;
  }
  layout.maps.assign(layout.sets, std::vector<size_t>(coefficient_names.size()));
  for (size_t c = 0; c < coefficient_names.size(); ++c) {
    const size_t copies = is_shared[c] ? 1 : layout.sets;
    for (size_t s = 0; s < copies; ++s) {
      const size_t p = layout.names.size();
      layout.names.push_back(is_shared[c] ? coefficient_names[c]
                                          : coefficient_names[c] + "@" + std::to_string(s + 1));
      layout.coefficient.push_back(c);
      layout.set.push_back(is_shared[c] ? 0 : s + 1);
      if (is_shared[c])
        for (std::vector<size_t>& map : layout.maps) map[c] = p;
      else
        layout.maps[s][c] = p;
    }
  }
  return {};
}

BatchError ResolveParameters(const FitOptions& options, const ParameterLayout& layout,
                             const FileCoefficients* file, ParameterStart& start) {
  const size_t n = layout.names.size();
  std::vector<std::optional<double>> given(n), pinned(n);
  start.fixed.assign(n, false);
  start.bounds.assign(n, Bound{});
  start.value.assign(n, 0);
  const auto ref_of_value = [](const NamedValue& v) -> const CoefficientRef& { return v.ref; };
  const auto ref_of_bound = [](const NamedBound& b) -> const CoefficientRef& { return b.ref; };
  const auto ref_of_ref = [](const CoefficientRef& r) -> const CoefficientRef& { return r; };
  if (BatchError e = ForEachNamed(options.start, ref_of_value, layout, "--start",
                                  [&](const NamedValue& v, size_t p) { given[p] = v.value; });
      e.failed())
    return e;
  if (BatchError e = ForEachNamed(options.bounds, ref_of_bound, layout, "--bounds",
                                  [&](const NamedBound& b, size_t p) {
                                    start.bounds[p] = b.bound;
                                    const bool equal = b.bound.lower && b.bound.upper &&
                                                       *b.bound.lower == *b.bound.upper;
                                    pinned[p] = equal ? b.bound.lower : std::nullopt;
                                  });
      e.failed())
    return e;
  if (BatchError e = ForEachNamed(options.fix, ref_of_ref, layout, "--fix",
                                  [&](const CoefficientRef&, size_t p) { start.fixed[p] = true; });
      e.failed())
    return e;
  for (size_t p = 0; p < n; ++p) {
    const size_t c = layout.coefficient[p];
    const bool in_file = file != nullptr && file->value.size() == layout.coefficient_names.size();
    if (given[p]) {
      start.value[p] = *given[p];
    } else if (pinned[p]) {
      start.value[p] = *pinned[p];
    } else if (in_file) {
      start.value[p] = file->value[c];
    } else {
      return MissingStart(layout, p, file);
    }
    if (in_file && c < file->fixed.size() && file->fixed[c]) start.fixed[p] = true;
    const Bound& b = start.bounds[p];
    if ((b.lower && start.value[p] < *b.lower) || (b.upper && start.value[p] > *b.upper))
      return Fail(kExitBadOption, "la valeur de départ de " + layout.names[p] +
                                      " est hors de ses bornes (--bounds).");
    // Nothing is left to adjust between equal bounds: the parameter is fixed.
    if (pinned[p]) start.fixed[p] = true;
    if (start.fixed[p]) start.bounds[p] = Bound{};
  }
  return {};
}

}  // namespace korvelan::batch
