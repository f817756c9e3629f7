// The messages of the compile errors and of the run-time errors, as tables.

#include <string>
#include <string_view>

#include "formula/Compiler.h"
#include "formula/Evaluator.h"
#include "formula/WideFormula.h"
#include "platform/Cp437.h"

namespace korvelan {

namespace {

// One row of a message table: the lookup key and its text. The tables are constexpr, so each view
// points at characters of static storage and stays valid for the whole run.
struct NumberedMessage {
  int16_t number;
  std::string_view text;  // CP437
};

// Compile numbers are a separate series from the run-time ones: 4 is a general syntax error here
// but a division by zero in the other table. The numbers have gaps, so a row's position says
// nothing about its number.
constexpr NumberedMessage kCompileMessages[] = {
    {1, "Erreur Compilateur : Bouclage infini"_cp},
    {4, "Erreur de Syntaxe Generale"_cp},
    {5, "Erreur de chargement de la pile"_cp},
    {8, "Variable Fonction ou Coefficient inconnu"_cp},
    {11, "La chaine est vide !"_cp},
    {12, "La chaine est trop grande (plus de 100 caracteres)"_cp},
    {13, "Trop de parentheses (trop de recurence)"_cp},
    {14, "Chaine vide entre  '(' et ')'"_cp},
    {15, "Erreur de syntaxe entre 2 parentheses"_cp},
    {16, "niveau de parenthese incorrect ou constante trop longue"_cp},
    {17, "2 operateurs se suivent"_cp},
    {18, "Erreur de syntaxe dans une constante : 2 points"_cp},
    {19, "Erreur de syntaxe dans une constante : constante vide"_cp},
    {20, "Erreur de syntaxe dans une constante : constante illisible"_cp},
    {21, "Nombre illisible"_cp},
    {99, "Variable X absente ou les Coefficients ne se suivent pas"_cp},
};

// The wide form's own limits (WideFormula.h).
constexpr NumberedMessage kWideCompileMessages[] = {
    {22, "La chaine est trop grande (plus de 4096 caracteres)"_cp},
    {23, "Trop de coefficients (plus de 64)"_cp},
};

constexpr NumberedMessage kRuntimeMessages[] = {
    {2, "Erreur de resolution systeme"_cp},
    {3, "On ne peut effectuer une  operation  ->  erreur  compilation"_cp},
    {4, "division par zero"_cp},
    {5, "Erreur dans une puissance"_cp},
    {6, "Erreur dans le calcul d'une tangente"_cp},
    {7, "Arc Sin d'un nombre de module plus grand que 1"_cp},
    {8, "Arc Cos d'un nombre de module plus grand que 1"_cp},
    {9, "Erreur de calcul dans Arc Cos Hyp. l'argument est < 1"_cp},
    {10, "Erreur de calcul dans Arc Tan Hyp. l'argument est >=1"_cp},
    {11, "Erreur dans le calcul d'une Exponentielle : Depassement Capacite"_cp},
    {12, "Erreur de calcul dans LN"_cp},
    {13, "Erreur de calcul dans SQRT"_cp},
    {14, "Erreur de calcul dans COTAN"_cp},
    {15, "Erreur de calcul dans COTANH"_cp},
    {16, "Erreur dans le calcul d'une factorielle"_cp},
    {20, "Erreur dans le stockage -> erreur de compilation"_cp},
    {21, "Depassement Capacite Calcul"_cp},
    {100, "Calcul des derivees Impossible !"_cp},
};

// Takes the array by reference so that N is deduced; rows can be added to either table without a
// length to update.
template <size_t N>
std::string FindMessage(const NumberedMessage (&table)[N], int16_t number) {
  // A linear scan in which the first match wins, so a second row with the same number would never
  // be reached.
  for (const NumberedMessage& m : table)
    if (m.number == number) return std::string(m.text);
  // A number without a row, such as 0, gives an empty string rather than a failure.
  return {};
}

}  // namespace

std::string CompileErrorText(int16_t number) {
  return FindMessage(kCompileMessages, number);
}

std::string WideCompileErrorText(int16_t number) {
  std::string text = FindMessage(kWideCompileMessages, number);
  return text.empty() ? CompileErrorText(number) : text;
}

// The returned string is the caller's own copy, still in CP437 bytes.
std::string RuntimeErrorText(int16_t number) {
  return FindMessage(kRuntimeMessages, number);
}

}  // namespace korvelan
