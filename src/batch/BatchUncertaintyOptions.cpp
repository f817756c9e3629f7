#include <charconv>
#include <cmath>

#include "batch/BatchArguments.h"
#include "batch/BatchUncertainty.h"

namespace korvelan::batch {

namespace {

BatchError BadOption(std::string message) {
  return Fail(kExitBadOption, std::move(message));
}

BatchError ParseLevel(std::string_view option, std::string_view text, double& level) {
  if (!ParseNumber(text, level) || !(level > 0 && level < 1))
    return BadOption(std::string(option) + " : « " + std::string(text) +
                     " » n'est pas un niveau entre 0 et 1 exclus (0.95 pour 95 %).");
  return {};
}

// "a,b,c" as numbers, each checked by `take`.
template <class Take>
BatchError ParseList(std::string_view option, std::string_view text, Take&& take) {
  if (text.empty()) return BadOption(std::string(option) + " : la liste est vide.");
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    const std::string_view part =
        text.substr(start, comma == std::string_view::npos ? comma : comma - start);
    if (BatchError e = take(part); e.failed()) return e;
    if (comma == std::string_view::npos) return {};
    start = comma + 1;
  }
}

}  // namespace

bool IsUncertaintyOption(std::string_view name) {
  for (std::string_view known : {"--band", "--band-x", "--band-points", "--band-sigma", "--profile",
                                 "--profile-levels", "--profile-trace", "--report"})
    if (name == known) return true;
  return false;
}

bool IsUncertaintyFlag(std::string_view name) {
  return name == "--profile" || name == "--report";
}

BatchError ApplyUncertaintyOption(std::string_view name, std::string_view value,
                                  UncertaintyOptions& o) {
  if (name == "--profile") o.profile = true;
  if (name == "--report") o.report = true;
  if (name == "--profile-trace") o.profile_trace = std::string(value);
  if (name == "--band") {
    double level = 0;
    if (BatchError e = ParseLevel(name, value, level); e.failed()) return e;
    o.band_level = level;
  }
  if (name == "--band-x") {
    o.band_x.clear();
    return ParseList(name, value, [&](std::string_view part) {
      double x = 0;
      if (!ParseNumber(part, x))
        return BadOption("--band-x : « " + std::string(part) + " » n'est pas un nombre.");
      o.band_x.push_back(x);
      return BatchError{};
    });
  }
  if (name == "--band-points") {
    size_t n = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (ec != std::errc() || end != value.data() + value.size() || n < 1 || n > kMaxBandPoints)
      return BadOption("--band-points : « " + std::string(value) +
                       " » n'est pas un entier de 1 à " + std::to_string(kMaxBandPoints) + ".");
    o.band_points = n;
  }
  if (name == "--band-sigma") {
    double s = 0;
    if (!ParseNumber(value, s) || !(s > 0))
      return BadOption("--band-sigma : « " + std::string(value) +
                       " » n'est pas un écart-type positif.");
    o.band_sigma = s;
  }
  if (name == "--profile-levels") {
    std::vector<double> levels;
    if (BatchError e = ParseList(name, value,
                                 [&](std::string_view part) {
                                   double level = 0;
                                   BatchError error = ParseLevel(name, part, level);
                                   levels.push_back(level);
                                   return error;
                                 });
        e.failed())
      return e;
    o.profile_levels = std::move(levels);
  }
  return {};
}

BatchError CheckUncertaintyOptions(const Request& r) {
  const UncertaintyOptions& o = r.uncertainty;
  if (!o.band_level) {
    if (!o.band_x.empty()) return BadOption("--band-x va avec --band NIVEAU.");
    if (o.band_points) return BadOption("--band-points va avec --band NIVEAU.");
    if (o.band_sigma) return BadOption("--band-sigma va avec --band NIVEAU.");
  }
  if (!o.band_x.empty() && o.band_points)
    return BadOption("--band-x et --band-points s'excluent : les abscisses ou leur nombre.");
  if (o.band_sigma && !r.fit.sigma)
    return BadOption(
        "--band-sigma : sans --sigma, la bande de prédiction prend la variance "
        "résiduelle ; l'écart-type d'une nouvelle mesure n'a pas de sens.");
  if (!o.profile) {
    if (o.profile_levels) return BadOption("--profile-levels va avec --profile.");
    if (!o.profile_trace.empty()) return BadOption("--profile-trace va avec --profile.");
  }
  return {};
}

}  // namespace korvelan::batch
