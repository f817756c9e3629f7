#include "batch/BatchPlotOptions.h"

#include <sys/stat.h>

#include "batch/BatchArguments.h"
#include "batch/BatchFiles.h"

namespace korvelan::batch {

namespace {

struct PlotOptionRule {
  std::string_view name;
  bool flag;
  bool figure_only;  // meaningless for the screen's picture
};

constexpr PlotOptionRule kPlotOptions[] = {
    {"--style", false, false},
    {"--size", false, true},
    {"--dpi", false, true},
    {"--xrange", false, true},
    {"--yrange", false, true},
    {"--logx", true, true},
    {"--logy", true, true},
    {"--xlabel", false, true},
    {"--ylabel", false, true},
    {"--title", false, true},
    {"--legend", false, true},
    {"--band", false, true},
    {"--prediction-band", true, true},
    {"--residuals-panel", true, true},
};

const PlotOptionRule* FindPlotOption(std::string_view name) {
  for (const PlotOptionRule& rule : kPlotOptions)
    if (rule.name == name) return &rule;
  return nullptr;
}

BatchError Bad(std::string_view option, const std::string& what) {
  return Fail(kExitBadOption, std::string(option) + " : " + what);
}

std::string Quoted(std::string_view text) {
  return "« " + std::string(text) + " »";
}

// "1000x750" (pixels), "16x12cm", "6x4.5in".
BatchError ParseSize(std::string_view text, FigureSize& size) {
  std::string_view body = text;
  size.unit = FigureUnit::kPixels;
  for (auto [suffix, unit] : {std::pair{std::string_view("cm"), FigureUnit::kCentimetres},
                              {std::string_view("in"), FigureUnit::kInches},
                              {std::string_view("px"), FigureUnit::kPixels}})
    if (body.size() > suffix.size() && body.substr(body.size() - suffix.size()) == suffix) {
      body.remove_suffix(suffix.size());
      size.unit = unit;
      break;
    }
  const size_t cross = body.find_first_of("xX");
  if (cross == std::string_view::npos || !ParseNumber(body.substr(0, cross), size.width) ||
      !ParseNumber(body.substr(cross + 1), size.height) || size.width <= 0 || size.height <= 0)
    return Bad("--size", Quoted(text) +
                             " n'est pas une taille LARGEURxHAUTEUR (1000x750 en pixels, 16x12cm, "
                             "6x4.5in).");
  return {};
}

BatchError ParseRange(std::string_view option, std::string_view text, FigureRange& range) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos || !ParseNumber(text.substr(0, colon), range.low) ||
      !ParseNumber(text.substr(colon + 1), range.high) || range.low >= range.high)
    return Bad(option, Quoted(text) + " n'est pas un intervalle BAS:HAUT (BAS < HAUT).");
  return {};
}

}  // namespace

bool NamesAFile(const std::string& path) {
  struct stat st {};
  return path == "-" || ::stat(path.c_str(), &st) == 0;
}

bool IsPlotOption(std::string_view name, bool& flag) {
  const PlotOptionRule* rule = FindPlotOption(name);
  if (rule != nullptr) flag = rule->flag;
  return rule != nullptr;
}

BatchError ApplyPlotOption(std::string_view name, std::string_view value, PlotOptions& o) {
  if (name == "--style") {
    if (value != "figure" && value != "screen")
      return Bad(name, Quoted(value) + " inconnu (figure ou screen).");
    o.style = value == "figure" ? PlotStyle::kFigure : PlotStyle::kScreen;
  } else if (name == "--size") {
    FigureSize size;
    if (BatchError e = ParseSize(value, size); e.failed()) return e;
    o.size = size;
  } else if (name == "--dpi") {
    double dpi = 0;
    if (!ParseNumber(value, dpi) || dpi <= 0)
      return Bad(name, Quoted(value) + " n'est pas un nombre de points par pouce positif.");
    o.dpi = dpi;
  } else if (name == "--xrange" || name == "--yrange") {
    FigureRange range;
    if (BatchError e = ParseRange(name, value, range); e.failed()) return e;
    (name == "--xrange" ? o.x_range : o.y_range) = range;
  } else if (name == "--logx") {
    o.log_x = true;
  } else if (name == "--logy") {
    o.log_y = true;
  } else if (name == "--xlabel") {
    o.x_label = std::string(value);
  } else if (name == "--ylabel") {
    o.y_label = std::string(value);
  } else if (name == "--title") {
    o.title = std::string(value);
  } else if (name == "--legend") {
    if (value == "inside")
      o.legend = LegendPlace::kInside;
    else if (value == "outside")
      o.legend = LegendPlace::kOutside;
    else if (value == "none")
      o.legend = LegendPlace::kNone;
    else
      return Bad(name, Quoted(value) + " inconnu (inside, outside ou none).");
  } else if (name == "--band") {
    double level = 0;
    if (!ParseNumber(value, level) || !(level > 0 && level < 1))
      return Bad(name, Quoted(value) + " n'est pas un niveau entre 0 et 1 (par exemple 0.95).");
    o.band_level = level;
  } else if (name == "--prediction-band") {
    o.prediction_band = true;
  } else if (name == "--residuals-panel") {
    o.residuals_panel = true;
  }
  return {};
}

PlotStyle StyleOf(const PlotOptions& options, const std::string& output_path) {
  if (FileExtension(output_path) == ".BMP") return PlotStyle::kScreen;
  return options.style.value_or(PlotStyle::kFigure);
}

BatchError CheckPlotOptions(const PlotOptions& o, const std::string& output_path, bool fit_first,
                            bool sigma, bool xsigma) {
  const std::string ext = FileExtension(output_path);
  if (ext != ".PNG" && ext != ".SVG" && ext != ".PDF" && ext != ".BMP")
    return Fail(kExitBadOption,
                "-o : le nom doit finir par .png, .svg, .pdf ou .bmp (" + output_path + ").");
  if (o.layout_given && ext != ".BMP")
    return Bad("--layout", "seulement pour un fichier .bmp (l'écran du programme).");
  if (ext == ".BMP" && o.style == PlotStyle::kFigure)
    return Bad("--style", "un fichier .bmp est toujours l'écran du programme (--style screen).");
  if (StyleOf(o, output_path) == PlotStyle::kScreen) {
    const bool any_figure_option = o.size || o.dpi || o.x_range || o.y_range || o.log_x ||
                                   o.log_y || o.x_label || o.y_label || o.title || o.legend ||
                                   o.band_level || o.prediction_band || o.residuals_panel;
    if (any_figure_option)
      return Fail(kExitBadOption,
                  "--style screen : l'écran du programme ne prend aucune option de la figure "
                  "(--size, --logx, --title, --band...).");
    return {};
  }
  if (o.size && o.size->unit == FigureUnit::kPixels && ext != ".PNG")
    return Bad("--size", "une page PDF ou SVG se mesure en cm ou en in (par exemple 16x12cm).");
  if (o.dpi && ext != ".PNG") return Bad("--dpi", "seulement pour une image .png.");
  if (o.prediction_band && !o.band_level) return Bad("--prediction-band", "va avec --band NIVEAU.");
  if (o.band_level && !fit_first) return Bad("--band", "il faut --fit (la bande de l'ajustement).");
  if (o.band_level && xsigma)
    return Bad("--band", "pas de bande pour un ajustement avec erreurs en x (--xsigma).");
  if (o.prediction_band && sigma)
    return Bad("--prediction-band",
               "avec --sigma, l'écart-type d'une nouvelle mesure n'est pas connu : seule la "
               "bande de confiance est tracée (--band sans --prediction-band).");
  return {};
}

}  // namespace korvelan::batch
