// The report of --report: the fit told in French for a reader, as lmfit's
// fit_report tells it in English (method, verdict, figures of the fit,
// criteria, coefficients with their errors and intervals, the correlations
// that matter, the warnings).

#include <cmath>
#include <cstdio>

#include "batch/BatchReport.h"
#include "batch/BatchUncertainty.h"
#include "fit/StudentQuantiles.h"
#include "platform/Cp437.h"

namespace korvelan::batch {

namespace {

// Correlations below this in magnitude are left out, as lmfit leaves them.
constexpr double kShownCorrelation = 0.1;

// Seven significant digits: what a reader compares; the key-value lines and
// JSON keep every digit.
std::string Short(double v) {
  if (!std::isfinite(v)) return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%.7g", v);
  return text;
}

std::string Percent(double level) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6g %%", 100 * level);
  return text;
}

const char* MethodText(Method m) {
  switch (m) {
    case Method::kLevenbergMarquardt:
      return "lm (Levenberg-Marquardt du programme)";
    case Method::kLeastSquares:
      return "mc (moindres carrés du programme)";
    case Method::kTrustRegion:
      break;
  }
  return "tr (région de confiance, dérivées exactes)";
}

const char* VerdictText(Verdict v) {
  switch (v) {
    case Verdict::kConverged:
      return "convergé";
    case Verdict::kDoubtful:
      return "douteux";
    case Verdict::kFailed:
      break;
  }
  return "échec";
}

void Row(std::string& t, const std::string& key, const std::string& value) {
  std::string padded = "    " + key;
  // Pads by characters, not bytes: the keys have accents.
  size_t width = 0;
  for (unsigned char c : padded) width += (c & 0xC0) != 0x80;
  while (width++ < 30) padded += ' ';
  t += padded + value + "\n";
}

std::string Coefficients(const FitOutcome& o, const UncertaintyResult& u) {
  std::string t = "[[Coefficients]]\n";
  const FitStatistics& s = o.statistics;
  // The symmetric 95 % interval (0: none, without a degree of freedom).
  const double t95 =
      o.has_statistics && s.ndf > 0 ? TwoSidedStudentFactor(0.95, s.ndf).value_or(0) : 0;
  for (size_t p = 0; p < o.names.size(); ++p) {
    std::string line = Short(o.values[p]);
    const bool has_error = o.has_statistics && !o.fixed[p] && s.has_correlation &&
                           p < s.coefficient.size() && s.coefficient[p].has_error;
    if (o.fixed[p]) {
      line += " (fixé)";
    } else if (has_error) {
      const double se = s.coefficient[p].standard_error;
      line += " ± " + Short(se);
      if (s.coefficient[p].has_percent) line += " (" + Short(s.coefficient[p].percent) + " %)";
      if (t95 > 0)
        line += ", 95 % : [" + Short(o.values[p] - t95 * se) + " ; " +
                Short(o.values[p] + t95 * se) + "]";
    } else {
      line += " (écart-type inconnu)";
    }
    Row(t, o.names[p] + " :", line);
    for (const ProfileInterval& i : u.profile.intervals) {
      if (u.names[i.parameter] != o.names[p]) continue;
      Row(t, "",
          "profil " + Percent(i.level) + " : [" + (i.low.open ? "ouvert" : Short(i.low.value)) +
              " ; " + (i.high.open ? "ouvert" : Short(i.high.value)) + "]");
    }
  }
  return t;
}

std::string Correlations(const FitOutcome& o) {
  const FitStatistics& s = o.statistics;
  if (!o.has_statistics || !s.has_correlation) return {};
  std::string t;
  for (size_t a = 0; a < o.names.size(); ++a)
    for (size_t b = a + 1; b < o.names.size(); ++b) {
      if (o.fixed[a] || o.fixed[b]) continue;
      const double r = s.correlation[a][b];
      if (std::fabs(r) > kShownCorrelation)
        Row(t, "C(" + o.names[a] + ", " + o.names[b] + ")", Short(r));
    }
  return t.empty() ? t : "[[Corrélations]] (au-delà de 0,1 en valeur absolue)\n" + t;
}

}  // namespace

std::string FitSummaryReport(const FitOutcome& o, const UncertaintyResult& u) {
  std::string t = "[[Ajustement]]\n";
  Row(t, "méthode", MethodText(o.method));
  Row(t, "état", std::string(VerdictText(o.verdict)) + " : " + o.message);
  Row(t, "itérations", std::to_string(o.summary.passes));
  Row(t, "points", std::to_string(o.points));
  const FitStatistics& s = o.statistics;
  if (o.has_statistics) {
    Row(t, "coefficients ajustés", std::to_string(s.adjusted));
    Row(t, "degrés de liberté", std::to_string(s.ndf));
    Row(t, s.weighted ? "chi²" : "somme des carrés (RSS)", Short(s.rss));
    if (s.ndf > 0)
      Row(t, s.weighted ? "chi² réduit" : "variance résiduelle", Short(s.reduced_chi2));
    if (s.has_r_squared) Row(t, "R²", Short(s.r_squared));
    const InformationCriteria& c = u.criteria;
    if (c.available) {
      Row(t, "AIC", Short(c.aic));
      Row(t, "BIC", Short(c.bic));
      Row(t, "AICc", c.has_aicc ? Short(c.aicc) : "-");
      Row(t, "log-vraisemblance", Short(c.loglik));
    }
    if (s.weighted) Row(t, "écarts-types", s.scaled ? "mis à l'échelle (chi² réduit)" : "absolus");
  }
  t += Coefficients(o, u);
  t += Correlations(o);
  std::vector<std::string> warnings;
  if (o.has_statistics)
    for (const std::string& note : StatisticsNotes(s)) warnings.push_back(note);
  for (const std::string& note : u.notes) warnings.push_back(note);
  for (const ConfidenceBand& band : u.bands) {
    if (!band.available) warnings.push_back("bande : " + Cp437ToUtf8(band.message));
    if (band.available && !band.has_prediction)
      warnings.push_back("bande : " + Cp437ToUtf8(band.note));
  }
  for (const ProfileInterval& i : u.profile.intervals)
    for (const ProfileBound* b : {&i.low, &i.high})
      if (b->open)
        warnings.push_back("profil " + u.names[i.parameter] + " " + Percent(i.level) +
                           (b == &i.low ? " : borne basse ouverte (" : " : borne haute ouverte (") +
                           Cp437ToUtf8(b->note) + ")");
  if (!warnings.empty()) {
    t += "[[Avertissements]]\n";
    for (const std::string& w : warnings) t += "    " + w + "\n";
  }
  return t;
}

}  // namespace korvelan::batch
