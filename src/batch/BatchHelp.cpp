#include "batch/BatchHelp.h"

namespace korvelan::batch {

namespace {

constexpr std::string_view kFitHelp =
    R"(Utilisation : korvelan fit DONNEES [DONNEES2 ...] 'FORMULE' [options]

Ajuste les coefficients de la formule F(X) aux points de DONNEES. Un
coefficient est tout nom qui n'est ni X, ni PI, ni une fonction (A, tau,
amp_1 ...), 64 au plus, sans distinction de majuscules ; les lettres A à F
seules gardent l'ordre A..F, les autres noms l'ordre de première apparition.

DONNEES : fichier de points du programme (ligne du nombre de points puis les
points), fichier d'application .GEN (formule, coefficients de départ, drapeaux
FIXE et points ; la formule peut alors être omise), - pour l'entrée standard,
ou fichier texte en colonnes x y [sigma y [sigma x]] séparées par des blancs,
virgules, points-virgules ou tabulations (commentaires #, une ligne d'en-tête
permise ; avec ; ou tabulation, la virgule décimale est lue comme un point).
Plusieurs fichiers : un ajustement commun ; la formule est alors le dernier
argument (ou --formula).

Options :
  --start A=1,tau=0.1    valeurs de départ (obligatoires hors fichier .GEN) ;
                         avec plusieurs jeux, amp=1 vaut pour tous, amp@2=3
                         pour le 2e seulement
  --fix C,amp@2          coefficients fixés
  --bounds A=0:10,B=:5   bornes (méthode tr seulement) ; A=1:1 fixe A à 1
  --shared tau[,k]       plusieurs jeux : coefficients communs à tous (les
                         autres ont une valeur par jeu : amp@1, amp@2 ...)
  --formula 'FORMULE'    la formule, quand tous les arguments sont des données
  --method tr|lm|mc      tr : région de confiance, dérivées exactes (défaut) ;
                         lm : Levenberg-Marquardt du programme ; mc : moindres
                         carrés du programme (lettres A à F, un seul jeu de
                         100 points au plus, sans bornes ni poids)
  --max-iter N           itérations au plus (tr : 1000, lm : 100, mc : 20 ;
                         N de 1 à 1000000)
  --starts N             tr : N départs de plus, tirés autour du départ donné
                         (dans les bornes), le meilleur gardé ; même résultat
                         quel que soit le nombre de fils
  --seed S               graine des départs tirés (0 par défaut)
  --loss PERTE[:ECHELLE] tr : perte robuste linear, huber, soft_l1, cauchy ou
                         arctan (échelle 1 par défaut), aux conventions de
                         scipy least_squares : rho de z = (r/ECHELLE)², coût
                         = ½ ECHELLE² somme rho(z) ; écarts-types, covariance,
                         rss et r2 sont alors ceux des moindres carrés
                         repondérés par rho'(z) au résultat (une note le dit)
  --threads N            fils de calcul (0 : tous les cœurs, par défaut)
  --sigma                3e colonne = écart-type de y (poids 1/sigma²)
  --xsigma               erreurs en x aussi (avec --sigma) : 4e colonne =
                         écart-type de x ; régression des distances
                         orthogonales d'un seul jeu, aux conventions
                         d'ODRPACK (scipy.odr) : chi² = somme des
                         (y - F(x+d))²/sy² + d²/sx², écarts-types des
                         coefficients, les décalages d éliminés, multipliés
                         par la variance résiduelle chi²/(N - m) (m les
                         coefficients ajustés) sauf avec --absolute-sigma
  --absolute-sigma       sigma absolus : écarts-types non mis à l'échelle
  --columns 1,3[,4[,5]]  colonnes x, y [, sigma y [, sigma x]] du fichier texte
  --residuals FICHIER    écrit x, y, F(x) et le résidu de chaque point (le jeu
                         en tête avec plusieurs jeux, le décalage d de x en
                         fin avec --xsigma)
  --save FICHIER.GEN|FICHIER.COE   enregistre les coefficients ajustés (lettres
                         A à F d'une formule du programme, un seul jeu)
  --json                 résultat en un objet JSON
  --help, --version      cette aide, la version

Résultat : après distance, le diagnostic (termination, evaluations,
max_gradient, rank, condition, undetermined, at_bound, warnings, note) ;
status converged seulement si un critère de convergence a arrêté les
itérations, le jacobien est de rang plein et chaque valeur et écart-type est
fini ; degenerate si des coefficients ne sont pas déterminés (undetermined) ;
lm et mc gardent le verdict du programme. Un coefficient en butée (at_bound)
n'a pas d'écart-type.

Codes de sortie : 0 ajustement correct, 1 échec du calcul, 2 option ou commande
incorrecte (ou départ hors de ses bornes), 3 fichier introuvable (ou dossier,
périphérique), 4 ligne illisible (ou de plus de 64 Kio, ou sigma <= 0),
5 erreur de compilation (ou nom réservé pris pour un coefficient, plus de 64
coefficients), 6 coefficient sans valeur de départ, 7 ajustement douteux
(limite d'itérations, ou arrêt avant le minimum), 8 refusé par la méthode ou
par les fichiers du programme, 9 fichier ou sortie standard non écrit,
11 ajustement dégénéré (coefficients non déterminés), 12 données
insuffisantes (un jeu a moins de points que de coefficients ajustés).
)";

constexpr std::string_view kEvalHelp =
    R"(Utilisation : korvelan eval [--program] 'FORMULE' X... [NOM=valeur ...] [--json]

Calcule F(X) pour chaque X, ou donne le numéro et le message de l'erreur de
calcul. Par défaut en réels doubles de bout en bout, chaque nombre écrit sous
sa forme la plus courte (korvelan eval 'A*X' 0.1 A=1 donne 0.1) ; les
coefficients ont des noms comme pour fit. Un nombre négatif est une valeur :
  korvelan eval 'X*A' -2 A=3

Options :
  --program         exactement comme la commande f(x) du programme : lettres
                    A à F, X et les coefficients lus comme un nombre tapé
                    (réels de 6 octets), 17 chiffres significatifs
  --start A=1,tau=2 valeurs des coefficients (comme A=1 tau=2)
  --json            une liste {"x", "value", "error", "message"}
  --help, --version cette aide, la version

Codes de sortie : 0, 2 option incorrecte, 5 erreur de compilation, 6
coefficient sans valeur, 8 formule que le programme ne tient pas (--program),
10 F n'a pas de valeur en l'un des X.
)";

constexpr std::string_view kPlotHelp =
    R"(Utilisation : korvelan plot DONNEES|FICHIER.GEN -o IMAGE [options]

Dessine le graphique de la visualisation : cadre, graduations, points, courbe,
titres, coefficients, et la distance quand un ajustement est fait.

  -o, --output IMAGE     IMAGE.png, IMAGE.svg, IMAGE.pdf ou IMAGE.bmp (le
                         fichier bitmap du programme, octet pour octet)
  --layout h|v           disposition du bitmap : horizontale (défaut) ou
                         verticale
  --formula 'FORMULE'    la formule (sinon celle du fichier .GEN) ; une formule
                         à noms est tracée sans la légende des lettres (pas
                         de .bmp)
  --start, --fix, --bounds, --method, --max-iter, --sigma, --columns
                         comme pour fit
  --fit                  ajuste d'abord (sinon pas de « DISTANCE= »)
  --help, --version      cette aide, la version

Codes de sortie : ceux de fit ; 8 aussi pour plus de 100 points.
)";

}  // namespace

std::string_view BatchHelpText(Command command) {
  switch (command) {
    case Command::kEval:
      return kEvalHelp;
    case Command::kPlot:
      return kPlotHelp;
    case Command::kFit:
      break;
  }
  return kFitHelp;
}

}  // namespace korvelan::batch
