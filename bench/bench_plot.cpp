// The figure of the batch plot: the time to lay out and write a figure of
// 10^4 to 10^6 points with error bars and a fitted curve, one line per
// format and size,
//   bench=plot case=png_1000000 ms= ms_min= ms_max= bytes=
// With a program path, also whole `korvelan plot` processes on a text table
// of 10^6 points (reading included),
//   bench=plot case=process_png_1000000 ms= ms_min= ms_max=
// Medians of the rounds, with min and max.
//
//   bench_plot [rounds, default 7] [path/to/korvelan]

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "BenchStats.h"
#include "output/Figure.h"

namespace {

using namespace korvelan;
using namespace korvelan::bench;

Figure NoisyDecay(size_t points) {
  Figure figure;
  figure.title = "Décroissance";
  figure.series.emplace_back();
  FigureSeries& s = figure.series[0];
  for (size_t i = 0; i < points; ++i) {
    const double x = 10.0 * static_cast<double>(i) / static_cast<double>(points);
    s.x.push_back(x);
    s.y.push_back(5 * std::exp(-0.3 * x) + 0.2 * std::sin(977.0 * static_cast<double>(i)));
    s.sigma_y.push_back(0.2);
  }
  s.curve = [](double x) -> std::optional<double> { return 5 * std::exp(-0.3 * x); };
  s.legend = {"y = A*exp(-B*x)", "A = 5.000 ± 0.001", "B = 0.3000 ± 0.0001"};
  return figure;
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : kMinRounds;
  struct Format {
    const char* name;
    FigureFormat format;
    FigureSize size;
  };
  const Format formats[] = {{"png", FigureFormat::kPng, {1000, 750, FigureUnit::kPixels}},
                            {"pdf", FigureFormat::kPdf, {16, 12, FigureUnit::kCentimetres}},
                            {"svg", FigureFormat::kSvg, {16, 12, FigureUnit::kCentimetres}}};
  for (size_t points : {size_t{10000}, size_t{100000}, size_t{1000000}}) {
    Figure figure = NoisyDecay(points);
    for (const Format& f : formats) {
      figure.size = f.size;
      std::vector<double> times;
      size_t bytes = 0;
      for (int r = 0; r < rounds; ++r)
        times.push_back(
            MillisecondsOf([&] { bytes = RenderFigure(figure, f.format).bytes.size(); }));
      Line("plot", std::string(f.name) + "_" + std::to_string(points))
          .Figure("ms", SpreadOf(times), "%.1f")
          .Number("bytes", static_cast<double>(bytes), "%.0f")
          .Print();
    }
  }
  if (argc > 2) {
    char folder[] = "/tmp/bench-plot-XXXXXX";
    if (::mkdtemp(folder) == nullptr) return 1;
    const std::string table = std::string(folder) + "/points.txt";
    const Figure figure = NoisyDecay(1000000);
    {
      std::ofstream out(table);
      for (size_t i = 0; i < figure.series[0].x.size(); ++i)
        out << figure.series[0].x[i] << ' ' << figure.series[0].y[i] << '\n';
    }
    for (const char* ext : {"png", "pdf", "svg"}) {
      const std::string command = std::string("'") + argv[2] + "' plot '" + table +
                                  "' 'A*EXP(-B*X)' --start A=5,B=0.3 -o '" + folder + "/figure." +
                                  ext + "'";
      std::vector<double> times;
      bool ok = true;
      for (int r = 0; r < rounds; ++r)
        times.push_back(MillisecondsOf([&] { ok = ok && std::system(command.c_str()) == 0; }));
      if (!ok) return 1;
      Line("plot", std::string("process_") + ext + "_1000000")
          .Figure("ms", SpreadOf(times), "%.0f")
          .Print();
    }
    std::system(("rm -rf '" + std::string(folder) + "'").c_str());
  }
  return 0;
}
