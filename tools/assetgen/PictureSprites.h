#pragma once

#include <QImage>

// The particle sprite sheets: frames of 64 px, colour on the left, masks on the right.
namespace assetgen {

QImage BulletImpactSheet(); // 6 frames: cyan-white spark, frame 0 = frame 1
QImage FireballSheet();     // 16 frames: fireball to smoke
QImage GodRaysSheet();      // 16 frames: light rays
QImage MetalBlastSheet();   // 16 frames: white-blue blast with streaks
QImage WoodBlastSheet();    // 16 frames: orange shrapnel streaks
QImage FlameSmokeSheet();   // 16 frames: flame to grey smoke

} // namespace assetgen
