#include "app/Options.h"

namespace korvelan {

FrontendOptions ParseFrontendOptions(int argc, const char* const* argv) {
  FrontendOptions o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a.rfind("--", 0) != 0) {
      o.program_args.push_back(a);
    } else if (a == "--help") {
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--window") {
      o.window = true;
    } else if (a == "--terminal") {
      o.terminal = true;
    } else if (o.error.empty()) {
      o.error = "KORVELAN : option inconnue « " + a + " » (voir korvelan --help)";
    }
  }
  return o;
}

std::string UsageText() {
  return "Utilisation : korvelan [--terminal | --window] [/s]\n"
         "\n"
         "KORVELAN ajuste une formule F(x) a une table de points par les moindres\n"
         "carres ou par Levenberg-Marquardt, trace le graphe et calcule f(x), f'(x),\n"
         "les racines, les integrales et les equations differentielles.\n"
         "\n"
         "  /s          sons de fin de calcul des le depart\n"
         "  --terminal  dans ce terminal (par defaut)\n"
         "  --window    dans une fenetre\n"
         "  --help      cette aide\n"
         "  --version   la version\n"
         "\n"
         "Lecteurs : C: est le dossier de depart ; KORVELAN_DRIVE_A .. KORVELAN_DRIVE_E\n"
         "associent un dossier a un lecteur. Imprimante : KORVELAN_PRINTER (fichier,\n"
         "peripherique ou |commande), par defaut le fichier KORVELAN.PRN.\n";
}

}  // namespace korvelan
