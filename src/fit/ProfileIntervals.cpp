#include "fit/ProfileIntervals.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numeric>

#include "fit/CurveResiduals.h"
#include "fit/StudentQuantiles.h"
#include "platform/Cp437.h"

namespace korvelan {
namespace {

// How near tau must come to its threshold: the bound is then within about
// 1e-5 standard errors, far below the digits an interval is read to.
constexpr double kTauTolerance = 1e-5;
// Once a bracket has an end this near its threshold, the interpolation
// through the samples is within far less than kTauTolerance of the root
// (its error goes as the product of the ends' distances from z), and the
// refit that would only confirm it is spared.
constexpr double kBracketEndTolerance = 1e-3;

// One refit of the profile: the held parameter's distance from the optimum
// on this side, tau there, and every parameter.
struct Sample {
  double distance = 0;
  double tau = 0;
  std::vector<double> parameters;
};

// The profile of one parameter on one side of the optimum, its samples kept
// so that each level starts from what the others found.
class SideProfile {
 public:
  SideProfile(const CurveFitProblem& problem, std::span<const double> optimum,
              const FitStatistics& statistics, size_t held, double direction,
              const ProfileOptions& options, const ProfileRefit& refit, ProfileResult& result)
      : problem_(problem),
        statistics_(statistics),
        held_(held),
        direction_(direction),
        options_(options),
        refit_(refit),
        result_(result),
        optimum_value_(optimum[held]),
        se_(statistics.coefficient[held].standard_error),
        // With absolute sigma the standard error is not scaled by the
        // residual variance, but the profile's first order is.
        profile_se_(statistics.scaled ? se_ : se_ * statistics.residual_sd) {
    samples_.push_back(Sample{0, 0, std::vector<double>(optimum.begin(), optimum.end())});
    limit_ = options.open_factor * se_;
    limit_note_ = std::string("seuil non atteint à "_cp) + std::to_string(options.open_factor) +
                  std::string(" écarts-types"_cp);
    if (problem.bounds.size() == optimum.size()) {
      const Bound& b = problem.bounds[held];
      const std::optional<double>& side = direction > 0 ? b.upper : b.lower;
      if (side && std::fabs(*side - optimum_value_) <= limit_) {
        limit_ = std::max(0.0, std::fabs(*side - optimum_value_));
        limit_note_ = std::string("seuil non atteint dans les bornes"_cp);
      }
    }
    const size_t count = optimum.size();
    fixed_ = std::make_unique<bool[]>(count);
    for (size_t p = 0; p < count; ++p) fixed_[p] = !problem.fixed.empty() && problem.fixed[p];
    fixed_[held] = true;
  }

  // The bound where tau reaches z: secant steps through the two samples
  // nearest to z (tau is nearly linear in the held parameter, exactly so for
  // a linear model), kept inside the bracket once there is one, until tau is
  // within kTauTolerance of z, or a bracket's end within kBracketEndTolerance
  // makes the interpolated root as good.
  ProfileBound Find(double z) {
    ProfileBound bound;
    for (;;) {
      if (!closed_note_.empty()) {
        bound.note = closed_note_;
        return bound;
      }
      const size_t low = Below(z);
      const std::optional<size_t> high = Above(z);
      for (size_t i = 1; i < samples_.size(); ++i)
        if (std::fabs(samples_[i].tau - z) < kTauTolerance) {
          bound.open = false;
          bound.value = optimum_value_ + direction_ * samples_[i].distance;
          return bound;
        }
      double next;
      if (!high) {
        next = NextDistance(low, z);
      } else {
        const double a = samples_[low].distance, b = samples_[*high].distance;
        if (b - a <= 1e-12 * (se_ + std::fabs(optimum_value_))) {
          bound.open = false;
          bound.value = optimum_value_ + direction_ * 0.5 * (a + b);
          return bound;
        }
        next = Predict(z);
        const bool inside = next > a && next < b;
        if (inside &&
            std::min(z - samples_[low].tau, samples_[*high].tau - z) < kBracketEndTolerance) {
          bound.open = false;
          bound.value = optimum_value_ + direction_ * next;
          return bound;
        }
        if (!inside || ++steps_in_bracket_ % 4 == 0) next = 0.5 * (a + b);
      }
      const bool at_limit = next >= limit_;
      if (!Evaluate(next)) continue;
      if (!high && at_limit && samples_.back().tau < z) closed_note_ = limit_note_;
    }
  }

 private:
  // The distance where tau = z on the curve distance(tau) = se tau + c2 tau^2
  // + c3 tau^3 through the optimum with its slope there (the profile's first
  // order: tau = distance / se) and through the one or two samples whose tau
  // is nearest to z: the profile's curvature comes from the samples, and a
  // few refits find the bound.
  double Predict(double z) const {
    size_t nearest[2] = {0, 0};
    int found = 0;
    for (int pick = 0; pick < 2; ++pick)
      for (size_t i = 1; i < samples_.size(); ++i) {
        const double tau = samples_[i].tau;
        if (!(tau > 0) || (pick == 1 && (i == nearest[0] || tau == samples_[nearest[0]].tau)))
          continue;
        if (found == pick || std::fabs(tau - z) < std::fabs(samples_[nearest[pick]].tau - z)) {
          nearest[pick] = i;
          found = pick + 1;
        }
      }
    const double slope = profile_se_;
    if (found == 0) return slope * z;
    auto excess = [&](size_t i) {  // what the first order misses, over tau^2
      const Sample& s = samples_[i];
      return (s.distance - slope * s.tau) / (s.tau * s.tau);
    };
    if (found == 1) return slope * z + excess(nearest[0]) * z * z;
    // c2 + c3 tau_i = excess_i at both samples.
    const double t0 = samples_[nearest[0]].tau, t1 = samples_[nearest[1]].tau;
    const double c3 = (excess(nearest[1]) - excess(nearest[0])) / (t1 - t0);
    const double c2 = excess(nearest[0]) - c3 * t0;
    return slope * z + c2 * z * z + c3 * z * z * z;
  }

  // The farthest sample below z, and the nearest at or above it.
  size_t Below(double z) const {
    size_t best = 0;
    for (size_t i = 0; i < samples_.size(); ++i)
      if (samples_[i].tau < z && samples_[i].distance > samples_[best].distance) best = i;
    return best;
  }
  std::optional<size_t> Above(double z) const {
    std::optional<size_t> best;
    for (size_t i = 0; i < samples_.size(); ++i)
      if (samples_[i].tau >= z && (!best || samples_[i].distance < samples_[*best].distance))
        best = i;
    return best;
  }

  // Where to look next for tau = z beyond sample `low`, the farthest below
  // it: the prediction, beyond `low` and at most four times farther
  // than `low`, never past the limit.
  double NextDistance(size_t low, double z) const {
    const Sample& s = samples_[low];
    double next = Predict(z);
    if (!std::isfinite(next) || next <= s.distance) next = 2 * s.distance + profile_se_ * z;
    next = std::min(next, std::max(4 * s.distance, se_));
    next = std::max(next, s.distance + 1e-9 * se_);
    return std::min(next, limit_);
  }

  // Refits with the held parameter at `distance`, warm-started from the
  // nearest sample moved along the covariance's line; false (and the side
  // closed) when the refit fails.
  bool Evaluate(double distance) {
    if (result_.refits >= kMaxTotalRefits || ++refits_ > options_.max_refits) {
      closed_note_ = std::string("trop de réajustements"_cp);
      return false;
    }
    ++result_.refits;
    const Sample* nearest = &samples_[0];
    for (const Sample& s : samples_)
      if (std::fabs(s.distance - distance) < std::fabs(nearest->distance - distance)) nearest = &s;
    std::vector<double> p = nearest->parameters;
    const double shift = direction_ * (distance - nearest->distance);
    const double variance = statistics_.covariance[held_][held_];
    for (size_t k = 0; k < p.size(); ++k) {
      if (k == held_ || !statistics_.coefficient[k].adjusted || variance <= 0) continue;
      p[k] += shift * statistics_.covariance[k][held_] / variance;
      if (problem_.bounds.size() == p.size()) {
        const Bound& b = problem_.bounds[k];
        if (b.lower) p[k] = std::max(p[k], *b.lower);
        if (b.upper) p[k] = std::min(p[k], *b.upper);
      }
    }
    p[held_] = optimum_value_ + direction_ * distance;
    CurveFitProblem held = problem_;
    held.fixed = std::span<const bool>(fixed_.get(), p.size());
    const ProfileRefitResult r = refit_(held, p);
    if (!IsUsable(r.status) || !std::isfinite(r.sum_of_squares)) {
      closed_note_ = std::string("réajustement impossible à "_cp) +
                     std::to_string(optimum_value_ + direction_ * distance);
      return false;
    }
    const double excess = (r.sum_of_squares / statistics_.rss - 1) * statistics_.ndf;
    result_.trace.push_back(ProfilePoint{held_, p[held_], r.sum_of_squares, p});
    samples_.push_back(Sample{distance, std::sqrt(std::max(excess, 0.0)), std::move(p)});
    return true;
  }

  static constexpr int kMaxTotalRefits = 1000000;
  const CurveFitProblem& problem_;
  const FitStatistics& statistics_;
  size_t held_;
  double direction_;
  const ProfileOptions& options_;
  const ProfileRefit& refit_;
  ProfileResult& result_;
  double optimum_value_;
  double se_;
  double profile_se_;
  double limit_ = 0;
  std::string limit_note_;
  std::string closed_note_;
  std::unique_ptr<bool[]> fixed_;
  std::vector<Sample> samples_;
  int refits_ = 0;
  int steps_in_bracket_ = 0;
};

std::string WhyNoProfile(const FitStatistics& statistics, const ProfileOptions& options,
                         size_t count) {
  for (double level : options.levels)
    if (!(level > 0 && level < 1))
      return std::string("Le niveau d'un intervalle doit être entre 0 et 1 exclus"_cp);
  if (statistics.ndf <= 0)
    return std::string("Aucun degré de liberté : pas d'intervalle de profil"_cp);
  if (!statistics.has_correlation || !statistics.has_rss || statistics.coefficient.size() != count)
    return std::string("Pas de matrice de covariance : pas d'intervalle de profil"_cp);
  if (!(statistics.rss > 0))
    return std::string("Somme des carrés nulle : pas d'intervalle de profil"_cp);
  return {};
}

}  // namespace

ProfileResult ComputeProfileIntervals(const CurveFitProblem& problem,
                                      std::span<const double> optimum,
                                      const FitStatistics& statistics,
                                      const ProfileOptions& options, const ProfileRefit& refit) {
  ProfileResult result;
  result.message = WhyNoProfile(statistics, options, optimum.size());
  if (!result.message.empty()) return result;
  // The levels from the nearest threshold out, so that each starts where the
  // one before ended.
  std::vector<size_t> order(options.levels.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return options.levels[a] < options.levels[b]; });
  for (size_t held = 0; held < optimum.size(); ++held) {
    const CoefficientStatistics& c = statistics.coefficient[held];
    if (!c.adjusted || !c.has_error || !(c.standard_error > 0)) continue;
    result.trace.push_back(
        ProfilePoint{held, optimum[held], statistics.rss, {optimum.begin(), optimum.end()}});
    std::vector<ProfileInterval> intervals(options.levels.size());
    for (double direction : {-1.0, 1.0}) {
      SideProfile side(problem, optimum, statistics, held, direction, options, refit, result);
      for (size_t index : order) {
        ProfileInterval& interval = intervals[index];
        const double q = *FisherOneQuantile(options.levels[index], statistics.ndf);
        interval.parameter = held;
        interval.level = options.levels[index];
        interval.symmetric = std::sqrt(q) * c.standard_error;
        (direction < 0 ? interval.low : interval.high) = side.Find(std::sqrt(q));
      }
    }
    result.intervals.insert(result.intervals.end(), intervals.begin(), intervals.end());
  }
  result.available = true;
  return result;
}

int16_t WeightedSumOfSquares(const CurveFitProblem& problem, std::span<const double> parameters,
                             double& sum) {
  sum = 0;
  const CurveResiduals residuals(problem, {}, parameters.size());
  if (!residuals.valid()) return 3;
  std::vector<double> r;
  for (size_t set = 0; set < residuals.sets(); ++set) {
    r.resize(residuals.SetPoints(set));
    const int16_t error = residuals.Evaluate(parameters, set, 0, r.size(), r.data(), {});
    if (error != 0) return error;
    for (double v : r) sum += v * v;
  }
  return 0;
}

}  // namespace korvelan
