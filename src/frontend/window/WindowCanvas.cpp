#include "frontend/window/WindowCanvas.h"

#include <algorithm>

#include "frontend/window/TextRenderer.h"

namespace korvelan::window {

bool WindowCanvas::Open(const char* title, int scale, std::string& error_fr) {
  scale = std::max(scale, 1);
  window_ = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                             kGraphicsWidthPx * scale, kGraphicsHeightPx * scale,
                             SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window_ == nullptr) {
    error_fr = std::string("impossible d'ouvrir la fenêtre (") + SDL_GetError() + ").";
    return false;
  }
  SDL_SetWindowMinimumSize(window_, kGraphicsWidthPx / 2, kGraphicsHeightPx / 2);
  renderer_ =
      SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  if (renderer_ == nullptr) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  if (renderer_ == nullptr) {
    // The error text is read before Close, whose own SDL calls could replace it.
    error_fr = std::string("impossible de dessiner dans la fenêtre (") + SDL_GetError() + ").";
    Close();
    return false;
  }
  UpdateLayout();
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
  return true;
}

void WindowCanvas::DestroyTextures() {
  if (source_) SDL_DestroyTexture(source_);
  if (prescaled_) SDL_DestroyTexture(prescaled_);
  source_ = prescaled_ = nullptr;
  source_w_ = source_h_ = prescaled_w_ = prescaled_h_ = 0;
  uploaded_valid_ = prescaled_valid_ = false;
}

void WindowCanvas::Close() {
  // Textures go before their renderer, and the renderer before its window. The pointers are then
  // cleared, so that the destructor can call this again after an explicit Close.
  DestroyTextures();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  renderer_ = nullptr;
  window_ = nullptr;
}

void WindowCanvas::ResetTextures() {
  DestroyTextures();
  // Gives prescaling another try, even if an earlier failure had turned it off.
  targets_work_ = true;
}

void WindowCanvas::UpdateLayout() {
  if (!window_) return;
  SDL_GetWindowSize(window_, &window_w_, &window_h_);
  if (SDL_GetRendererOutputSize(renderer_, &output_w_, &output_h_) != 0) {
    output_w_ = window_w_;
    output_h_ = window_h_;
  }
  // At least 1, because WindowToOutput and OutputToWindow divide by these sizes.
  window_w_ = std::max(window_w_, 1);
  window_h_ = std::max(window_h_, 1);
  output_w_ = std::max(output_w_, 1);
  output_h_ = std::max(output_h_, 1);
  area_ = FitScreen(output_w_, output_h_);
}

SDL_Texture* WindowCanvas::SourceTexture(int src_w, int src_h) {
  if (source_ && source_w_ == src_w && source_h_ == src_h) return source_;
  if (source_) SDL_DestroyTexture(source_);
  source_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                              src_w, src_h);
  source_w_ = src_w;
  source_h_ = src_h;
  // A new texture holds no picture, so the next Show must send all of it and enlarge all of it.
  uploaded_valid_ = prescaled_valid_ = false;
  if (source_) SDL_SetTextureScaleMode(source_, SDL_ScaleModeNearest);
  return source_;
}

SDL_Texture* WindowCanvas::PrescaledTexture(int w, int h) {
  if (!targets_work_) return nullptr;
  if (prescaled_ && prescaled_w_ == w && prescaled_h_ == h) return prescaled_;
  if (prescaled_) SDL_DestroyTexture(prescaled_);
  prescaled_ =
      SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
  prescaled_w_ = w;
  prescaled_h_ = h;
  prescaled_valid_ = false;
  // A failure is remembered, so that Show does not try to create the texture again for each
  // picture; ResetTextures lifts this.
  if (prescaled_)
    SDL_SetTextureScaleMode(prescaled_, SDL_ScaleModeLinear);
  else
    targets_work_ = false;
  return prescaled_;
}

void WindowCanvas::Show(std::span<const uint32_t> pixels, int src_w, int src_h) {
  if (!renderer_ || pixels.size() < static_cast<size_t>(src_w) * static_cast<size_t>(src_h)) return;
  SDL_Texture* source = SourceTexture(src_w, src_h);
  if (!source) return;
  const int pitch = src_w * static_cast<int>(sizeof(uint32_t));
  const size_t count = static_cast<size_t>(src_w) * static_cast<size_t>(src_h);
  // The whole picture, unless an earlier upload of the same size allows a comparison.
  Rect changed{0, 0, src_w, src_h};
  if (uploaded_valid_ && uploaded_.size() == count)
    changed = ChangedRect(uploaded_, pixels.first(count), src_w, src_h);
  if (changed.w > 0) {
    const SDL_Rect rect{changed.x, changed.y, changed.w, changed.h};
    // The rectangle's first pixel: for a change at x = 8, y = 16 in a picture 640 wide, 16 * 640 +
    // 8 = 10248. The pitch stays that of the full picture, so SDL steps from row to row correctly.
    const size_t first = static_cast<size_t>(changed.y) * static_cast<size_t>(src_w) +
                         static_cast<size_t>(changed.x);
    SDL_UpdateTexture(source, &rect, pixels.data() + first, pitch);
    uploaded_.assign(pixels.begin(), pixels.begin() + static_cast<std::ptrdiff_t>(count));
  }
  uploaded_valid_ = true;
  int fx = 1, fy = 1;
  // A 640 x 400 picture in a 1280 x 960 area gets 2 and 2: it is enlarged to 1280 x 800, then
  // smoothed to the height of 960.
  PrescaleFactors(area_, src_w, src_h, fx, fy);
  const SDL_Rect dest{area_.x, area_.y, area_.w, area_.h};
  SDL_Texture* big = (fx > 1 || fy > 1) ? PrescaledTexture(src_w * fx, src_h * fy) : nullptr;
  // The direct path below may have left the texture on linear, which would blur the enlargement.
  SDL_SetTextureScaleMode(source, SDL_ScaleModeNearest);
  if (big && SDL_SetRenderTarget(renderer_, big) == 0) {
    // Only the part that changed is enlarged again.
    if (!prescaled_valid_) changed = {0, 0, src_w, src_h};
    if (changed.w > 0) {
      const SDL_Rect from{changed.x, changed.y, changed.w, changed.h};
      const SDL_Rect to{changed.x * fx, changed.y * fy, changed.w * fx, changed.h * fy};
      SDL_RenderCopy(renderer_, source, &from, &to);
    }
    // Back to the window before the clear and the copy below, which would otherwise land in the
    // texture.
    SDL_SetRenderTarget(renderer_, nullptr);
    prescaled_valid_ = true;
    source = big;
  } else {
    // A null texture also means that both factors are 1, which is no failure; only a target that
    // was refused turns prescaling off.
    if (big) targets_work_ = false;
    // Straight to the window: smoothing is better than uneven pixels when
    // the area is no whole multiple of the picture.
    const bool whole = area_.w % src_w == 0 && area_.h % src_h == 0;
    SDL_SetTextureScaleMode(source, whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  }
  // Clearing the whole output paints the black bands around the area.
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, source, nullptr, &dest);
  SDL_RenderPresent(renderer_);
}

uint32_t WindowCanvas::WindowId() const {
  return window_ ? SDL_GetWindowID(window_) : 0;
}

void WindowCanvas::WindowToOutput(int wx, int wy, int& x, int& y) const {
  // The product is taken in 64 bits so that it cannot overflow. With a window 640 wide and an
  // output 1280 wide, 100 becomes 200.
  x = static_cast<int>(static_cast<int64_t>(wx) * output_w_ / window_w_);
  y = static_cast<int>(static_cast<int64_t>(wy) * output_h_ / window_h_);
}

void WindowCanvas::OutputToWindow(int x, int y, int& wx, int& wy) const {
  wx = static_cast<int>(static_cast<int64_t>(x) * window_w_ / output_w_);
  wy = static_cast<int>(static_cast<int64_t>(y) * window_h_ / output_h_);
}

void WindowCanvas::SetTitle(const char* utf8) {
  if (window_) SDL_SetWindowTitle(window_, utf8);
}

std::string WindowCanvas::Title() const {
  return window_ ? std::string(SDL_GetWindowTitle(window_)) : std::string();
}

bool WindowCanvas::HasMouseFocus() const {
  // The null test matters: SDL_GetMouseFocus gives null when no window has the mouse, which would
  // equal a closed window_.
  return window_ != nullptr && SDL_GetMouseFocus() == window_;
}

void WindowCanvas::WarpPointer(int wx, int wy) {
  if (window_) SDL_WarpMouseInWindow(window_, wx, wy);
}

void WindowCanvas::ShowPointer(bool shown) {
  // The initial -1 equals neither 0 nor 1, so the first call reaches SDL; later ones do so only on
  // a change.
  if (pointer_shown_ == static_cast<int>(shown)) return;
  pointer_shown_ = shown;
  SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
}

bool WindowCanvas::ReadOutput(std::vector<uint32_t>& pixels, int& w, int& h) {
  if (!renderer_) return false;
  w = output_w_;
  h = output_h_;
  // The buffer must hold w * h pixels before SDL writes rows into it; if the read fails, w, h and
  // the buffer have already been changed.
  pixels.assign(static_cast<size_t>(w) * static_cast<size_t>(h), 0);
  return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                              w * static_cast<int>(sizeof(uint32_t))) == 0;
}

}  // namespace korvelan::window
