#pragma once
// How a window is open, as its opener chose.
namespace app {

// A card (or the record dialogs) opened for a new row, a change of a row, or a copy of a row
// saved as a new one. A list that opens a card for a change sets the card's key member first
// (WorkerCard::personId, ItemCard::itemId, OperationKindCard::kindId, GroupCard::groupId,
// OperationCard::operationId); the card writes that row and no other, whatever the list shows
// meanwhile.
enum class Card { New, Change, Copy };

// A list window kept from the menu, or picking a row for a dialog: "Выбрать" is its default button,
// add and delete are hidden, and the chosen row goes back to the dialog's receiver.
enum class ListMode { Maintenance, Picking };

} // namespace app
