#include "app/Options.h"

namespace korvelan {

FrontendOptions ParseFrontendOptions(int argc, const char* const* argv) {
  FrontendOptions o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Option names must match in full, so "--window=1" is an unknown option, while "-x" and "/s"
    // lack the double dash and pass to the program in their order.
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
      // The first unknown option is the one kept: "--foo --bar" reports --foo. The loop runs on,
      // so known options after it are still recorded.
      o.error = "KORVELAN : option inconnue « " + a + " » (voir korvelan --help)";
    }
  }
  return o;
}

std::string UsageText() {
  return "Utilisation : korvelan [--terminal | --window] [/s]\n"
         "              korvelan fit | eval | plot ...   (sans écran ; korvelan fit --help)\n"
         "\n"
         "KORVELAN ajuste une formule F(x) à une table de points par les moindres\n"
         "carrés ou par Levenberg-Marquardt, trace le graphe et calcule f(x), f'(x),\n"
         "les racines, les intégrales et les équations différentielles.\n"
         "\n"
         "  /s          sons de fin de calcul dès le départ\n"
         "  --terminal  dans ce terminal (par défaut)\n"
         "  --window    dans une fenêtre\n"
         "  --help      cette aide\n"
         "  --version   la version\n"
         "\n"
         "Fin : FIN DE KORVELAN (menu FICHIERS) ou Alt+F4 ; Ctrl+C est une touche.\n"
         "Envoyés de l'extérieur, les signaux TERM, HUP et INT enregistrent le travail ;\n"
         "le code de sortie est alors 128 + le numéro du premier reçu. Un seul KORVELAN\n"
         "travaille dans un dossier : un second le dit et sort avec le code 1.\n"
         "\n"
         "Variables d'environnement :\n"
         "  KORVELAN_DRIVE_A .. KORVELAN_DRIVE_E\n"
         "      le dossier qui sert de lecteur A: .. E: ; C: est le dossier de départ\n"
         "      (sauf si KORVELAN_DRIVE_C en donne un autre) ; un lecteur sans dossier\n"
         "      n'est pas prêt.\n"
         "  KORVELAN_PRINTER\n"
         "      où vont les impressions : un fichier, un périphérique ou |commande\n"
         "      (un spouleur) ; par défaut le fichier KORVELAN.PRN du dossier de départ.\n"
         "  KORVELAN_GRAPHICS\n"
         "      le graphe dans le terminal : mosaic (points braille, les textes du\n"
         "      graphe écrits par-dessus en caractères), sixel ou kitty (images) ;\n"
         "      par défaut selon ce que le terminal sait afficher.\n"
         "  KORVELAN_NO_MOUSE\n"
         "      1 : la souris n'est pas utilisée.\n";
}

}  // namespace korvelan
