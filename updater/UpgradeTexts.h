/*
 * Holds the result wording of the upgrades: the functions pick the language again at each call,
 * while the log line is the same in both.
 */
#pragma once
// Texts the upgrade procedures share, in the current language.
#include <string>

#include "common/LangText.h"

inline std::string UpgradeSuccessText() { return PickLangString("升级成功", "upgrade success"); }
inline std::string UpgradeFailedText() { return PickLangString("升级失败", "upgrade failed"); }
inline std::string UpgradeFailureCaption() { return PickLangString("升级失败", "upgrade failure"); }
inline constexpr const char kUpgradeSuccessLog[] = "________________________________________________________Upgrade Success";
