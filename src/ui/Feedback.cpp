/*
 * Signals the user through the console, by a BEL character or by a banner composed in the menu
 * buffer and then shown.
 */
#include "ui/Feedback.h"

#include <string>
#include <string_view>

#include "platform/Machine.h"

namespace korvelan {

namespace {

constexpr int kColumns = 80;
constexpr int kBusyRow = 23;
constexpr int kBusyColumn = 22;
constexpr std::string_view kBusyText = "OPERATION EN COURS - VEUILLEZ PATIENTER";

}  // namespace

void Beep() {
  crt().Write('\a');
}

void ComposeBusyBanner(MenuCells& cells) {
  // The blanks must come first, or they would erase the text in columns 22 to 60.
  PutMenuText(cells, kBusyRow, 1, std::string(kColumns, ' '), menu_attr::kInverse);
  PutMenuText(cells, kBusyRow, kBusyColumn, kBusyText, menu_attr::kBusyText);
}

void BusyBanner() {
  ComposeBusyBanner(MenuBuffer());
  ShowMenuBuffer();
}

}  // namespace korvelan
