#include "frontend/terminal/PicturePainter.h"

#include <string_view>

#include "frontend/terminal/ChafaModule.h"
#include "platform/ModuleLoader.h"

namespace korvelan::term {

namespace {

const ChafaModule* LoadChafa() {
  static const ChafaModule* const module =
      LoadModule<ChafaModule>(kPictureModuleFile, kChafaModuleEntry, kChafaModuleVersion);
  return module;
}

}  // namespace

// chafa's state is made at the first picture: a session that never shows
// the graphics screen does not load the module.
struct PicturePainter::Chafa {
  const ChafaModule* module = nullptr;
  ChafaPainter* painter = nullptr;
};

PicturePainter::PicturePainter() : chafa_(new Chafa) {}

PicturePainter::~PicturePainter() {
  if (chafa_->painter) chafa_->module->free_painter(chafa_->painter);
  delete chafa_;
}

std::string PicturePainter::Render(const std::vector<uint8_t>& pixels, int width, int height,
                                   const PictureLayout& layout, const PictureTarget& target,
                                   bool clear_first) {
  if (!chafa_->painter) {
    chafa_->module = LoadChafa();
    // Without the module the text screen stays as it was: nothing to draw with.
    if (!chafa_->module) return {};
    chafa_->painter = chafa_->module->new_painter();
  }
  return chafa_->module->render(chafa_->painter, pixels, width, height, layout, target,
                                clear_first);
}

std::string PicturePainter::Remove(PictureMode mode) {
  // Deletes every kitty image placement; other modes leave nothing behind
  // that the text does not cover.
  return mode == PictureMode::kKitty ? "\x1b_Ga=d\x1b\\" : "";
}

PictureMode ChoosePictureMode(const TerminalNames& names, bool answered_sixel) {
  auto is = [](const char* s, std::string_view want) { return s && std::string_view(s) == want; };
  auto has = [](const char* s, std::string_view part) {
    return s && std::string_view(s).find(part) != std::string_view::npos;
  };
  if (is(names.forced, "mosaic") || is(names.forced, "symbols")) return PictureMode::kSymbols;
  if (is(names.forced, "sixel")) return PictureMode::kSixel;
  if (is(names.forced, "kitty")) return PictureMode::kKitty;
  if (answered_sixel) return PictureMode::kSixel;
  if (names.tmux && *names.tmux) return PictureMode::kSymbols;
  if (has(names.term, "kitty") || (names.kitty_window && *names.kitty_window) ||
      is(names.term_program, "WezTerm") || is(names.term_program, "ghostty"))
    return PictureMode::kKitty;
  if (has(names.term, "foot") || has(names.term, "mlterm") || has(names.term, "contour"))
    return PictureMode::kSixel;
  return PictureMode::kSymbols;
}

}  // namespace korvelan::term
