#pragma once
#include <string_view>

#include "store/SharedKeys.h"

namespace urno::SaveKey {

// Every key the game writes into the "urno" store's map, spelled
// once so that writers and readers cannot drift apart. The ones the ad
// services write come from store/SharedKeys.h.

// The state , written by GameState's writers.
inline constexpr std::string_view initFlg = "initFlg";
inline constexpr std::string_view money = "money";
inline constexpr std::string_view tapCount = "tapCount";
inline constexpr std::string_view totalMakeMoney = "totalMakeMoney";
inline constexpr std::string_view moneyMax = "moneyMax";
inline constexpr std::string_view tapMakeMoney = "tapMakeMoney";
inline constexpr std::string_view lastTime = "lastTime";
inline constexpr std::string_view lastFeverTime = "lastFeverTime";
inline constexpr std::string_view feverInfoFlg = "feverInfoFlg";
inline constexpr std::string_view feverTimeNum = "feverTimeNum";
inline constexpr std::string_view feverTotalMoney = "feverTotalMoney";
inline constexpr std::string_view feverMoneyMax = "feverMoneyMax";
inline constexpr std::string_view gameStartFlg = "gameStartFlg";
inline constexpr std::string_view tutoFlg = "tutoFlg";
inline constexpr std::string_view bossModeFlg = "bossModeFlg";
inline constexpr std::string_view floorOpenFlgArray = "floorOpenFlgArray";
inline constexpr std::string_view souchiNumArray = "souchiNumArray";
inline constexpr std::string_view floorItemBuyFlgArray = "floorItemBuyFlgArray";
inline constexpr std::string_view mainItemBuyFlgArray = "mainItemBuyFlgArray";
inline constexpr std::string_view floorItemCheckFlgArray = "floorItemCheckFlgArray";
inline constexpr std::string_view mainItemCheckFlgArray = "mainItemCheckFlgArray";

// Written by the screens, Main and the services themselves.
inline constexpr std::string_view feverUrnoMoneyKiroku = "feverUrnoMoneyKiroku";  // game screen (Number)
inline constexpr std::string_view feverTutoFlg = "feverTutoFlg";                  // game screen (int)
inline constexpr std::string_view soundNg = "soundNg";                            // changeSetSound (int)
inline constexpr std::string_view lastAppData = "lastAppData";                    // suspension (int seconds)
inline constexpr std::string_view reviewFlg = "reviewFlg";                        // _review (int)
inline constexpr std::string_view pushFirst = "pushFirst";                        // frame-rate gate (int)

}  // namespace urno::SaveKey
