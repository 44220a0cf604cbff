#include "effects/Effect.h"
#include "effects/Particle.h"
#include "effects/fxClass.h"

#include "assets/Media.h"
#include "tests/fuzz/EffectInvariants.h"
#include "tests/support/GameStandIns.h"

#include "platform/graphics/Picture.h"
#include "platform/scene/Group3D.h"
#include "platform/scene/Shape3D.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using platform::New;
using platform::Picture;
using platform::Ref;

namespace {

// The fields Unpack sets, holding the values a new Effect starts with; each case overrides only
// the fields its line changes.
struct Expected {
    QString name = QStringLiteral("Untitled");
    double burstRadius = 1.0;
    double drag = 20.0;
    double gravity = 1.0;
    double initialSpeed = 1.0;
    QString modelSrc;
    int32_t qtyParticles = 10;
    double scale = 100.0;
    double lifetime = 2.0;
    bool randomOrientation = false;
};

// EXPECT_DOUBLE_EQ allows a few units in the last place, so parsed texts such as 0.75 compare
// equal.
void ExpectFields(const Effect& e, const Expected& x) {
    EXPECT_EQ(e.mName, x.name);
    EXPECT_DOUBLE_EQ(e.mBurstRadius, x.burstRadius);
    EXPECT_DOUBLE_EQ(e.mDrag, x.drag);
    EXPECT_DOUBLE_EQ(e.mGravity, x.gravity);
    EXPECT_DOUBLE_EQ(e.mInitialSpeed, x.initialSpeed);
    EXPECT_EQ(e.mModelSrc, x.modelSrc);
    EXPECT_EQ(e.mQtyParticles, x.qtyParticles);
    EXPECT_DOUBLE_EQ(e.mScale, x.scale);
    EXPECT_DOUBLE_EQ(e.mLifetime, x.lifetime);
    EXPECT_EQ(e.mRandomOrientation, x.randomOrientation);
}

TEST(EffectUnpack, ConstructorSetsTheDefaults) {
    // Besides the field defaults, a new effect has no template, no sprite flag and no shapes
    // counted.
    Effect e;
    ExpectFields(e, Expected{});
    EXPECT_FALSE(e.mSprite);
    EXPECT_EQ(e.mQtyShapes, 0);
    EXPECT_TRUE(e.mModel.IsNull());
}

TEST(EffectUnpack, FieldTable) {
    const auto with = [](auto set) {
        Expected x;
        set(x);
        return x;
    };
    const struct {
        const char* line;
        Expected expected;
    } cases[] = {
        {"Name=Big,BurstRadius=2.5,Drag=7,Gravity=-3,InitialSpeed=40,QtyParticles=33,Scale=250,"
         "Lifetime=0.75,RandomOrientation=1",
         with([](Expected& x) {
             x.name = "Big";
             x.burstRadius = 2.5;
             x.drag = 7;
             x.gravity = -3;
             x.initialSpeed = 40;
             x.qtyParticles = 33;
             x.scale = 250;
             x.lifetime = 0.75;
             x.randomOrientation = true;
         })},
        // Any order; keys without regard to case.
        {"lifetime=5,DRAG=1,qtyparticles=4,name=low", with([](Expected& x) {
             x.lifetime = 5;
             x.drag = 1;
             x.qtyParticles = 4;
             x.name = "low";
         })},
        // A blank around a key makes it unknown; unknown keys and empty fields are ignored.
        {"Drag=3, Gravity=9,Colour=red,,Gravity =8,=4,Scale=6", with([](Expected& x) {
             // Gravity keeps its default of 1, since both of its spellings here carry a blank.
             x.drag = 3;
             x.scale = 6;
         })},
        // The later of two equal keys wins; text after a second '=' is dropped.
        {"Drag=3,Drag=4,Name=a=b", with([](Expected& x) {
             x.drag = 4;
             x.name = "a";
         })},
        // Texts are kept as they stand.
        {"Name= spaced ", with([](Expected& x) { x.name = " spaced "; })},
        // Leading-number rule; empty and garbage values read as 0.
        {"Drag=12abc,Gravity=,Scale=xyz,Lifetime=1e1,QtyParticles=7.9", with([](Expected& x) {
             x.drag = 12;
             x.gravity = 0;
             x.scale = 0;
             x.lifetime = 10;
             // An integer field keeps only the whole part, so 7.9 gives 7, not 8.
             x.qtyParticles = 7;
         })},
        // A key without '=' has an empty value.
        {"Drag", with([](Expected& x) { x.drag = 0; })},
        // Only exactly 1 turns the orientation on.
        {"RandomOrientation=2", Expected{}},
        {"RandomOrientation=1.9", with([](Expected& x) { x.randomOrientation = true; })},
        {"RandomOrientation=yes", Expected{}},
        // Out-of-range integers are clamped rather than undefined.
        {"QtyParticles=1e300",
         with([](Expected& x) { x.qtyParticles = std::numeric_limits<int32_t>::max(); })},
        {"QtyParticles=-1e300",
         with([](Expected& x) { x.qtyParticles = std::numeric_limits<int32_t>::min(); })},
        {"", Expected{}},
        {",,,", Expected{}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Effect e;
        e.Unpack(QString::fromLatin1(c.line));
        ExpectFields(e, c.expected);
    }
}

TEST(EffectUnpack, RandomOrientationOffAgainWhenRepeated) {
    // The later 0 turns the flag off again, so each occurrence assigns the flag instead of only
    // setting it.
    Effect e;
    e.Unpack(QStringLiteral("RandomOrientation=1,RandomOrientation=0"));
    EXPECT_FALSE(e.mRandomOrientation);
}

TEST(EffectDescriptionLines, SplitAtCarriageReturnsOnly) {
    const struct {
        const char* text;
        QStringList lines;
    } cases[] = {
        {"a=1\r\nb=2\r\n", {"a=1", "b=2"}},
        {"a=1\rb=2", {"a=1", "b=2"}},
        // Line feeds alone join the lines: the last field runs into the next line's first.
        {"Drag=1\nScale=2\n", {"Drag=1Scale=2"}},
        {"x=1\n\r\ny=2", {"x=1", "y=2"}},
        // Blank lines and blanks around lines go; blanks inside stay.
        {"  \r\n\t a = 1 \r\n\r\n\r\nb\r", {"a = 1", "b"}},
        {"", {}},
        {" \r\n \r \n\t", {}},
    };
    // An empty text gives no lines rather than one empty line, and so does a text made only of
    // blanks and breaks.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Effects::DescriptionLines(QString::fromLatin1(c.text)), c.lines);
    }
}

// Pack writes all ten keys in a fixed order, with numbers in short form such as 3 and 1.5, and a
// packed line unpacks to the same pack. ModelSrc is kept even though no file by that name exists.
// A default effect's pack leaves out RandomOrientation.
TEST(EffectPack, WritesEveryKeyInOrderAndReadsBack) {
    Effect e;
    e.Unpack(QStringLiteral("Name=n,BurstRadius=1.5,Drag=3,Gravity=-2,InitialSpeed=9,"
                            "ModelSrc=nothing.3dmf,QtyParticles=12,Scale=40,Lifetime=0.5,"
                            "RandomOrientation=1"));
    EXPECT_EQ(e.Pack(), QStringLiteral("Name=n,BurstRadius=1.5,Drag=3,Gravity=-2,InitialSpeed=9,"
                                       "ModelSrc=nothing.3dmf,QtyParticles=12,Scale=40,"
                                       "Lifetime=0.5,RandomOrientation=1"));
    Effect back;
    back.Unpack(e.Pack());
    EXPECT_EQ(back.Pack(), e.Pack());

    Effect plain;
    EXPECT_FALSE(plain.Pack().contains(QStringLiteral("RandomOrientation")));
}

// A bundle holding some of the particle models (each a triangle of its own size) and the five
// sprite sets filled with frames of known widths.
class EffectModels : public game_stand_ins::GameField {
protected:
    // Each triangle's size is its test number, so after loading at scale 0.01 the model's width
    // shows which file was read.
    EffectModels() {
        const struct {
            const char* file;
            int size;
        } models[] = {{"FX_blue.3DMF", 31}, {"WhiteStar.3dmf", 32}, {"Enemy.3dmf", 33}};
        for (const auto& model : models) {
            QFile file(root.path() + QStringLiteral("/Resources/") + QLatin1String(model.file));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(game_stand_ins::Triangle(model.size));
        }
        // Set k holds k + 1 frames of width 10 * (k + 1) and then a double-width frame.
        int set = 0;
        // Set k counts from 0 in Sets order. Set 3, for example, gets four 40-pixel frames and one
        // 80-pixel frame, five in all.
        for (auto* frames : Sets()) {
            for (int i = 0; i <= set; ++i)
                frames->Append(New<Picture>(10 * (set + 1), 10 * (set + 1)));
            frames->Append(New<Picture>(20 * (set + 1), 20 * (set + 1)));
            ++set;
        }
    }

    // The order here is the set index that LoadModel and LoadSpriteModel take, as the source cases
    // and the emptied set 1 below confirm.
    static std::vector<platform::Array<Ref<Picture>>*> Sets() {
        return {&Module1::fx_blastbigexplosion, &Module1::fx_godraysexplosion,
                &Module1::fx_metalblastexplosion, &Module1::fx_woodblastexplosion,
                &Module1::fx_flamesmokeexplosion};
    }

    // The X extent of the model's shown shape.
    static double Width(const platform::Object3D& o) {
        // Bounds are taken with argument 1 and differenced on X; a size-31 triangle at scale 0.01
        // gives 0.31.
        return o.ComputeBounds(1).Max().X - o.ComputeBounds(1).Min().X;
    }
};

// File names match without regard to case. Each frame becomes one shape showing that picture and
// its mask, and every sprite is 100 wide whatever its pixel size, so a 20-pixel frame and a
// 40-pixel frame draw alike.
TEST_F(EffectModels, SpriteSourcesLoadTheirSetUnlitWithOneShapePerFrame) {
    const struct {
        const char* src;
        int set;
    } cases[] = {{"BLASTBIG.PNG", 0},      {"blastbig.png", 0},     {"FX_GODRAYS.PNG", 1},
                 {"fx_metalblast.png", 2}, {"FX_WOODBLAST.PNG", 3}, {"fx_flamesmoke.PNG", 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.src);
        Effect e;
        e.Unpack(QStringLiteral("ModelSrc=") + QLatin1String(c.src));
        EXPECT_EQ(e.mModelSrc, QLatin1String(c.src));
        ASSERT_TRUE(e.mModel);
        EXPECT_TRUE(e.mSprite);
        EXPECT_TRUE(e.mModel->Unlit());
        EXPECT_NE(platform::As<Particle>(e.mModel).Get(), nullptr);
        const auto& frames = *Sets()[c.set];
        ASSERT_EQ(e.mModel->ShapeCount(), frames.Count());
        for (int k = 0; k < frames.Count(); ++k) {
            // Selecting shape k makes it the shown shape, which is then compared with frame k.
            e.mModel->Shape(k);
            const platform::Shape3D* shape = e.mModel->ShownShape();
            ASSERT_NE(shape, nullptr);
            EXPECT_EQ(shape->SpritePicture().Get(), frames[k].Get());
            EXPECT_EQ(shape->SpriteMask().Get(), frames[k]->Mask().Get());
            // Every frame the same size whatever its pixel width.
            EXPECT_DOUBLE_EQ(shape->SpriteWidth(), 100.0);
        }
    }
}

TEST_F(EffectModels, ModelSourcesLoadTheirModelAtScaleHundredth) {
    const struct {
        const char* src;
        double width;
    } cases[] = {
        {"FX_BLUE.3DMF", 31}, {"fx_blue.3dmf", 31}, {"Stars.3dmf", 32}, {"enemy.3DMF", 33}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.src);
        Effect e;
        e.Unpack(QStringLiteral("ModelSrc=") + QLatin1String(c.src));
        ASSERT_TRUE(e.mModel);
        EXPECT_FALSE(e.mSprite);
        EXPECT_DOUBLE_EQ(e.mModel->Scale(), 0.01);
        EXPECT_NEAR(Width(*e.mModel), c.width * 0.01, 1e-9);
    }
}

// mModelSrc always takes the latest text, while the template changes only when a source yields
// shapes. WhiteStar.3dmf is not accepted as a source name here, so neither source loads anything.
TEST_F(EffectModels, UnknownOrEmptySourcesKeepTheTemplate) {
    Effect none;
    none.Unpack(QStringLiteral("ModelSrc=WhiteStar.3dmf,ModelSrc=GreenBullet.3dmf"));
    EXPECT_TRUE(none.mModel.IsNull());
    EXPECT_EQ(none.mModelSrc, QStringLiteral("GreenBullet.3dmf"));

    // FX_purple has no file in this bundle, so its text is empty and gives no shape.
    Effect kept;
    kept.Unpack(QStringLiteral("ModelSrc=FX_BLUE.3DMF,ModelSrc=FX_PURPLE.3DMF,ModelSrc=bogus"));
    ASSERT_TRUE(kept.mModel);
    EXPECT_NEAR(Width(*kept.mModel), 0.31, 1e-9);
    EXPECT_EQ(kept.mModelSrc, QStringLiteral("bogus"));
}

// The sprite flag set by the first source survives FX_BLUE replacing the template, so the flag can
// disagree with the shown shape.
TEST_F(EffectModels, LaterSourceReplacesTheTemplateAndSpriteFlagStays) {
    Effect e;
    e.Unpack(QStringLiteral("ModelSrc=BLASTBIG.PNG,ModelSrc=FX_BLUE.3DMF"));
    ASSERT_TRUE(e.mModel);
    EXPECT_FALSE(e.mModel->ShownShape()->IsSprite());
    EXPECT_TRUE(e.mSprite);
}

TEST_F(EffectModels, SpriteSetOutsideTheTableGivesAnEmptyTemplate) {
    Effect e;
    // Set 5 lies past the five sets, yet it still gives a template with no shapes, marked as a
    // sprite.
    e.LoadModel(5, QString());
    ASSERT_TRUE(e.mModel);
    EXPECT_EQ(e.mModel->ShapeCount(), 0);
    EXPECT_TRUE(e.mSprite);

    Module1::fx_godraysexplosion.Clear();
    Effect empty;
    // An emptied set likewise gives an empty template rather than none.
    empty.LoadSpriteModel(1);
    ASSERT_TRUE(empty.mModel);
    EXPECT_EQ(empty.mModel->ShapeCount(), 0);
}

TEST_F(EffectModels, DestructorReleasesTheTemplate) {
    Effect e;
    e.Unpack(QStringLiteral("ModelSrc=BLASTBIG.PNG"));
    // The weak pointer expires only once nothing holds the model, so this shows that the Effect
    // held the only reference.
    const std::weak_ptr<platform::Object3D> model = e.mModel.Shared();
    e.Destructor();
    EXPECT_TRUE(e.mModel.IsNull());
    EXPECT_TRUE(model.expired());
}

Ref<Particle> ParticleAt(const platform::Group3D& cloud, int i) {
    return platform::Cast<Particle>(cloud.Item(i));
}

TEST_F(EffectModels, CloudCountsFollowQtyParticles) {
    const struct {
        const char* qty;
        int count;
    } cases[] = {{"3", 3}, {"0", 0}, {"-5", 0}, {"2500", 2000}, {"1e300", 2000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.qty);
        Effect e;
        e.Unpack(QStringLiteral("ModelSrc=FX_BLUE.3DMF,QtyParticles=") + QLatin1String(c.qty));
        Ref<platform::Group3D> cloud = e.GenerateCloud(5, 6);
        ASSERT_TRUE(cloud);
        EXPECT_EQ(cloud->Count(), c.count);
    }
    Effect none;
    // Without a template no cloud is made at all.
    EXPECT_TRUE(none.GenerateCloud(0, 0).IsNull());
}

TEST_F(EffectModels, CloudBurstsAtTheShipDepthWithRadiusAndSpeed) {
    Effect e;
    // BurstRadius 30, InitialSpeed 200 and Scale 300 show up as 3, 2 and 0.03, each divided by
    // 100. Each particle starts 3 away from (5, -7, ship depth) and moves 2 a step outward along
    // the same line, so velocity X equals offset X × 2/3.
    e.Unpack(QStringLiteral("ModelSrc=FX_BLUE.3DMF,QtyParticles=50,BurstRadius=30,"
                            "InitialSpeed=200,Scale=300"));
    const double z = ship().mObject3D->Position().Z;
    Ref<platform::Group3D> cloud = e.GenerateCloud(5, -7);
    ASSERT_EQ(cloud->Count(), 50);
    // mQtyShapes counts the template's shapes, which is one triangle here.
    EXPECT_EQ(e.mQtyShapes, 1);
    for (int i = 0; i < cloud->Count(); ++i) {
        Ref<Particle> p = ParticleAt(*cloud, i);
        const platform::Vector3D offset = p->Position() - platform::Vector3D(5, -7, z);
        EXPECT_NEAR(offset.Length(), 3.0, 1e-9);
        EXPECT_NEAR(p->velocity.Length(), 2.0, 1e-9);
        // Velocity points the way of the start offset.
        EXPECT_NEAR(offset.X * 2.0 / 3.0, p->velocity.X, 1e-9);
        EXPECT_DOUBLE_EQ(p->Scale(), 0.03);
        EXPECT_EQ(p->age, 0.0);
        EXPECT_EQ(p->spinAxis.Length(), 0.0);
    }
}

// Particles share their template's shapes; each still owns its pose and its own list of shapes.
TEST_F(EffectModels, ParticlesStayApartFromEachOtherAndFromTheTemplate) {
    // Both a model template and a sprite template are checked.
    for (const char* src : {"FX_BLUE.3DMF", "BLASTBIG.PNG"}) {
        SCOPED_TRACE(src);
        Effect e;
        e.Unpack(QStringLiteral("ModelSrc=") + QLatin1String(src) +
                 QStringLiteral(",QtyParticles=3"));
        Ref<platform::Group3D> cloud = e.GenerateCloud(1, 2);
        ASSERT_EQ(cloud->Count(), 3);
        const int shapes = e.mModel->ShapeCount();
        Ref<Particle> a = ParticleAt(*cloud, 0), b = ParticleAt(*cloud, 1),
                      c = ParticleAt(*cloud, 2);
        EXPECT_NE(a.Get(), b.Get());
        EXPECT_EQ(a->ShapeCount(), shapes);
        e.mModel->Shape(0);
        a->Shape(0);
        EXPECT_EQ(a->ShownShape(), e.mModel->ShownShape()) << "shapes are shared, not copied";

        const platform::Vector3D bAt = b->Position();
        a->Position() = {40, 50, 60};
        a->Yaw(1);
        a->velocity = {1, 1, 1};
        EXPECT_EQ(b->Position(), bAt);
        // b's velocity stays at length 0.01, the default InitialSpeed of 1 divided by 100, so
        // writing to a's velocity left b alone.
        EXPECT_NEAR(b->velocity.Length(), 0.01, 1e-12);
        // The template itself stays at the origin with no rotation; only the particles get a pose.
        EXPECT_EQ(e.mModel->Position(), platform::Vector3D());
        EXPECT_EQ(e.mModel->Orientation(), platform::Quaternion());

        // A shape added to the template after the burst, or to one particle, goes nowhere else.
        e.mModel->AddShapeFromString(QString::fromLatin1(game_stand_ins::Triangle(7)));
        // Adding a shape to the template or to one particle changes that object's list only.
        a->AddShapeFromString(QString::fromLatin1(game_stand_ins::Triangle(8)), 0);
        EXPECT_EQ(e.mModel->ShapeCount(), shapes + 1);
        EXPECT_EQ(a->ShapeCount(), shapes + 1);
        EXPECT_EQ(b->ShapeCount(), shapes);
        EXPECT_EQ(c->ShapeCount(), shapes);
        a->Shape(0);
        EXPECT_NE(a->ShownShape(), e.mModel->ShownShape());
        // Showing the template's shape at b's index gives the same shape object, since the earlier
        // shapes stay shared.
        e.mModel->Shape(b->Shape());
        EXPECT_EQ(b->ShownShape(), e.mModel->ShownShape());
        // b has only `shapes` shapes, so this index lies past the end of its list.
        b->Shape(shapes);
        EXPECT_NE(b->Shape(), shapes) << "b has no shape at that index";

        // A later cloud shows the template as it is then.
        Ref<platform::Group3D> later = e.GenerateCloud(0, 0);
        // The later cloud copies the template's list as it is now, one longer.
        EXPECT_EQ(ParticleAt(*later, 0)->ShapeCount(), shapes + 1);
    }
}

TEST_F(EffectModels, UpdatesApplyGravityThenDragAndMoveOncePerUpdate) {
    Effect e;
    e.Unpack(QStringLiteral("ModelSrc=FX_BLUE.3DMF,QtyParticles=4,Drag=50,Gravity=200,"
                            "Lifetime=100"));
    Ref<platform::Group3D> cloud = e.GenerateCloud(0, 0);
    std::vector<platform::Vector3D> v, pos;
    for (int i = 0; i < cloud->Count(); ++i) {
        v.push_back(ParticleAt(*cloud, i)->velocity);
        pos.push_back(ParticleAt(*cloud, i)->Position());
    }
    const double dt = 0.5;
    for (int step = 0; step < 3; ++step) {
        e.UpdateCloud(cloud, dt);
        for (std::size_t i = 0; i < v.size(); ++i) {
            // The model of one update: gravity × dt × 0.001 is taken off Y, the velocity is scaled
            // by 1 - Drag/100 × dt, and the position then moves by the velocity once, without dt.
            // With Gravity 200, Drag 50 and dt 0.5, Y loses 0.1 and the factor is 0.75 each step;
            // three steps age each particle by 1.5.
            v[i] = (v[i] + platform::Vector3D(0, -200 * dt * 0.001, 0)) * (1 - 0.5 * dt);
            pos[i] = pos[i] + v[i];
        }
    }
    ASSERT_EQ(cloud->Count(), 4);
    for (int i = 0; i < 4; ++i) {
        Ref<Particle> p = ParticleAt(*cloud, i);
        EXPECT_NEAR(p->velocity.Y, v[i].Y, 1e-12);
        EXPECT_NEAR(p->Position().X, pos[i].X, 1e-12);
        EXPECT_NEAR(p->Position().Y, pos[i].Y, 1e-12);
        EXPECT_DOUBLE_EQ(p->age, 1.5);
    }
}

// A particle of a subclass of its own, as another part of the game might append to a cloud.
struct Spark : Particle {};

TEST_F(EffectModels, UpdatesSkipOtherObjectsAndStepAnyParticle) {
    // With gravity and drag at 0, a particle moves by its velocity once per update whatever dt is,
    // so the spark goes 0.5 in one update of 0.75.
    Effect e;
    e.Unpack(QStringLiteral("ModelSrc=FX_BLUE.3DMF,QtyParticles=1,Lifetime=1,Gravity=0,Drag=0"));
    Ref<platform::Group3D> cloud = e.GenerateCloud(0, 0);
    auto stranger = New<platform::Object3D>();
    auto spark = New<Spark>();
    spark->velocity = {0.5, 0, 0};
    cloud->Append(stranger);
    cloud->Append(spark);

    e.UpdateCloud(cloud, 0.75);
    ASSERT_EQ(cloud->Count(), 3);
    EXPECT_EQ(ParticleAt(*cloud, 0)->age, 0.75);
    EXPECT_EQ(spark->age, 0.75);
    EXPECT_EQ(spark->Position(), platform::Vector3D(0.5, 0, 0));
    EXPECT_EQ(stranger->Position(), platform::Vector3D());

    // Past the lifetime the particles leave and the stranger stays.
    e.UpdateCloud(cloud, 0.5);
    // The ages reach 1.25, past Lifetime 1, so both particles leave and only the plain object
    // remains.
    ASSERT_EQ(cloud->Count(), 1);
    EXPECT_EQ(cloud->Item(0).Get(), stranger.Get());
}

TEST_F(EffectModels, DragFactorNeverReversesTheMotion) {
    Effect e;
    e.Unpack(QStringLiteral("ModelSrc=FX_BLUE.3DMF,QtyParticles=3,Drag=20,Lifetime=100"));
    Ref<platform::Group3D> cloud = e.GenerateCloud(0, 0);
    const platform::Vector3D before = ParticleAt(*cloud, 0)->Position();
    e.UpdateCloud(cloud, 10); // factor 1 - 2 would reverse; it is held at 0
    // Drag 20 for dt 10 gives 1 - 0.2 × 10 = -1. With the factor held at 0, the velocity becomes
    // zero before the move, so the position stays where it was.
    EXPECT_EQ(ParticleAt(*cloud, 0)->velocity.Length(), 0.0);
    EXPECT_EQ(ParticleAt(*cloud, 0)->Position(), before);
}

TEST_F(EffectModels, ParticlesLeaveOnceOlderThanTheLifetime) {
    Effect e;
    e.Unpack(QStringLiteral("ModelSrc=FX_BLUE.3DMF,QtyParticles=6,Lifetime=1"));
    Ref<platform::Group3D> cloud = e.GenerateCloud(0, 0);
    e.UpdateCloud(cloud, 0.5);
    e.UpdateCloud(cloud, 0.5); // exactly the lifetime: still there
    // A particle leaves when its age exceeds Lifetime, not when it equals it: at 0.5 + 0.5 = 1.0
    // the particles stay, and at 1.001 they go.
    EXPECT_EQ(cloud->Count(), 6);
    e.UpdateCloud(cloud, 0.001);
    EXPECT_EQ(cloud->Count(), 0);

    Effect zero;
    // With Lifetime 0, any positive step removes the default ten particles.
    zero.Unpack(QStringLiteral("ModelSrc=FX_BLUE.3DMF,Lifetime=0"));
    Ref<platform::Group3D> gone = zero.GenerateCloud(0, 0);
    zero.UpdateCloud(gone, 0.016);
    EXPECT_EQ(gone->Count(), 0);
}

TEST_F(EffectModels, SpriteParticlesStepThroughTheFramesOverTheLifetime) {
    // Set 3 holds five frames.
    Effect e;
    e.Unpack(QStringLiteral("ModelSrc=FX_woodblast.png,QtyParticles=5,Lifetime=1,"
                            "RandomOrientation=1"));
    Ref<platform::Group3D> cloud = e.GenerateCloud(0, 0);
    EXPECT_EQ(e.mQtyShapes, 5);
    for (int i = 0; i < cloud->Count(); ++i) {
        Ref<Particle> p = ParticleAt(*cloud, i);
        // Sprite particles are unlit and render their back faces.
        EXPECT_TRUE(p->Unlit());
        EXPECT_TRUE(p->RenderBackFaces());
        EXPECT_EQ(p->spinAxis.Length(), 0.0); // sprites only roll
    }
    // The ages reached are 0.1, 0.25, 0.45, 0.65, 0.85 and 0.95. Their expected frames agree with
    // age / Lifetime × 5 rounded down; for example, 0.65 × 5 = 3.25 gives frame 3. None of these
    // ages lies on a frame boundary.
    const struct {
        double dt;
        int shape;
    } steps[] = {{0.1, 0}, {0.15, 1}, {0.2, 2}, {0.2, 3}, {0.2, 4}, {0.1, 4}};
    for (const auto& s : steps) {
        e.UpdateCloud(cloud, s.dt);
        ASSERT_EQ(cloud->Count(), 5);
        SCOPED_TRACE(ParticleAt(*cloud, 0)->age);
        for (int i = 0; i < cloud->Count(); ++i)
            EXPECT_EQ(ParticleAt(*cloud, i)->Shape(), s.shape);
    }
}

TEST_F(EffectModels, RandomOrientationSpinsModelParticles) {
    Effect e;
    // Model particles with RandomOrientation get a unit spin axis. Only particles with a positive
    // spin rate are required to have turned after 0.1.
    e.Unpack(QStringLiteral("ModelSrc=FX_BLUE.3DMF,QtyParticles=5,RandomOrientation=1,Lifetime=9"));
    Ref<platform::Group3D> cloud = e.GenerateCloud(0, 0);
    std::vector<platform::Quaternion> before;
    for (int i = 0; i < cloud->Count(); ++i) {
        EXPECT_NEAR(ParticleAt(*cloud, i)->spinAxis.Length(), 1.0, 1e-9);
        before.push_back(ParticleAt(*cloud, i)->Orientation());
    }
    e.UpdateCloud(cloud, 0.1);
    for (int i = 0; i < cloud->Count(); ++i) {
        if (ParticleAt(*cloud, i)->spinRate > 0) {
            EXPECT_NE(ParticleAt(*cloud, i)->Orientation(), before[i]);
        }
    }
}

// The generated bundle's own models and sprite sheets, cut as at start-up.
class RealBundle : public game_stand_ins::GameField {
protected:
    RealBundle() {
        // The caches are reset and the executable is looked up inside the built bundle, so
        // PreLoadFXPictures cuts the real sprite sheets into the Module1 sets.
        const QString bundle = qEnvironmentVariable("KORVANE_BUNDLE_DIR");
        Assets::ResetCaches();
        Assets::SetExecutableLookup([bundle] {
            return New<platform::FolderItem>(bundle + QStringLiteral("/bin/korvane"));
        });
        Module1::PreLoadFXPictures();
    }
};

// The fuzzer's seeds and finds, read as explosions read their files.
TEST_F(RealBundle, FuzzCorpusKeepsRecipesAndCloudsSound) {
    // An empty big-blast set would mean that the sheets were not loaded, and every later check
    // would be empty.
    ASSERT_FALSE(Module1::fx_blastbigexplosion.Empty());
    const QDir corpus(qEnvironmentVariable("KORVANE_SOURCE_DIR") +
                      QStringLiteral("/tests/fuzz/corpus/effect"));
    // Files are read in name order, and DescriptionProblem must return an empty text for each one.
    const QStringList files = corpus.entryList(QDir::Files, QDir::Name);
    ASSERT_FALSE(files.isEmpty()) << corpus.path().toStdString();
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        QFile file(corpus.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(korvane_fuzz::DescriptionProblem(QString::fromUtf8(file.readAll())), "");
    }
}

TEST_F(RealBundle, EveryExplosionFileGivesTemplatedRecipes) {
    // For each explosion type, the file must give at least one line, pass the invariant check, and
    // load a template for every line.
    for (int32_t type : {1, 2, 3, 5, 6, 7, 8, 13, 100, 106, 113}) {
        SCOPED_TRACE(type);
        const QString text = Effects::DescriptionText(type);
        const QStringList lines = Effects::DescriptionLines(text);
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(korvane_fuzz::DescriptionProblem(text), "");
        for (const QString& line : lines) {
            Effect e;
            e.Unpack(line);
            EXPECT_TRUE(e.mModel) << line.toStdString();
        }
    }
}

} // namespace
