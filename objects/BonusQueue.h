#pragma once

#include <cstdint>

// The three bonus slots (Module1::myBonusPicks) and the bonus effects.
namespace Module1 {

// A caught bonus: kinds 1 and 2, and any kind when the slots are full, apply at once; others go
// into the lowest empty slot.
void AddBonus2Queus(int32_t kind);
void ApplyBonus(int32_t kind);
// Spends slot 1 to 3 unless the ship is parked or the bonus would clash with a running mode.
void UseBonusQueue(int32_t slot);
// Redraws the slot pictures of the open main game window.
void UpdateBonusPicks();
// Four shield bullets a quarter turn apart around the ship.
void CreateBulletShield();

} // namespace Module1
