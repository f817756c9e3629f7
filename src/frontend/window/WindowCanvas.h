#pragma once
// The SDL window and what draws in it. A picture of the PC's screen
// (640 x 400 text or 640 x 480 graphics, ARGB pixels) is uploaded to a
// texture, enlarged by whole multiples with sharp pixels into a second
// texture, and that one smoothed into the 4:3 area of the window
// (ScreenLayout.h), so the text stays crisp at any window size. Sizes are
// kept in the window's coordinates (mouse events) and in output pixels
// (drawing), which differ on high-density screens.

#include <SDL.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "frontend/window/ScreenLayout.h"

namespace korvelan::window {

class WindowCanvas {
 public:
  WindowCanvas() = default;
  ~WindowCanvas() { Close(); }
  WindowCanvas(const WindowCanvas&) = delete;
  WindowCanvas& operator=(const WindowCanvas&) = delete;

  // Opens the window (SDL video must be initialised), `scale` times
  // 640 x 480 in window units, resizable. False with a French message when
  // no window or renderer can be made.
  bool Open(const char* title, int scale, std::string& error_fr);
  void Close();
  bool IsOpen() const { return window_ != nullptr; }

  // Shows `pixels` (`src_w` x `src_h`, row after row) in the window.
  void Show(std::span<const uint32_t> pixels, int src_w, int src_h);
  // After a resize: the sizes and the area are read again.
  void UpdateLayout();
  // After the renderer lost its textures: they are made again.
  void ResetTextures();

  const Rect& Area() const { return area_; }
  uint32_t WindowId() const;
  void WindowToOutput(int wx, int wy, int& x, int& y) const;
  void OutputToWindow(int x, int y, int& wx, int& wy) const;
  bool HasMouseFocus() const;
  void WarpPointer(int wx, int wy);
  // The host's pointer over the window (hidden while the PC's own mouse
  // cursor is the one to look at).
  void ShowPointer(bool shown);
  void SetTitle(const char* utf8);
  std::string Title() const;

  // What the window shows now, as ARGB pixels of the output (for tests).
  bool ReadOutput(std::vector<uint32_t>& pixels, int& w, int& h);

 private:
  SDL_Texture* SourceTexture(int src_w, int src_h);
  SDL_Texture* PrescaledTexture(int w, int h);
  void DestroyTextures();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* source_ = nullptr;
  int source_w_ = 0, source_h_ = 0;
  SDL_Texture* prescaled_ = nullptr;
  int prescaled_w_ = 0, prescaled_h_ = 0;
  // What the source texture holds, so that only what changed is sent again
  // and enlarged again; the enlarged copy is valid while both stay.
  std::vector<uint32_t> uploaded_;
  bool uploaded_valid_ = false;
  bool prescaled_valid_ = false;
  bool targets_work_ = true;
  int window_w_ = 1, window_h_ = 1;
  int output_w_ = 1, output_h_ = 1;
  Rect area_;
  int pointer_shown_ = -1;  // unknown at first
};

}  // namespace korvelan::window
