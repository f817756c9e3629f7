#include "graph/GraphOutputs.h"

#include "graph/GraphDialogs.h"
#include "output/BitmapExport.h"
#include "output/PrintCommand.h"
#include "platform/Graph.h"
#include "platform/Machine.h"
#include "plot/GraphicsMode.h"
#include "plot/PlotterSpace.h"

namespace korvelan {

namespace {

constexpr std::string_view kBitmapQuestion = "Voulez vous generer le Fichier KORVELAN.BMP ? [N]";
constexpr std::string_view kRunningText = "SORTIE GRAPHIQUE EN COURS";

constexpr GraphOutput kGraphOutputs[] = {
    {'P', "IMPRESSION GRAPHIQUE", "Voulez vous imprimer ce graphique ? [N]", "* IMPRESSION *",
     "IMPRESSION"},
    {'H', "BITMAP HORIZONTAL", kBitmapQuestion, "* BITMAP HOR *", "BITMAP HORIZONTAL"},
    {'V', "BITMAP VERTICAL", kBitmapQuestion, "* BITMAP VER *", "BITMAP VERTICAL"},
};

}  // namespace

const GraphOutput* GraphOutputOf(char letter) {
  for (const GraphOutput& o : kGraphOutputs)
    if (o.letter == letter) return &o;
  return nullptr;
}

// A letter with no output gives an empty function, which throws when called, so the caller must
// test it.
std::function<void()> GraphOutputRunner(char letter) {
  // Both outputs use the viewer's current scale; the bitmap draws its
  // progress on the graphics screen.
  switch (letter) {
    case 'P':
      return PrintGraph;
    case 'H':
    case 'V':
      // Captured by value, since the runner is called after this function has returned.
      return [letter] { ExportBitmap(letter, true); };
    default:
      return {};
  }
}

bool OfferGraphOutput(const GraphOutput& output, const std::function<void()>& run) {
  // A key that is neither letter counts as N, and a refusal leaves graphics mode open.
  if (GraphQuestion(output.question_title, output.question, 'O', 'N', 'N') != 'O') return false;
  Graph& g = graph();
  g.OutTextXY(TextCellX(g, 44), TextCellY(g, 24), output.banner);
  GraphMessage(output.message_title, kRunningText);
  run();
  CloseGraphics();
  return true;
}

}  // namespace korvelan
