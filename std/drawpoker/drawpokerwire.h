/*
 * Names ending in "prv_" are requests that clients send to the table node, names ending in "brc_"
 * are the table's broadcasts, and "data_" names are the items inside them. Some items serve both a
 * request and its broadcast, such as kCredits, kHoldFlags and kCashoutCredits. kCoinValue is the
 * game-spec item.
 */
#pragma once
// The names of the video-poker machine packets and their items, spoken by both tables.
namespace drawpoker {

inline constexpr const char* kMoneyInsert = "drawpokerprv_moneyinsert";
inline constexpr const char* kDeal = "drawpokerprv_deal";
inline constexpr const char* kHold = "drawpokerprv_hold";
inline constexpr const char* kCashout = "drawpokerprv_cashout";

inline constexpr const char* kBrcMoneyInsert = "drawpokerbrc_moneyinsert";
inline constexpr const char* kBrcHold = "drawpokerbrc_hold";
inline constexpr const char* kBrcDealFirst = "drawpokerbrc_dealfirst";
inline constexpr const char* kBrcDealFinal = "drawpokerbrc_dealfinal";
inline constexpr const char* kBrcCashout = "drawpokerbrc_cashout";

inline constexpr const char* kCredits = "drawpokerdata_mi_credits";
inline constexpr const char* kIsBill = "drawpokerdata_mi_isbill";
inline constexpr const char* kBet = "drawpokerdata_deal_bet";
inline constexpr const char* kDealCredits = "drawpokerdata_deal_credits";
inline constexpr const char* kHoldFlags = "drawpokerdata_hold_flags";
// In the deal broadcasts this item carries five cards; in the hold request it carries one value
// that asks for the draw.
inline constexpr const char* kCards = "drawpokerdata_deal_cards";
inline constexpr const char* kCashoutCredits = "drawpokerdata_co_credits";
inline constexpr const char* kWinId = "drawpokerdata_deal_winid";
inline constexpr const char* kWinAmount = "drawpokerdata_deal_winamount";
inline constexpr const char* kVirtualMoney = "drawpokerdata_special_virtualmoney";
inline constexpr const char* kCoinValue = "drawpokergamespec_coinval";

}  // namespace drawpoker
