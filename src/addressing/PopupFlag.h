#pragma once
// Whether an address-book entry or a group is offered in the popup menu of the header dialog's
// To/CC/BCC fields. Stored as "Y" or "N".
namespace addressing {

enum class Popup { Off, On };

inline char PopupLetter(Popup popup) { return popup == Popup::On ? 'Y' : 'N'; }

}  // namespace addressing
