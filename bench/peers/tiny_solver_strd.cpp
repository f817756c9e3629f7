// Compiled code as the trust-region engine's bound: the 26 NIST models of
// StrdModels.h written by hand, differentiated by ceres::Jet
// (TinySolverAutoDiffFunction) and fitted by ceres::TinySolver with the
// engine's own settings (first radius 1e4, step test 1e-12, no gradient or
// cost threshold, 1000 iterations, the change-of-cost test set at each
// linearised point to the rounding of the sum of squares there), so that
// the iteration counts compare and the time per iteration tells the cost of
// the evaluation.
//   tiny_solver_strd [NAME [K]] | --check   (see StrdPeerRun.h)

#include <ceres/tiny_solver.h>
#include <ceres/tiny_solver_autodiff_function.h>

#include <cmath>
#include <limits>
#include <memory>

#include "StrdPeerRun.h"

namespace {

using namespace korvelan;

template <typename Model>
struct Residuals {
  const widestrd::Problem* p;
  int NumResiduals() const { return static_cast<int>(p->x.size()); }
  template <typename T>
  bool operator()(const T* b, T* r) const {
    for (size_t i = 0; i < p->x.size(); ++i) r[i] = Model::Value(b, p->x[i]) - p->y[i];
    return true;
  }
};

// The automatic derivative, and at each point with a Jacobian the
// change-of-cost test set to the rounding of the sum of squares there (a few
// units in the last place of each F and y).
template <typename Model>
class RoundingAwareFunction {
 public:
  using AutoDiff =
      ceres::TinySolverAutoDiffFunction<Residuals<Model>, Eigen::Dynamic, Model::kParameters>;
  using Scalar = double;
  enum { NUM_RESIDUALS = Eigen::Dynamic, NUM_PARAMETERS = Model::kParameters };

  RoundingAwareFunction(const widestrd::Problem& p, double* cost_test)
      : p_(p), residuals_{&p}, autodiff_(residuals_), cost_test_(cost_test) {}
  int NumResiduals() const { return static_cast<int>(p_.x.size()); }
  bool operator()(const double* b, double* r, double* jacobian) const {
    if (!autodiff_(b, r, jacobian)) return false;
    if (jacobian != nullptr) {
      double rounding = 0;
      for (size_t i = 0; i < p_.x.size(); ++i)
        rounding += std::abs(r[i]) * (2 * std::abs(p_.y[i]) + std::abs(r[i]));
      *cost_test_ = std::max(8 * std::numeric_limits<double>::epsilon() * rounding,
                             std::numeric_limits<double>::min());
    }
    return true;
  }

 private:
  const widestrd::Problem& p_;
  Residuals<Model> residuals_;
  AutoDiff autodiff_;
  double* cost_test_;
};

// The automatic derivative at one point, its buffers kept: one evaluation
// as an iteration asks for it.
template <typename Model>
struct Evaluation {
  Evaluation(const widestrd::Problem& p, const std::vector<double>& start)
      : residuals{&p},
        autodiff(residuals),
        b(start),
        r(p.x.size()),
        jacobian(p.x.size() * Model::kParameters) {}
  void operator()(bool with_jacobian) {
    autodiff(b.data(), r.data(), with_jacobian ? jacobian.data() : nullptr);
  }
  Residuals<Model> residuals;
  typename RoundingAwareFunction<Model>::AutoDiff autodiff;
  std::vector<double> b, r, jacobian;
};

}  // namespace

int main(int argc, char** argv) {
  return peers::RunStrdPeer(
      "tiny_solver", argc, argv,
      []<typename Model>(const widestrd::Problem& p, const std::vector<double>& start) {
        using Function = RoundingAwareFunction<Model>;
        ceres::TinySolver<Function> solver;
        solver.options.initial_trust_region_radius = 1e4;
        solver.options.gradient_tolerance = 0;
        solver.options.parameter_tolerance = 1e-12;
        solver.options.cost_threshold = 0;
        solver.options.max_num_iterations = 1001;  // it counts the start
        const Function f(p, &solver.options.function_tolerance);
        typename ceres::TinySolver<Function>::Parameters b;
        for (int k = 0; k < Model::kParameters; ++k) b[k] = start[static_cast<size_t>(k)];
        const auto& summary = solver.Solve(f, &b);
        peers::PeerResult result;
        result.iterations = std::max(summary.iterations - 1, 0);
        result.b.assign(b.data(), b.data() + Model::kParameters);
        result.ok = summary.status != ceres::TinySolver<Function>::HIT_MAX_ITERATIONS &&
                    std::all_of(result.b.begin(), result.b.end(),
                                [](double v) { return std::isfinite(v); });
        return result;
      },
      []<typename Model>(const widestrd::Problem& p, const std::vector<double>& start) {
        return [e = std::make_shared<Evaluation<Model>>(p, start)](bool with_jacobian) {
          (*e)(with_jacobian);
        };
      });
}
