// The record of the graphics calls: the visible text runs and the call log.

#include "platform/GraphRecorder.h"

#include <algorithm>

#include "platform/Graph.h"

namespace korvelan {
namespace {

// The same text at the same place: what an image brings back is compared
// with what is on the screen by this, not by drawing order.
bool SameRun(const TextRun& a, const TextRun& b) {
  // Anchor, justification and serial do not count: strings that reach the same box by different
  // settings still match.
  return a.text == b.text && a.box == b.box && a.char_size == b.char_size && a.colour == b.colour &&
         a.inverse == b.inverse;
}

bool Contains(const std::vector<TextRun>& runs, const TextRun& run) {
  return std::any_of(runs.begin(), runs.end(), [&](const TextRun& r) { return SameRun(r, run); });
}

// Box and anchor shift together, so the anchor keeps its place relative to the text.
void Move(TextRun& run, int dx, int dy) {
  run.box.x1 += dx, run.box.x2 += dx, run.box.y1 += dy, run.box.y2 += dy;
  run.anchor_x += dx, run.anchor_y += dy;
}

}  // namespace

uint64_t ImageChecksum(const void* bytes, size_t size) {
  // FNV-1a, 64 bits.
  const uint8_t* p = static_cast<const uint8_t*>(bytes);
  uint64_t hash = 14695981039346656037ull;
  for (size_t i = 0; i < size; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
  return hash;
}

// The serial and generation counters carry on, so a front-end never meets an earlier generation
// number again after a restart.
void GraphRecorder::Start() {
  if (!runs_.empty()) Changed();
  runs_.clear();
  calls_.clear();
  saved_.clear();
  dropped_ = 0;
}

void GraphRecorder::ClearText() {
  if (runs_.empty()) return;
  runs_.clear();
  Changed();
}

// A full log keeps its oldest calls; the visible runs are tracked apart from it and go on
// changing.
void GraphRecorder::Record(const DrawCall& call) {
  if (calls_.size() >= kMaxCalls) {
    ++dropped_;
    return;
  }
  calls_.push_back(call);
}

void GraphRecorder::AddText(TextRun run, const PixelBox& clip) {
  // Every string takes a serial, even one that never becomes visible. It is set before the run is
  // copied into the call, so log and live list agree.
  run.serial = next_serial_++;
  DrawCall call;
  call.kind = DrawKind::Text;
  call.ax = run.box.x1, call.ay = run.box.y1;
  call.bx = run.box.x2, call.by = run.box.y2;
  call.colour = run.colour;
  call.clip = clip;
  call.run = run;
  Record(call);
  // Text wholly outside the drawing area lights nothing and is not visible.
  if (run.text.empty() || !run.box.Touches(clip)) return;
  runs_.push_back(std::move(run));
  Changed();
}

void GraphRecorder::RemoveTouching(const PixelBox& area) {
  const auto gone = std::remove_if(runs_.begin(), runs_.end(),
                                   [&](const TextRun& r) { return r.box.Touches(area); });
  if (gone == runs_.end()) return;
  runs_.erase(gone, runs_.end());
  Changed();
}

void GraphRecorder::ClearArea(const PixelBox& area, const PixelBox& clip) {
  Record({DrawKind::ClearViewPort, area.x1, area.y1, area.x2, area.y2, 0, clip, 0, {}});
  RemoveTouching(area);
}

// SaveImage keeps at most one entry per buffer address, so the first address match settles it: a
// different checksum means the bytes changed and the text is no longer known.
const GraphRecorder::SavedImage* GraphRecorder::Find(const void* image, uint64_t checksum) const {
  for (const SavedImage& s : saved_)
    if (s.image == image) return s.checksum == checksum ? &s : nullptr;
  return nullptr;
}

void GraphRecorder::SaveImage(const void* image, uint64_t checksum, const PixelBox& area) {
  // Dropping the old entry first means that saving a known buffer again at the limit evicts no
  // other image; the new entry then counts as the newest.
  std::erase_if(saved_, [&](const SavedImage& s) { return s.image == image; });
  if (saved_.size() >= kMaxSavedImages) saved_.pop_front();
  // A run that only partly overlaps the area is remembered whole.
  SavedImage s{image, checksum, area, {}};
  for (const TextRun& r : runs_)
    if (r.box.Touches(area)) s.runs.push_back(r);
  saved_.push_back(std::move(s));
}

void GraphRecorder::PutImage(const void* image, uint64_t checksum, const PixelBox& target, int op,
                             const PixelBox& clip) {
  Record({DrawKind::PutImage, target.x1, target.y1, target.x2, target.y2, 15, clip, op, {}});
  std::vector<TextRun> brought;
  if (const SavedImage* s = Find(image, checksum)) {
    // A copy, since moving and inverting must leave the saved runs fit for the next put.
    brought = s->runs;
    for (TextRun& r : brought) {
      // An image saved at x1 = 100 and put at x1 = 140 carries its runs 40 pixels right.
      Move(r, target.x1 - s->area.x1, target.y1 - s->area.y1);
      if (op == bgi::NotPut) r.inverse = !r.inverse;
    }
  }
  // Kept for the comparison at the end: copying an image back onto its own place removes its runs
  // and adds them again, and that must not count as a change.
  const std::vector<TextRun> before = runs_;
  switch (op) {
    case bgi::XORPut:
      // Each brought run cancels one matching live run at most, or joins the list if there is
      // none.
      for (const TextRun& r : brought) {
        const auto there = std::find_if(runs_.begin(), runs_.end(),
                                        [&](const TextRun& live) { return SameRun(live, r); });
        if (there != runs_.end())
          runs_.erase(there);
        else
          runs_.push_back(r);
      }
      break;
    case bgi::OrPut:
      for (const TextRun& r : brought)
        if (!Contains(runs_, r)) runs_.push_back(r);
      break;
    case bgi::AndPut:
      // Runs clear of the target stay whatever the image holds.
      std::erase_if(runs_, [&](const TextRun& live) {
        return live.box.Touches(target) && !Contains(brought, live);
      });
      break;
    default:  // CopyPut, NotPut: the image replaces what was there
      std::erase_if(runs_, [&](const TextRun& live) { return live.box.Touches(target); });
      runs_.insert(runs_.end(), brought.begin(), brought.end());
      break;
  }
  // Brought-back runs keep their old serials but were appended, so serials 1, 3, 2 must become 1,
  // 2, 3 again. The stable sort keeps copies with the same serial in the order they were added.
  std::stable_sort(runs_.begin(), runs_.end(),
                   [](const TextRun& a, const TextRun& b) { return a.serial < b.serial; });
  if (runs_ != before) Changed();
}

}  // namespace korvelan
