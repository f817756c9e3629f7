/*
 * Pins the French messages for compile errors and for runtime errors, character by character, and
 * the empty text for numbers without a message. The two tables overlap in their numbers but not in
 * their meaning: 4 is a syntax error for the compiler and a division by zero for the evaluator. A
 * caller must therefore know which stage failed before it asks for a text.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include <string>

#include "formula/Compiler.h"
#include "formula/Evaluator.h"

namespace korvelan {
namespace {

struct MessageCase {
  int16_t number;
  const char* text;
};

TEST(CompileErrorText, GivesEveryMessageExactly) {
  // The texts are compared as they stand, with their double blanks, missing accents and spelling,
  // so tidying a message here or in the table breaks the match.
  const MessageCase cases[] = {
      {1, "Erreur Compilateur : Bouclage infini"},
      {4, "Erreur de Syntaxe Generale"},
      {5, "Erreur de chargement de la pile"},
      {8, "Variable Fonction ou Coefficient inconnu"},
      {11, "La chaine est vide !"},
      {12, "La chaine est trop grande (plus de 100 caracteres)"},
      {13, "Trop de parentheses (trop de recurence)"},
      {14, "Chaine vide entre  '(' et ')'"},
      {15, "Erreur de syntaxe entre 2 parentheses"},
      {16, "niveau de parenthese incorrect ou constante trop longue"},
      {17, "2 operateurs se suivent"},
      {18, "Erreur de syntaxe dans une constante : 2 points"},
      {19, "Erreur de syntaxe dans une constante : constante vide"},
      {20, "Erreur de syntaxe dans une constante : constante illisible"},
      {21, "Nombre illisible"},
      {99, "Variable X absente ou les Coefficients ne se suivent pas"},
  };
  for (const MessageCase& c : cases) EXPECT_EQ(CompileErrorText(c.number), c.text) << c.number;
  // The sample covers gaps inside the table and both its ends. Several of these numbers, such as
  // 2, 3 and 100, do have a runtime message, so a mix-up of the tables would show.
  for (int16_t unknown : std::initializer_list<int16_t>{0, 2, 3, 6, 7, 9, 10, 22, 98, 100, -1})
    EXPECT_EQ(CompileErrorText(unknown), "") << unknown;
}

TEST(RuntimeErrorText, GivesEveryMessageExactly) {
  const MessageCase cases[] = {
      {2, "Erreur de resolution systeme"},
      {3, "On ne peut effectuer une  operation  ->  erreur  compilation"},
      {4, "division par zero"},
      {5, "Erreur dans une puissance"},
      {6, "Erreur dans le calcul d'une tangente"},
      {7, "Arc Sin d'un nombre de module plus grand que 1"},
      {8, "Arc Cos d'un nombre de module plus grand que 1"},
      {9, "Erreur de calcul dans Arc Cos Hyp. l'argument est < 1"},
      {10, "Erreur de calcul dans Arc Tan Hyp. l'argument est >=1"},
      {11, "Erreur dans le calcul d'une Exponentielle : Depassement Capacite"},
      {12, "Erreur de calcul dans LN"},
      {13, "Erreur de calcul dans SQRT"},
      {14, "Erreur de calcul dans COTAN"},
      {15, "Erreur de calcul dans COTANH"},
      {16, "Erreur dans le calcul d'une factorielle"},
      {20, "Erreur dans le stockage -> erreur de compilation"},
      {21, "Depassement Capacite Calcul"},
      {100, "Calcul des derivees Impossible !"},
  };
  for (const MessageCase& c : cases) EXPECT_EQ(RuntimeErrorText(c.number), c.text) << c.number;
  // The fit command's own statuses (87 and others) have no text here.
  for (int16_t unknown : std::initializer_list<int16_t>{0, 1, 17, 18, 19, 22, 87, 99, 101, -3})
    EXPECT_EQ(RuntimeErrorText(unknown), "") << unknown;
}

}  // namespace
}  // namespace korvelan
