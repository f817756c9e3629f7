// The GNU Scientific Library as a peer: gsl_multifit_nlinear's trust region
// with Levenberg-Marquardt steps (its default scaling and QR solver) on the
// 26 NIST models of StrdModels.h with their analytic Jacobians, the
// tolerances of GSL's own NIST tests (xtol = gtol = eps^0.9, ftol = 0),
// at most 1000 iterations. Before the fits, each analytic Jacobian is
// checked against ceres::Jet's at both starts: a wrong derivative would
// make the peer slow or wrong, not the engine it is compared with.
//   gsl_strd [NAME [K]] | --check   (see StrdPeerRun.h; --check: the Jacobians too)

#include <ceres/jet.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_multifit_nlinear.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

#include "StrdPeerRun.h"

namespace {

using namespace korvelan;

template <typename Model>
int Residuals(const gsl_vector* b, void* data, gsl_vector* f) {
  const auto& p = *static_cast<const widestrd::Problem*>(data);
  const double* v = b->data;
  for (size_t i = 0; i < p.x.size(); ++i)
    gsl_vector_set(f, i, Model::template Value<double>(v, p.x[i]) - p.y[i]);
  return GSL_SUCCESS;
}

template <typename Model>
int Jacobian(const gsl_vector* b, void* data, gsl_matrix* jacobian) {
  const auto& p = *static_cast<const widestrd::Problem*>(data);
  double g[Model::kParameters];
  for (size_t i = 0; i < p.x.size(); ++i) {
    Model::Gradient(b->data, p.x[i], g);
    for (size_t k = 0; k < Model::kParameters; ++k) gsl_matrix_set(jacobian, i, k, g[k]);
  }
  return GSL_SUCCESS;
}

// The analytic gradient against the automatic one at every point: true when
// they agree within 1e-7 relative to the row's largest term.
template <typename Model>
bool GradientAgrees(const widestrd::Problem& p, const std::vector<double>& b) {
  using Jet = ceres::Jet<double, Model::kParameters>;
  Jet jb[Model::kParameters];
  for (int k = 0; k < Model::kParameters; ++k) jb[k] = Jet(b[static_cast<size_t>(k)], k);
  double g[Model::kParameters];
  for (double x : p.x) {
    const Jet automatic = Model::template Value<Jet>(jb, x);
    const double value = Model::Gradient(b.data(), x, g);
    double scale = std::abs(value);
    for (int k = 0; k < Model::kParameters; ++k) scale = std::max(scale, std::abs(g[k]));
    if (std::abs(value - automatic.a) > 1e-7 * scale) return false;
    for (int k = 0; k < Model::kParameters; ++k)
      if (std::abs(g[k] - automatic.v[k]) > 1e-7 * scale) return false;
  }
  return true;
}

// The residuals at one point, and the Jacobian, into kept buffers: one
// evaluation as an iteration asks for it.
template <typename Model>
class Evaluation {
 public:
  Evaluation(const widestrd::Problem& p, const std::vector<double>& start)
      : p_(p),
        start_(start),
        b_(gsl_vector_const_view_array(start_.data(), start_.size())),
        f_(gsl_vector_alloc(p.x.size())),
        jacobian_(gsl_matrix_alloc(p.x.size(), Model::kParameters)) {}
  ~Evaluation() {
    gsl_vector_free(f_);
    gsl_matrix_free(jacobian_);
  }
  Evaluation(const Evaluation&) = delete;
  Evaluation& operator=(const Evaluation&) = delete;
  void operator()(bool with_jacobian) {
    void* data = const_cast<widestrd::Problem*>(&p_);
    Residuals<Model>(&b_.vector, data, f_);
    if (with_jacobian) Jacobian<Model>(&b_.vector, data, jacobian_);
  }

 private:
  const widestrd::Problem& p_;
  std::vector<double> start_;
  gsl_vector_const_view b_;
  gsl_vector* f_;
  gsl_matrix* jacobian_;
};

// Every model's gradient at both starts of its problems; the wrong ones
// printed. True when all agree.
bool GradientsAgree() {
  bool all = true;
  peers::VisitStrdModels([&]<typename Model>(const char* name) {
    widestrd::Problem p;
    if (!widestrd::Load(name, "", p)) return;
    std::vector<double> b1, b2;
    for (const widestrd::Parameter& q : p.parameters) {
      b1.push_back(q.start1);
      b2.push_back(q.start2);
    }
    if (GradientAgrees<Model>(p, b1) && GradientAgrees<Model>(p, b2)) return;
    std::printf("bench=speed case=%s tool=gsl error=jacobian\n", name);
    all = false;
  });
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  gsl_set_error_handler_off();
  if (!GradientsAgree()) return 1;  // --check too: the Jacobians, then the models
  const double tolerance = std::pow(std::numeric_limits<double>::epsilon(), 0.9);
  return peers::RunStrdPeer(
      "gsl", argc, argv,
      [&]<typename Model>(const widestrd::Problem& p, const std::vector<double>& start) {
        peers::PeerResult result;
        result.b = start;
        const size_t n = p.x.size(), m = Model::kParameters;
        gsl_multifit_nlinear_fdf fdf{};
        fdf.f = Residuals<Model>;
        fdf.df = Jacobian<Model>;
        fdf.n = n;
        fdf.p = m;
        fdf.params = const_cast<widestrd::Problem*>(&p);
        gsl_multifit_nlinear_parameters settings = gsl_multifit_nlinear_default_parameters();
        settings.trs = gsl_multifit_nlinear_trs_lm;
        gsl_multifit_nlinear_workspace* w =
            gsl_multifit_nlinear_alloc(gsl_multifit_nlinear_trust, &settings, n, m);
        gsl_vector_const_view b0 = gsl_vector_const_view_array(start.data(), m);
        int info = 0;
        int status = gsl_multifit_nlinear_init(&b0.vector, &fdf, w);
        if (status == GSL_SUCCESS)
          status = gsl_multifit_nlinear_driver(1000, tolerance, tolerance, 0.0, nullptr, nullptr,
                                               &info, w);
        const gsl_vector* b = gsl_multifit_nlinear_position(w);
        result.b.assign(b->data, b->data + m);
        result.iterations = static_cast<int>(gsl_multifit_nlinear_niter(w));
        result.ok = status == GSL_SUCCESS;
        gsl_multifit_nlinear_free(w);
        return result;
      },
      []<typename Model>(const widestrd::Problem& p, const std::vector<double>& start) {
        return [e = std::make_shared<Evaluation<Model>>(p, start)](bool with_jacobian) {
          (*e)(with_jacobian);
        };
      });
}
