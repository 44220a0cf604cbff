/*
 * Turns loaded assets into the start-up media kept in Module1's globals. Sprite sheets are cut
 * into masked square frames, model texts are stacked into Object3D templates, and effect and music
 * volumes are applied. ConnectStartUp only stores these functions, and a launcher for the music
 * loader, in Services, for the start-up to call through there. The cutting loops yield after every
 * frame, so they share time with other threads.
 */
#include "assets/Media.h"

#include "assets/Assets.h"
#include "assets/MacSoundLoader.h"
#include "core/Module1.h"
#include "core/Services.h"
#include "platform/errors/Numbers.h"
#include "platform/graphics/Graphics.h"
#include "platform/graphics/Picture.h"
#include "platform/scene/Object3D.h"
#include "platform/sound/Sound.h"
#include "platform/threads/Thread.h"

#include <initializer_list>

using platform::Array;
using platform::New;
using platform::Object3D;
using platform::Picture;
using platform::Ref;

namespace {

// Impact frames sit at y = 0, 64, ... 320, six in all. ShipBulletExplode is therefore read down to
// y 384 and across 128 pixels, for colour and mask.
constexpr int kImpactSide = 64;
constexpr int kImpactFrames = 6;
constexpr double kImpactScale = 0.3;

// A square frame whose colour and mask are the squares of that side at (0, y) and
// (side, y) of the sheet.
Ref<Picture> CutFrame(const Ref<Picture>& sheet, int side, int y) {
    auto frame = New<Picture>(side, side, 32);
    frame->Graphics()->UseOldRenderer = true;
    frame->Graphics()->DrawPicture(sheet, 0, 0, side, side, 0, y, side, side);
    frame->Mask()->Graphics()->DrawPicture(sheet, 0, 0, side, side, side, y, side, side);
    return frame;
}

// Frames are as wide as half the sheet and stacked from the top. A sheet narrower than two
// pixels has no frame side at all and gives no frames rather than a division by zero.
void CutSheet(const Ref<Picture>& sheet, Array<Ref<Picture>>& frames) {
    // For example, a 256 by 1024 sheet gives side 128 and count 8, with frames cut at y = 0, 128,
    // ... 896.
    const int32_t side = platform::ToInt32(sheet->Width() / 2.0);
    if (side < 1)
        return;
    const int32_t count = platform::ToInt32(sheet->Height() / static_cast<double>(side));
    for (int32_t k = 0; k < count; ++k) {
        frames.Append(CutFrame(sheet, side, k * side));
        platform::Thread::Yield();
    }
}

Ref<Object3D> BuildTemplate(std::initializer_list<QString (*)()> shapes) {
    auto object = New<Object3D>();
    for (const auto text : shapes)
        object->AddShapeFromString(text(), -1);
    return object;
}

} // namespace

namespace Module1 {

void SetSoundFXVol() {
    using Accessor = Ref<platform::Sound> (*)();
    static constexpr Accessor kEffects[] = {&Shoot1,       &sbluebomb,          &shoot8,
                                            &newenemy,     &shipexplode,        &enemyexplode2,
                                            &softexplode,  &raiseshields,       &hitshield,
                                            &heatseeker,   &smothershipexplode, &sshipflyby,
                                            &gotbonus,     &NewBonus,           &missedbonus,
                                            &WarningAlarm, &LastShieldSurvives};
    for (const Accessor sound : kEffects)
        sound()->SetVolume(SoundFXVolume);
    // The music fields stay null until a MacSoundLoader fills them, and that loader calls this
    // function again once it has.
    if (mMusic)
        mMusic->SetVolume(BackGroundVolume);
    if (mOpening)
        mOpening->SetVolume(BackGroundVolume);
}

void PreLoadFXPictures() {
    fx_shipbulletexplosion = New<Object3D>();
    for (int k = 0; k < kImpactFrames; ++k) {
        fx_shipbulletexplosion->AddShapePicture(
            CutFrame(ShipBulletExplode(), kImpactSide, k * kImpactSide), kImpactScale, -1);
        platform::Thread::Yield();
    }
    CutSheet(FXgodrays(), fx_godraysexplosion);
    CutSheet(FXmetalblast(), fx_metalblastexplosion);
    CutSheet(blastBIG(), fx_blastbigexplosion);
    CutSheet(FXwoodblast(), fx_woodblastexplosion);
    CutSheet(FXflamesmoke(), fx_flamesmokeexplosion);
}

void PreloadModels() {
    plenemy = BuildTemplate({&spaceinvade1, &spaceinvade2});
    plenemy12 = BuildTemplate({&Enemy12});
    plEnemy7 = BuildTemplate({&Enemy7});
    plfxdebrismetal03 = BuildTemplate({&FXdebrismetal03});
    // The diver's bank frames, rocking out and back.
    pll2Enemy = BuildTemplate({&L2Enemy30, &L2Enemy50, &L2Enemy, &L2Enemy90, &L2Enemy110,
                               &L2Enemy90, &L2Enemy, &L2Enemy50});
    pll4Enemy = BuildTemplate({&L4Enemy4});
    pll5Enemy = BuildTemplate({&L5Enemy});
    plroidMesh = BuildTemplate({&RoidMesh});
    plShip = BuildTemplate({&Ship});
    plSpikes = BuildTemplate({&spikes});
    plStarWars = BuildTemplate({&Starwars});
    plUFO = BuildTemplate({&Cosmos});
}

} // namespace Module1

namespace Assets {

void ConnectStartUp() {
    // Each call makes a new loader thread, sets the song before Run, and returns without waiting
    // for it.
    Services::RunMusicLoader = [](int32_t songNum) {
        auto loader = New<MacSoundLoader>();
        loader->SongNum = songNum;
        loader->Run();
    };
    Services::PreLoadFXPictures = &Module1::PreLoadFXPictures;
    Services::SetSoundFXVol = &Module1::SetSoundFXVol;
    Services::PreloadModels = &Module1::PreloadModels;
}

} // namespace Assets
