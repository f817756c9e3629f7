#include "batch/BatchHelp.h"

namespace korvelan::batch {

namespace {

constexpr std::string_view kFitHelp =
    R"(Utilisation : korvelan fit DONNEES [DONNEES2 ...] 'FORMULE' [options]

Ajuste les coefficients de la formule F(X) aux points de DONNEES. Un
coefficient est tout nom qui n'est ni X, ni PI, ni une fonction (A, tau,
amp_1 ...), 64 au plus, sans distinction de majuscules ; les lettres A à F
seules gardent l'ordre A..F, les autres noms l'ordre de première apparition.
Avec tr (et pour eval, plot), la formule est calculée en réels doubles : X,
les données et les constantes tels quels, 4096 caractères au plus, noms et
constantes de 32 caractères au plus, 255 parenthèses imbriquées ; ^ se lit
** (même priorité, au-dessus de * et /, associatif à gauche : 2^3^2 = 64) ;
un signe n'ouvre qu'une formule ou une parenthèse (A*(-B), pas A*-B).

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
  --band NIVEAU          bandes de confiance et de prédiction (0.95 pour 95 %)
                         par la méthode delta : demi-largeurs t·sqrt(gᵀCg) et
                         t·sqrt(gᵀCg + s²), g le gradient exact de F, C la
                         covariance, t de Student à ndf, s² la variance
                         résiduelle ; lignes « band x F bas haut bas haut »
  --band-x X1,X2,...     abscisses des bandes (défaut : --band-points 200
  --band-points N        abscisses régulières sur l'étendue des données)
  --band-sigma S         avec --sigma : écart-type d'une nouvelle mesure, pour
                         la bande de prédiction (multiplié par le chi² réduit
                         sauf --absolute-sigma ; sans lui, pas de bande de
                         prédiction)
  --profile              intervalles de profil de vraisemblance : chaque
                         coefficient tenu de part et d'autre de l'optimum, les
                         autres réajustés ; borne où (S/Smin - 1)·ndf atteint
                         le quantile de F(1, ndf) : le seuil du profil-t (tau²)
                         de R et celui de conf_interval de lmfit, qui
                         coïncident pour un coefficient ; avec --xsigma, S est
                         celle des distances orthogonales ; « - » : seuil non
                         atteint dans les bornes ou à 1E6 écarts-types ; lignes
                         « profile NOM NIVEAU bas haut » et « interval NOM
                         NIVEAU bas haut » (valeur ± t·écart-type)
  --profile-levels L,... niveaux des intervalles (défaut 0.6827,0.95)
  --profile-trace FICHIER  écrit chaque réajustement du profil
  --report               résumé lisible en français au lieu des lignes
                         (« report » en JSON)
  --json                 résultat en un objet JSON
  --help, --version      cette aide, la version

Critères (lignes aic, bic, aicc, loglik), comme lmfit, k coefficients ajustés,
n points, S la somme des carrés (le chi² avec --sigma) : aic = n·ln(S/n) + 2k,
bic = n·ln(S/n) + k·ln(n), aicc = aic + 2k(k+1)/(n-k-1) (« - » si n-k-1 <= 0),
loglik = -n/2·(ln(2·pi·S/n) + 1) (+ somme des ln(1/sigma²)/2 avec --sigma),
d'où l'AIC de R : -2·loglik + 2(k+1).

Codes de sortie : 0 ajustement correct, 1 échec du calcul, 2 option ou commande
incorrecte, 3 fichier introuvable (ou dossier, périphérique), 4 ligne illisible
(ou de plus de 64 Kio, ou sigma <= 0), 5 erreur de compilation (ou nom réservé
pris pour un coefficient, plus de 64 coefficients), 6 coefficient sans valeur
de départ, 7 ajustement douteux (limite d'itérations), 8 refusé par la méthode
ou par les fichiers du programme, 9 fichier ou sortie standard non écrit,
12 données insuffisantes (un jeu a moins de points que de coefficients
ajustés).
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
    R"(Utilisation : korvelan plot DONNEES... ['FORMULE'] -o IMAGE [options]

Dessine une figure (le défaut, --style figure) : les points de chaque fichier
de DONNEES (couleurs et symboles distincts, barres d'erreur avec --sigma, et
horizontales avec --xsigma), la courbe de F avec les coefficients de chaque
fichier (ajustés ensemble avec --fit, ceux de --shared communs), une légende
avec la formule et les coefficients ± écart-type après --fit, sur fond blanc.
La formule est le dernier argument (sauf si c'est un fichier), ou --formula.
Aucune limite de points : les symboles qui se superposeraient sont éclaircis,
jamais la courbe.
--style screen dessine l'écran de la visualisation du programme (100 points
au plus) ; un fichier .bmp est toujours cet écran.

  -o, --output IMAGE     IMAGE.png, IMAGE.pdf, IMAGE.svg, ou IMAGE.bmp (le
                         fichier bitmap du programme, octet pour octet)
  --style figure|screen  la figure (défaut) ou l'écran du programme
  --size 1000x750        taille du PNG en pixels (défaut) ; 16x12cm ou
                         6x4.5in pour le PDF et le SVG (défaut 16x12cm)
  --dpi N                points par pouce du PNG (défaut 100)
  --xrange A:B, --yrange A:B   intervalles des axes (sinon ajustés aux points)
  --logx, --logy         axes logarithmiques (valeurs positives seulement)
  --xlabel, --ylabel T   titres des axes (défaut : noms des colonnes, x, y)
  --title T              titre de la figure
  --legend inside|outside|none   légende dans le cadre, là où elle ne cache
                         aucun point (défaut), à côté, ou aucune
  --residuals-panel      un second cadre : les résidus y - F(x) (normalisés
                         par sigma avec --sigma) sur le même axe x
  --band NIVEAU          avec --fit, la bande de confiance du niveau donné
                         (0.95 par exemple, méthode delta, quantile de
                         Student), ombrée sur l'étendue des x de chaque fichier
  --prediction-band      avec --band, la bande de prédiction, plus claire (pas
                         avec --sigma : l'écart-type d'une nouvelle mesure
                         n'est pas connu)
  --layout h|v           disposition du bitmap .bmp : horizontale (défaut)
                         ou verticale
  --formula 'FORMULE'    la formule (sinon le dernier argument, ou celle du
                         fichier .GEN) ; --style screen trace une formule à
                         noms sans la légende des lettres (pas de .bmp)
  --start, --fix, --bounds, --shared, --method, --max-iter, --sigma,
  --absolute-sigma, --xsigma, --columns    comme pour fit
  --fit                  ajuste d'abord (tous les fichiers ensemble)
  --help, --version      cette aide, la version

Codes de sortie : ceux de fit ; 2 aussi pour des options incompatibles (--layout
hors .bmp, --band sans --fit ou avec --xsigma, --logx avec un x <= 0...) ; 8
pour plus de 100 points avec --style screen.
)";

}  // namespace

// The view points to a constant with static lifetime, so the caller may keep it without copying.
std::string_view BatchHelpText(Command command) {
  switch (command) {
    case Command::kEval:
      return kEvalHelp;
    case Command::kPlot:
      return kPlotHelp;
    // Leaves the switch for the return below, which makes the fit help the answer for any value
    // without a case of its own.
    case Command::kFit:
      break;
  }
  return kFitHelp;
}

}  // namespace korvelan::batch
