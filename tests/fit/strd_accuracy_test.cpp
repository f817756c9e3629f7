// The goal of the trust-region engine on the 17 NIST StRD problems that fit
// the program (at most 6 coefficients and 100 points): at least 6 certified
// digits of the worst coefficient (LRE) on every problem from start 2, and
// at least 4 from start 1 on all but one problem.

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "fit/ProgramFormulaCurve.h"
#include "fit/trust_region/BlockFit.h"
#include "formula/Compiler.h"
#include "support/StrdProblems.h"

namespace korvelan {
namespace {

// The worst LRE of the tr fit of a problem from a start; 0 when the fit fails.
double TrustRegionLre(const strd::Problem& p, int start, int16_t& status) {
  std::string text = p.formula;
  int16_t count = 0, error = 0;
  CompileFunction(text, count, error);
  EXPECT_EQ(error, 0) << p.name;
  CoefficientBlock c = strd::StartBlock(p, start);
  const ProgramFormulaCurve model(TheCompiledFormula(), kMaxCoefficients);
  const TrustRegionSummary s =
      TrustRegionFitOfBlock(model, p.points(), strd::AllAdjusted(p), {}, c, TrustRegionOptions{});
  status = s.status.number;
  return s.status.number == fitstatus::kConverged || s.status.number == fitstatus::kDoubtful
             ? strd::WorstLogRelativeError(p, c)
             : 0;
}

// Every problem reaches 4 digits from start 1 now; the goal allows one miss.
TEST(StrdAccuracy, TrustRegionReachesTheCertifiedDigits) {
  std::ostringstream misses;
  int start1_misses = 0;
  for (const std::string& name : strd::ProblemNames()) {
    strd::Problem p;
    ASSERT_TRUE(strd::LoadProblem(strd::ProblemPath(name), p)) << name;
    int16_t status = 0;
    const double lre2 = TrustRegionLre(p, 2, status);
    EXPECT_GE(lre2, 6) << name << " start 2, status " << status;
    const double lre1 = TrustRegionLre(p, 1, status);
    if (lre1 < 4) {
      ++start1_misses;
      misses << " " << name << " (LRE " << lre1 << ", status " << status << ")";
    }
  }
  EXPECT_LE(start1_misses, 1) << "below 4 digits from start 1:" << misses.str();
}

}  // namespace
}  // namespace korvelan
