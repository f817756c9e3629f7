/*
 * Turns the framebuffer, read through Pixel alone, into strings: the whole screen packed eight
 * pixels to a byte, or a chosen rectangle as characters. Colours are reduced to zero or non-zero.
 */
#include "platform/GraphDump.h"

namespace korvelan {

std::string FramebufferToPbm(const Graph& graph) {
  constexpr int kBytesPerRow = Graph::kWidth / 8;
  std::string pbm =
      "P4\n" + std::to_string(Graph::kWidth) + " " + std::to_string(Graph::kHeight) + "\n";
  pbm.reserve(pbm.size() + static_cast<size_t>(kBytesPerRow) * Graph::kHeight);
  for (int y = 0; y < Graph::kHeight; ++y) {
    for (int byte = 0; byte < kBytesPerRow; ++byte) {
      unsigned bits = 0;
      // Bit 7 is the leftmost pixel: x = 10 falls in byte 1 under the mask 0x20.
      for (int bit = 0; bit < 8; ++bit)
        if (graph.Pixel(byte * 8 + bit, y) != 0) bits |= 0x80u >> bit;
      pbm.push_back(static_cast<char>(bits));
    }
  }
  return pbm;
}

std::string FramebufferToText(const Graph& graph, int x1, int y1, int x2, int y2) {
  std::string text;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) text.push_back(graph.Pixel(x, y) != 0 ? '#' : '.');
    text.push_back('\n');
  }
  return text;
}

}  // namespace korvelan
