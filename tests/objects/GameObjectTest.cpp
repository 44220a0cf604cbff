/*
 * Checks three small game objects: the GameObject base, the top bar that switches between two
 * pictures, and the bullet-impact flash. The flash copies its shapes from the template
 * Module1::fx_shipbulletexplosion and plays them once. The ImpactTemplate fixture builds that
 * template with six pictures and resets Module1 afterwards. The last test shows the flash can't be
 * constructed without the template.
 */
#include "objects/GameObject.h"
#include "core/Module1.h"
#include "objects/BulletExplodeClass.h"
#include "objects/TopBarClass.h"
#include "platform/graphics/Picture.h"

#include <gtest/gtest.h>

using platform::New;
using platform::Picture;

namespace {

// The impact template as the start-up builds it: six picture shapes.
struct ImpactTemplate : ::testing::Test {
    ImpactTemplate() {
        Module1::fx_shipbulletexplosion = New<platform::Object3D>();
        for (int i = 0; i < 6; ++i)
            Module1::fx_shipbulletexplosion->AddShapePicture(New<Picture>(64, 64, 32), 0.3);
    }
    ~ImpactTemplate() override { Module1::ResetAll(); }
};

} // namespace

TEST(GameObjectBase, ConstructorGivesAnEmptyLiveObjectAndAnimateDoesNothing) {
    // Before Constructor the object isn't alive. Constructor gives it an empty 3D object and makes
    // it alive, and the base Animate leaves everything as it was.
    GameObject object;
    EXPECT_FALSE(object.isalive);
    object.Constructor();
    ASSERT_TRUE(object.mObject3D);
    EXPECT_TRUE(object.isalive);
    EXPECT_EQ(object.mObject3D->ShapeCount(), 0);
    const auto before = object.mObject3D->Position();
    object.Animate();
    EXPECT_TRUE(object.isalive);
    EXPECT_EQ(object.mObject3D->Position().X, before.X);
    EXPECT_EQ(object.mObject3D->Position().Y, before.Y);
    EXPECT_EQ(object.mObject3D->Position().Z, before.Z);
}

TEST(TopBar, AlternatesItsTwoPicturesEvenWhileHidden) {
    auto bar = New<TopBarClass>();
    bar->Constructor();
    bar->mObject3D->AddShapePicture(New<Picture>(600, 4, 32), 1);
    bar->mObject3D->AddShapePicture(New<Picture>(600, 4, 32), 1);
    bar->mObject3D->AddShapePicture(New<Picture>(600, 4, 32), 1); // a third, shown by hand below

    std::vector<int> shown;
    for (int frame = 0; frame < 4; ++frame) {
        bar->Animate();
        shown.push_back(bar->mObject3D->Shape());
    }
    // Starting from shape 0, each Animate switches between 1 and 0.
    EXPECT_EQ(shown, (std::vector<int>{1, 0, 1, 0}));

    bar->mObject3D->Visible(false);
    bar->Animate();
    // Hidden, it still switches: four frames left it on 0, so this frame moves it to 1.
    EXPECT_EQ(bar->mObject3D->Shape(), 1);

    bar->mObject3D->Shape(2); // any shape other than 0 goes back to 0
    bar->Animate();
    EXPECT_EQ(bar->mObject3D->Shape(), 0);
}

TEST_F(ImpactTemplate, FlashPlaysShapesOneToFiveThenAsksToBeRemoved) {
    auto flash = New<BulletExplodeClass>();
    flash->Constructor();
    EXPECT_TRUE(flash->isalive);
    EXPECT_EQ(flash->mShape, 0);
    ASSERT_EQ(flash->mObject3D->ShapeCount(), 6);
    // The flash gets its own 3D object, apart from the template, so playing it leaves the
    // template's shape at 0.
    EXPECT_NE(flash->mObject3D.Get(), Module1::fx_shipbulletexplosion.Get());

    for (int frame = 1; frame <= 5; ++frame) {
        flash->Animate();
        EXPECT_TRUE(flash->isalive) << "frame " << frame;
        EXPECT_EQ(flash->mObject3D->Shape(), frame);
    }
    flash->Animate();
    // The sixth Animate marks the flash dead instead of moving on, and shape 5 stays on show.
    EXPECT_FALSE(flash->isalive);
    EXPECT_EQ(flash->mObject3D->Shape(), 5);                // the shown shape stays
    EXPECT_EQ(Module1::fx_shipbulletexplosion->Shape(), 0); // the template is untouched
}

TEST(ImpactFlash, WithoutTheTemplateTheConstructorRaisesNilObject) {
    // ResetAll leaves no template, so Constructor raises NilObjectException.
    Module1::ResetAll();
    BulletExplodeClass flash;
    EXPECT_THROW(flash.Constructor(), platform::NilObjectException);
}
