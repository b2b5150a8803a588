#pragma once
// Who opened a window, and how a card learns the row it edits.
//
// A list's Tag names its opener: Maintenance from the menu, otherwise the caller a picked row goes
// back to (through the receiver the caller hands to the list's OpenPicking).
//
// A card's Tag is its mode (Card::New or Card::Change). A list that opens a card for a change sets
// the card's key member first (TForm2::PersonId, TForm7::ItemId, TForm9::KindId, TForm29::GroupId,
// TForm10::OperId); the card writes that row and no other, whatever the list shows meanwhile.
namespace app {

namespace Pick {
constexpr int Maintenance = 0;
constexpr int ShiftRecord = 1;     // the shift record dialog picks a worker or an operation
constexpr int OperationCard = 1;   // the operation card picks an item or a kind of operation
constexpr int AuxWork = 24;        // the auxiliary work dialog picks a worker or a group
} // namespace Pick

namespace Card {
constexpr int New = 1;
constexpr int Change = 2;
} // namespace Card

} // namespace app
