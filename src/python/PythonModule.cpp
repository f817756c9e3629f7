// The extension module korvelan._korvelan: the compiled formula, its
// evaluation over arrays, one fit and many fits. The package around it
// (korvelan/__init__.py) gives them their Python form.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cmath>
#include <vector>

#include "formula/Evaluator.h"
#include "platform/Cp437.h"
#include "python/PythonFit.h"
#include "python/PythonFitMany.h"
#include "python/PythonOptions.h"
#include "python/PythonUncertainty.h"

namespace py = pybind11;

namespace korvelan::python {

namespace {

using Doubles = py::array_t<double, py::array::c_style | py::array::forcecast>;

std::vector<double> VectorOf(const py::object& values) {
  if (values.is_none()) return {};
  const Doubles a = values.cast<Doubles>();
  return std::vector<double>(a.data(), a.data() + a.size());
}

Table TableOf(const py::array_t<double>& a) {
  if (a.ndim() != 2)
    RaiseBatchError(batch::Fail(batch::kExitBadLine, "un tableau à deux dimensions est attendu."));
  const auto size = static_cast<ptrdiff_t>(sizeof(double));
  return Table{a.data(), a.strides(0) / size, a.strides(1) / size};
}

FitRequest RequestOf(const py::object& x, const py::object& y, const py::object& sigma,
                     const py::object& xsigma, const py::dict& start, const py::iterable& fix,
                     const py::object& bounds, const std::string& method,
                     const py::object& max_iter, bool absolute_sigma,
                     const std::string& loss = "") {
  FitRequest request;
  request.x = VectorOf(x);
  request.y = VectorOf(y);
  request.sigma = VectorOf(sigma);
  request.sigma_x = VectorOf(xsigma);
  request.options = FitOptionsFrom(start, fix, bounds, method, max_iter, absolute_sigma, loss);
  return request;
}

py::object Figure(bool has, double value) {
  return has ? py::object(py::float_(value)) : py::none();
}

py::dict DiagnosticsDict(const FitDiagnostics& d) {
  py::dict out;
  out["verdict"] = VerdictName(d.verdict);
  out["termination"] = d.termination;
  out["max_gradient"] = d.max_gradient;
  out["rank"] = d.rank;
  out["free"] = d.free;
  out["condition"] = d.condition;
  out["undetermined"] = d.undetermined;
  out["short_of_minimum"] = d.short_of_minimum;
  out["at_bound"] = d.at_bound;
  out["warnings"] = d.warnings;
  out["notes"] = d.notes;
  return out;
}

class CompiledModel {
 public:
  explicit CompiledModel(const std::string& text) : formula_(CompileOrRaise(text)) {}

  const std::string& text() const { return formula_.text; }
  const std::vector<std::string>& names() const { return formula_.names; }

  // F at every x (any shape): the values (NaN where F has none) and the
  // run-time error numbers (0 where it has one).
  py::tuple Eval(const Doubles& x, const std::vector<double>& p) const {
    if (p.size() != formula_.names.size())
      RaiseBatchError(batch::Fail(batch::kExitBadOption, "il faut une valeur par coefficient."));
    std::vector<py::ssize_t> shape(x.shape(), x.shape() + x.ndim());
    py::array_t<double> values(shape);
    py::array_t<int16_t> errors(shape);
    const double* in = x.data();
    double* v = values.mutable_data();
    int16_t* e = errors.mutable_data();
    const auto n = static_cast<size_t>(x.size());
    {
      py::gil_scoped_release release;
      for (size_t i = 0; i < n; ++i) {
        e[i] = EvaluateWide(formula_, in[i], p, v[i]);
        if (e[i] != 0) v[i] = NAN;
      }
    }
    return py::make_tuple(values, errors);
  }

  py::dict Fit(const py::object& x, const py::object& y, const py::object& sigma,
               const py::object& xsigma, const py::dict& start, const py::iterable& fix,
               const py::object& bounds, const std::string& method, const py::object& max_iter,
               bool absolute_sigma, int starts, uint64_t seed, const std::string& loss) const {
    FitRequest request =
        RequestOf(x, y, sigma, xsigma, start, fix, bounds, method, max_iter, absolute_sigma, loss);
    request.starts = starts;
    request.seed = seed;
    FitAnswer answer;
    batch::BatchError error;
    {
      py::gil_scoped_release release;
      error = RunFit(formula_, request, answer);
    }
    if (error.failed()) RaiseBatchError(error);
    py::dict out;
    out["json"] = answer.json;
    out["text"] = answer.text;
    out["exit_code"] = answer.exit_code;
    out["sigma"] = !request.sigma.empty();
    out["diagnostics"] = answer.has_diagnostics ? py::object(DiagnosticsDict(answer.diagnostics))
                                                : py::object(py::none());
    const InformationCriteria& c = answer.criteria;
    out["aic"] = Figure(c.available, c.aic);
    out["bic"] = Figure(c.available, c.bic);
    out["aicc"] = Figure(c.available && c.has_aicc, c.aicc);
    out["loglik"] = Figure(c.available, c.loglik);
    if (starts > 0) {
      out["starts_converged"] = answer.starts_converged;
      out["starts_at_best"] = answer.starts_at_best;
    }
    return out;
  }

  // The bands at xs: value, the confidence band's ends and, when there is
  // one, the prediction band's (NaN where F has no value).
  py::dict Band(const py::tuple& fit, const std::vector<double>& parameters, const Doubles& xs,
                double level) const {
    FitRequest request = RequestOf(fit[0], fit[1], fit[2], fit[3], fit[4], fit[5], fit[6],
                                   fit[7].cast<std::string>(), fit[8], fit[9].cast<bool>());
    BandOptions options;
    options.level = level;
    ConfidenceBand band;
    const std::vector<double> at(xs.data(), xs.data() + xs.size());
    batch::BatchError error;
    {
      py::gil_scoped_release release;
      error = RunBand(formula_, request, parameters, at, options, band);
    }
    if (error.failed()) RaiseBatchError(error);
    if (!band.available)
      RaiseBatchError(batch::Fail(batch::kExitFitFailed, Cp437ToUtf8(band.message)));
    std::vector<py::ssize_t> shape(xs.shape(), xs.shape() + xs.ndim());
    py::array_t<double> value(shape), low(shape), high(shape), plow(shape), phigh(shape);
    for (size_t i = 0; i < band.points.size(); ++i) {
      const BandPoint& b = band.points[i];
      const bool ok = b.error == 0;
      value.mutable_data()[i] = ok ? b.value : NAN;
      low.mutable_data()[i] = ok ? b.confidence_low : NAN;
      high.mutable_data()[i] = ok ? b.confidence_high : NAN;
      plow.mutable_data()[i] = ok && band.has_prediction ? b.prediction_low : NAN;
      phigh.mutable_data()[i] = ok && band.has_prediction ? b.prediction_high : NAN;
    }
    py::dict out;
    out["value"] = value;
    out["low"] = low;
    out["high"] = high;
    out["prediction_low"] = plow;
    out["prediction_high"] = phigh;
    out["t"] = band.t;
    out["note"] = Cp437ToUtf8(band.note);
    return out;
  }

  // The profile-likelihood intervals: one dict per adjusted coefficient and
  // level (low and high None when that side is open).
  py::list Profile(const py::tuple& fit, const std::vector<double>& parameters,
                   const std::vector<double>& levels) const {
    FitRequest request = RequestOf(fit[0], fit[1], fit[2], fit[3], fit[4], fit[5], fit[6],
                                   fit[7].cast<std::string>(), fit[8], fit[9].cast<bool>());
    ProfileOptions options;
    options.levels = levels;
    ProfileResult profile;
    batch::BatchError error;
    {
      py::gil_scoped_release release;
      error = RunProfile(formula_, request, parameters, options, profile);
    }
    if (error.failed()) RaiseBatchError(error);
    if (!profile.available)
      RaiseBatchError(batch::Fail(batch::kExitFitFailed, Cp437ToUtf8(profile.message)));
    py::list out;
    for (const ProfileInterval& interval : profile.intervals) {
      py::dict row;
      row["name"] = formula_.names[interval.parameter];
      row["level"] = interval.level;
      row["low"] = Figure(!interval.low.open, interval.low.value);
      row["high"] = Figure(!interval.high.open, interval.high.value);
      row["symmetric"] = interval.symmetric;
      row["low_note"] = Cp437ToUtf8(interval.low.note);
      row["high_note"] = Cp437ToUtf8(interval.high.note);
      out.append(row);
    }
    return out;
  }

  py::dict FitManyRows(const py::array_t<double>& x, const py::array_t<double>& y,
                       const py::object& sigma, const py::array_t<double>& start,
                       const py::iterable& fix, const py::object& bounds, const std::string& method,
                       const py::object& max_iter, bool absolute_sigma, int threads,
                       const std::string& loss) const {
    ManyFitsInput input;
    input.rows = static_cast<size_t>(y.shape(0));
    input.points = static_cast<size_t>(y.shape(1));
    input.x = TableOf(x);
    input.y = TableOf(y);
    input.has_sigma = !sigma.is_none();
    py::array_t<double> sigma_array;
    if (input.has_sigma) {
      sigma_array = sigma.cast<py::array_t<double>>();
      input.sigma = TableOf(sigma_array);
    }
    input.start = TableOf(start);
    input.options = FitOptionsFrom(py::dict(), fix, bounds, method, max_iter, absolute_sigma, loss);
    input.threads = threads;
    const auto m = static_cast<py::ssize_t>(input.rows);
    const auto k = static_cast<py::ssize_t>(formula_.names.size());
    py::array_t<double> values({m, k}), stderrs({m, k}), rss(m);
    py::array_t<int32_t> status(m), iterations(m);
    const ManyFitsOutput output{values.mutable_data(), stderrs.mutable_data(),
                                status.mutable_data(), rss.mutable_data(),
                                iterations.mutable_data()};
    {
      py::gil_scoped_release release;
      FitMany(formula_, input, output);
    }
    py::dict out;
    out["values"] = values;
    out["stderr"] = stderrs;
    out["status"] = status;
    out["rss"] = rss;
    out["iterations"] = iterations;
    out["coefficient_names"] = formula_.names;
    return out;
  }

 private:
  WideFormula formula_;
};

}  // namespace

}  // namespace korvelan::python

PYBIND11_MODULE(_korvelan, m) {
  using korvelan::python::CompiledModel;
  m.doc() = "KORVELAN's formula language and fits (see the package korvelan).";
  m.def("runtime_error_text",
        [](int16_t number) { return korvelan::Cp437ToUtf8(korvelan::RuntimeErrorText(number)); });
  py::class_<CompiledModel>(m, "CompiledModel")
      .def(py::init<const std::string&>())
      .def_property_readonly("text", &CompiledModel::text)
      .def_property_readonly("names", &CompiledModel::names)
      .def("eval", &CompiledModel::Eval)
      .def("fit", &CompiledModel::Fit)
      .def("band", &CompiledModel::Band)
      .def("profile", &CompiledModel::Profile)
      .def("fit_many", &CompiledModel::FitManyRows);
}
